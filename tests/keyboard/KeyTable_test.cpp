/*
 * Checks three small conversions: base-note text to a rounded MIDI note number, keyboard codes to
 * the 17 playable key indexes, and MIDI short messages to their packed form and hex listing.
 */
#include "keyboard/KeyTable.h"
#include "keyboard/MidiMessage.h"

#include <gtest/gtest.h>

#include <Qt>

namespace klavo {
namespace {

// Accepted notes lie between 0 and 111 after rounding, and halves round to even: 110.5 becomes
// 110, 109.5 becomes 110, and 111.5 would become 112 and is refused. Only the whole string may be
// a decimal number; spaces around it are allowed, but hex, inf, nan and a decimal comma are not.
TEST(ParseBaseNote, AcceptsNumbersRoundedIntoRange) {
  const struct {
    const char* answer;
    std::optional<int> note;
  } cases[] = {
      {"60", 60},       {"0", 0},          {"111", 111},       {"64.4", 64},
      {" 70 ", 70},     {"+5", 5},         {"-0.4", 0},        {"110.5", 110},
      {"109.5", 110},   {"1e2", 100},      {".5", 0},          {"111.4", 111},
      {"111.5", {}},    {"112", {}},       {"-1", {}},         {"abc", {}},
      {"", {}},         {" ", {}},         {"6 0", {}},        {"60abc", {}},
      {"0x10", {}},     {"1e400", {}},     {"inf", {}},        {"nan", {}},
      {"1e", {}},       {".", {}},         {"--5", {}},        {"64,4", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(ParseBaseNote(c.answer), c.note);
  }
}

// Keys outside the table, including 0, give -1. A Qt key with no virtual key, such as F1, maps to
// 0 and so to no key.
TEST(KeyTable, MapsTheKeyboardToSeventeenKeys) {
  EXPECT_EQ(KeyIndexForVirtualKey(90), 0);
  EXPECT_EQ(KeyIndexForVirtualKey(191), 16);
  EXPECT_EQ(KeyIndexForVirtualKey(65), -1);
  EXPECT_EQ(KeyIndexForVirtualKey(0), -1);
  EXPECT_EQ(KeyIndexForVirtualKey(VirtualKeyForQtKey(Qt::Key_Question)), 16);
  EXPECT_EQ(KeyIndexForVirtualKey(VirtualKeyForQtKey(Qt::Key_Less)), 12);
  EXPECT_EQ(VirtualKeyForQtKey(Qt::Key_F1), 0);
}

TEST(MidiMessage, PacksStatusLowestAndListsItsBytes) {
  // The status is in the lowest byte, then the note, then the velocity: 0x90 | 0, 60 = 0x3C, 127 =
  // 0x7F gives 0x7F3C90. Note off with velocity 0 gives 0x7F8F.
  EXPECT_EQ(NoteOnMessage(0, 60, 127), 0x7F3C90u);
  EXPECT_EQ(NoteOffMessage(15, 127), 0x7F8Fu);
  // The byte count follows the status kind, not the value: 0x99 alone still lists three bytes, a
  // 0xC3 message lists two and 0xF8 lists one.
  EXPECT_EQ(MessageHex(NoteOnMessage(9, 0, 0)), "99 00 00");
  EXPECT_EQ(MessageHex(0x05C3), "C3 05");
  EXPECT_EQ(MessageHex(0xF8), "F8");
}

}  // namespace
}  // namespace klavo
