#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace klavo {

// Result codes of opening, sending and closing, numbered as the keyboard's users know them from
// the error box "Couldn't open midi out, rc = ".
inline constexpr int kMidiOk = 0;
inline constexpr int kMidiError = 1;
inline constexpr int kMidiBadDeviceId = 2;
inline constexpr int kMidiInvalidHandle = 5;
inline constexpr int kMidiNoDriver = 6;

// Device id of the MIDI mapper: Klavo's own port, routed to a synthesizer of the system.
inline constexpr int kMidiMapper = -1;

// One backend of the MIDI output layer. At most one output is open at a time.
class MidiOutBackend {
 public:
  virtual ~MidiOutBackend() = default;

  // The output devices as they were when the backend was made; the id of a device is its index.
  virtual std::vector<std::string> Devices() const = 0;
  // Opens device `deviceId`, or the mapper for kMidiMapper; returns kMidiOk or an error code.
  virtual int Open(int deviceId) = 0;
  // Sends one short message to the open output; kMidiInvalidHandle when none is open.
  virtual int ShortMsg(std::uint32_t message) = 0;
  virtual int Close() = 0;
  // After opening the mapper: whether it reached a synthesizer that makes the notes heard.
  virtual bool MapperHasSynth() const = 0;
};

}  // namespace klavo
