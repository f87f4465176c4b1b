/*
 * Packs short MIDI messages into 32-bit values, status in the low byte and data bytes above it,
 * and unpacks them into bytes, hex text, note-end tests and note names.
 */
#include "keyboard/MidiMessage.h"

#include <cstdio>

namespace klavo {

std::uint32_t NoteOnMessage(int channel, int note, int velocity) {
  // Channel 0, note 60, velocity 127 gives 0x7F3C90, whose bytes are 90 3C 7F.
  return static_cast<std::uint32_t>(velocity) * 65536u + static_cast<std::uint32_t>(note) * 256u +
         0x90u + static_cast<std::uint32_t>(channel);
}

std::uint32_t NoteOffMessage(int channel, int note) {
  return static_cast<std::uint32_t>(note) * 256u + 0x80u + static_cast<std::uint32_t>(channel);
}

std::vector<std::uint8_t> MessageBytes(std::uint32_t message) {
  const auto status = static_cast<std::uint8_t>(message & 0xFF);
  size_t dataBytes = 2;
  switch (status & 0xF0) {
    case 0xC0:
    case 0xD0: dataBytes = 1; break;
    // Among system statuses, 0xF2 takes two data bytes, 0xF1 and 0xF3 take one, and the rest take
    // none.
    case 0xF0: dataBytes = (status == 0xF2) ? 2 : (status == 0xF1 || status == 0xF3) ? 1 : 0; break;
    default: break;
  }
  std::vector<std::uint8_t> bytes{status};
  for (size_t i = 1; i <= dataBytes; ++i)
    bytes.push_back(static_cast<std::uint8_t>((message >> (8 * i)) & 0xFF));
  return bytes;
}

std::string MessageHex(std::uint32_t message) {
  std::string out;
  for (std::uint8_t byte : MessageBytes(message)) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", byte);
    if (!out.empty()) out += ' ';
    out += hex;
  }
  return out;
}

bool EndsANote(std::uint32_t message) {
  const std::uint32_t kind = message & 0xF0;
  // Only the low seven bits of the velocity byte are tested.
  return kind == 0x80 || (kind == 0x90 && ((message >> 16) & 0x7F) == 0);
}

std::string NoteName(int note) {
  static constexpr const char* kNames[] = {"C",  "C#", "D",  "D#", "E",  "F",
                                           "F#", "G",  "G#", "A",  "A#", "B"};
  // Floor division, so that the octave below 0 is -1 as well.
  const int octave = (note >= 0 ? note / 12 : (note - 11) / 12) - 1;
  return kNames[((note % 12) + 12) % 12] + std::to_string(octave);
}

}  // namespace klavo
