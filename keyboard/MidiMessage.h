#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace klavo {

// A short MIDI message packed as one 32-bit value, status in the lowest byte.
std::uint32_t NoteOnMessage(int channel, int note, int velocity);
std::uint32_t NoteOffMessage(int channel, int note);
// True for a note-off, also when written as a note-on with velocity 0, as MIDI allows.
bool EndsANote(std::uint32_t message);

// The bytes of a short message in sending order: status, then as many data bytes as the status
// takes (two for notes, one for program change and channel pressure).
std::vector<std::uint8_t> MessageBytes(std::uint32_t message);

// "90 3C 7F": the bytes as upper-case hex, separated by single spaces.
std::string MessageHex(std::uint32_t message);

// A note number as a player names it: "C4" for 60, "C#4" for 61, "C-1" for 0, "G9" for 127.
std::string NoteName(int note);

}  // namespace klavo
