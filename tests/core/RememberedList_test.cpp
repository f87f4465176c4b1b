/*
 * Checks RememberValue and ReadRememberedList, which keep a numbered list of earlier entries in
 * the settings file: a count key and a selection key under [Mervo], and one section per entry,
 * such as [Serial1], holding Value. Remembering a value already listed only moves the selection, a
 * new one is appended and selected, and reading returns the entries newest first.
 */
#include "core/RememberedList.h"

#include "core/Profile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace mervo {
namespace {

using test::ReadFile;
using test::WriteFile;

class RememberedListTest : public ::testing::Test {
 protected:
  test::TempDir dir_{"remember"};
  std::string file_ = dir_.File("config.ini");
  // -99 is never a stored count or selection, so a missing key shows up plainly.
  int Int(const char* section, const char* key) { return ProfileReadInt(file_, section, key, -99); }
};

TEST_F(RememberedListTest, KnownValueOnlyMovesTheSelection) {
  const std::string before =
      "[Mervo]\nSerialNumber=3\nSelectSerial=3\n"
      "[Serial1]\nValue=ann\n[Serial2]\nValue=bob\n[Serial3]\nValue=cat\n";
  WriteFile(file_, before);
  ASSERT_TRUE(RememberValue(file_, "bob", kUserNameList));
  std::string expected = before;
  // bob is the second entry, so only SelectSerial changes, from 3 to 2, and every other byte
  // stays.
  expected.replace(expected.find("SelectSerial=3"), 14, "SelectSerial=2");
  EXPECT_EQ(ReadFile(file_), expected);
}

TEST_F(RememberedListTest, MatchIsCaseSensitive) {
  WriteFile(file_, "[Mervo]\nSerialNumber=1\nSelectSerial=1\n[Serial1]\nValue=Bob\n");
  ASSERT_TRUE(RememberValue(file_, "bob", kUserNameList));
  // "Bob" does not match "bob", so the value is appended and the count goes from 1 to 2.
  EXPECT_EQ(Int("Mervo", "SerialNumber"), 2);
}

TEST_F(RememberedListTest, NewValueIsAppendedAndSelected) {
  WriteFile(file_,
            "[Mervo]\nSerialNumber=3\n[Serial1]\nValue=a\n[Serial2]\nValue=b\n"
            "[Serial3]\nValue=c\n");
  ASSERT_TRUE(RememberValue(file_, "张三", kUserNameList));
  // With SerialNumber=3 the new entry becomes Serial4, and it is selected although SelectSerial
  // was absent.
  EXPECT_EQ(Int("Mervo", "SerialNumber"), 4);
  EXPECT_EQ(Int("Mervo", "SelectSerial"), 4);
  EXPECT_EQ(ProfileReadString(file_, "Serial4", "value", "", 259), "张三");
  EXPECT_NE(ReadFile(file_).find("[Serial4]\nValue="), std::string::npos);
}

TEST_F(RememberedListTest, AbsentFileIsCreated) {
  ASSERT_TRUE(RememberValue(file_, "127.0.0.1", kServerList));
  // Server values use ServerNumber, SelectServer and [ServerN], the same layout as user names.
  EXPECT_EQ(ReadFile(file_),
            "[Mervo]\nServerNumber=1\nSelectServer=1\n[Server1]\nValue=127.0.0.1\n");
}

TEST_F(RememberedListTest, FailedCountWriteStopsTheUpdate) {
  const std::string nowhere = dir_.File("missing-folder/config.ini");
  EXPECT_FALSE(RememberValue(nowhere, "ann", kUserNameList));
  // A text the file cannot hold is refused before anything is counted.
  WriteFile(file_, "[Mervo]\nSerialNumber=1\n[Serial1]\nValue=a\n");
  // Nothing is written, not even the count, when the text cannot be stored.
  EXPECT_FALSE(RememberValue(file_, "\xF0\x9F\x8E\xA4", kUserNameList));
  EXPECT_EQ(ReadFile(file_), "[Mervo]\nSerialNumber=1\n[Serial1]\nValue=a\n");
}

TEST_F(RememberedListTest, ReadingListsNewestFirstAndSkipsEmptyEntries) {
  WriteFile(file_,
            "[Mervo]\nServerNumber=3\nSelectServer=1\n[Server1]\nvalue=one\n[Server2]\nValue=\n"
            "[Server3]\nVALUE=three\n");
  const RememberedList list = ReadRememberedList(file_, kServerList);
  EXPECT_EQ(list.count, 3);
  EXPECT_EQ(list.selected, 1);
  // Entries run from Server3 down to Server1, the empty Server2 is left out while count stays 3,
  // and the Value key matches in any case.
  EXPECT_EQ(list.entries, (std::vector<std::string>{"three", "one"}));
  EXPECT_TRUE(ReadRememberedList(dir_.File("absent.ini"), kUserNameList).entries.empty());
}

}  // namespace
}  // namespace mervo
