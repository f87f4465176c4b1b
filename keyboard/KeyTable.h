#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace klavo {

// One key of the 17-key piano: its caption, the virtual-key code of the keyboard key that plays
// it, and whether it is drawn as a black key.
struct PianoKeyInfo {
  std::string_view caption;
  int virtualKey;
  bool black;
};

inline constexpr int kPianoKeyCount = 17;
extern const std::array<PianoKeyInfo, kPianoKeyCount> kPianoKeys;

// The key index that a virtual-key code plays; -1 for every other code.
int KeyIndexForVirtualKey(int virtualKey);
// The virtual-key code of a Qt key code: letters and digits as themselves, the punctuation keys
// of the piano (also shifted, as the same key gives either) as their OEM codes; 0 for the rest.
int VirtualKeyForQtKey(int qtKey);

// The answer to "Base note" as a note: numeric text rounded to an integer (halves to even),
// accepted in 0 to 111; nothing for any other answer.
std::optional<int> ParseBaseNote(std::string_view answer);

}  // namespace klavo
