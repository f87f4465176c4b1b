/*
 * Holds the 17-key piano table and turns Qt key codes into the virtual-key codes it uses, and the
 * virtual-key codes into piano key indexes. It also parses the base-note answer: IsNumeric checks
 * the text's shape, then from_chars reads it and the value is rounded and checked against the
 * range.
 */
#include "keyboard/KeyTable.h"

#include <Qt>

#include <cctype>
#include <charconv>
#include <cmath>

namespace klavo {
namespace {

// Virtual-key codes of the punctuation keys the piano uses; letters and digits use their
// upper-case character codes, as Qt does.
constexpr int kVkOem1 = 186;       // ; :
constexpr int kVkOemComma = 188;   // , <
constexpr int kVkOemPeriod = 190;  // . >
constexpr int kVkOem2 = 191;       // / ?
// The highest base note accepted.
constexpr int kHighestBaseNote = 111;

// Sign, digits with at most one decimal point, an optional exponent; spaces around.
bool IsNumeric(std::string_view text) {
  // Accepts " -1.5e3 ", "1." and ".5"; rejects "." (no digit in the mantissa), "1e" (an exponent
  // without digits), and "1 2" (the inner space is left unread).
  size_t i = 0;
  auto digits = [&] {
    const size_t from = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    return i - from;
  };
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  while (i < text.size() && text[i] == ' ') ++i;
  return i == text.size();
}

}  // namespace

// In playing order from the lowest note, white and black keys mixed as on a piano.
const std::array<PianoKeyInfo, kPianoKeyCount> kPianoKeys{{
    {"Z", 90, false},  {"S", 83, true},  {"X", 88, false},          {"D", 68, true},
    {"C", 67, false},  {"V", 86, false}, {"G", 71, true},           {"B", 66, false},
    {"H", 72, true},   {"N", 78, false}, {"J", 74, true},           {"M", 77, false},
    {",", kVkOemComma, false},           {"L", 76, true},           {".", kVkOemPeriod, false},
    {";", kVkOem1, true},                {"/", kVkOem2, false},
}};

int KeyIndexForVirtualKey(int virtualKey) {
  // A linear scan; 0, which VirtualKeyForQtKey gives for unknown keys, matches no entry.
  for (int i = 0; i < kPianoKeyCount; ++i)
    if (kPianoKeys[static_cast<size_t>(i)].virtualKey == virtualKey) return i;
  return -1;
}

int VirtualKeyForQtKey(int qtKey) {
  // Qt's codes for A to Z and 0 to 9 equal their upper-case character codes, so they pass through
  // unchanged.
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
    return qtKey;
  switch (qtKey) {
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return kVkOem1;
    case Qt::Key_Comma:
    case Qt::Key_Less: return kVkOemComma;
    case Qt::Key_Period:
    case Qt::Key_Greater: return kVkOemPeriod;
    case Qt::Key_Slash:
    case Qt::Key_Question: return kVkOem2;
    default: return 0;
  }
}

std::optional<int> ParseBaseNote(std::string_view answer) {
  // IsNumeric guarantees at least one digit, so the text is not empty when it is trimmed.
  if (!IsNumeric(answer)) return std::nullopt;
  while (answer.front() == ' ') answer.remove_prefix(1);
  while (answer.back() == ' ') answer.remove_suffix(1);
  // from_chars does not accept a leading '+', though IsNumeric does.
  if (answer.front() == '+') answer.remove_prefix(1);
  // from_chars, unlike strtod, reads '.' as the decimal point whatever the user's locale.
  double value = 0;
  const auto [end, error] = std::from_chars(answer.data(), answer.data() + answer.size(), value);
  if (error != std::errc() || end != answer.data() + answer.size()) return std::nullopt;
  // nearbyint rounds halves to even under the default rounding mode.
  const double rounded = std::nearbyint(value);
  // "2.5" gives 2 and "3.5" gives 4; "-0.4" rounds to -0 and passes as 0; "111.5" rounds to 112
  // and is rejected.
  if (!(rounded >= 0 && rounded <= kHighestBaseNote)) return std::nullopt;
  return static_cast<int>(rounded);
}

}  // namespace klavo
