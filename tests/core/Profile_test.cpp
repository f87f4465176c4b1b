/*
 * Checks the helpers that read or write one value of a GBK settings file by path: reads fall back
 * to the caller's default, integers take leading digits and saturate, strings are cut to a
 * character count, and a write replaces the whole file, keeps its mode, leaves no temporary file
 * and changes nothing when it fails. A separate test pins Atoi to C atoi without overflow.
 */
#include "core/Profile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

namespace mervo {
namespace {

using test::Gbk;
using test::ReadFile;
using test::WriteFile;

class ProfileTest : public ::testing::Test {
 protected:
  test::TempDir dir_{"profile"};
  // The fixture only names the file; each test writes it when it needs one.
  std::string file_ = dir_.File("config.ini");
};

TEST_F(ProfileTest, MissingFileSectionOrKeyYieldsTheDefault) {
  EXPECT_EQ(ProfileReadString(file_, "Mervo", "ProxyIP", "none", 259), "none");
  EXPECT_EQ(ProfileReadInt(file_, "Mervo", "ProxyType", 7), 7);
  WriteFile(file_, "[Mervo]\nProxyType=2\n");
  EXPECT_EQ(ProfileReadInt(file_, "Other", "ProxyType", 7), 7);
  EXPECT_EQ(ProfileReadInt(file_, "Mervo", "Missing", -1), -1);
  // Section and key match without regard to letter case.
  EXPECT_EQ(ProfileReadInt(file_, "MERVO", "proxytype", 7), 2);
}

TEST_F(ProfileTest, IntegerReadTakesTheLeadingDigits) {
  WriteFile(file_,
            "[S]\nempty=\ntext=abc\ntail=42abc\nsigned=-3\nspaced=  17 \nhuge=99999999999999\n");
  // A key present with an empty value reads 0, not the default of 5.
  EXPECT_EQ(ProfileReadInt(file_, "S", "empty", 5), 0);
  EXPECT_EQ(ProfileReadInt(file_, "S", "text", 5), 0);
  EXPECT_EQ(ProfileReadInt(file_, "S", "tail", 5), 42);
  // Unlike Atoi below, which reads "  -7x" as -7, a leading minus sign ends the read here, giving
  // 0.
  EXPECT_EQ(ProfileReadInt(file_, "S", "signed", 5), 0);
  EXPECT_EQ(ProfileReadInt(file_, "S", "spaced", 5), 17);
  // 99999999999999 overflows int and saturates at INT_MAX instead of wrapping.
  EXPECT_EQ(ProfileReadInt(file_, "S", "huge", 5), INT_MAX);
}

TEST_F(ProfileTest, StringsAreCutToTheirBuffer) {
  WriteFile(file_, "[S]\nlong=" + std::string(5000, 'x') + "\ncjk=" + Gbk("汉字汉字") + "\n");
  EXPECT_EQ(ProfileReadString(file_, "S", "long", "", 259), std::string(259, 'x'));
  // The limit counts characters, so 3 keeps three of the four Chinese characters rather than three
  // bytes.
  EXPECT_EQ(ProfileReadString(file_, "S", "cjk", "", 3), "汉字汉");
}

TEST_F(ProfileTest, WriteCreatesTheFileInGbk) {
  ASSERT_TRUE(ProfileWriteString(file_, "Serial1", "Value", "张三"));
  EXPECT_EQ(ReadFile(file_), "[Serial1]\nValue=" + Gbk("张三") + "\n");
  EXPECT_EQ(ProfileReadString(file_, "serial1", "value", "", 259), "张三");
}

TEST_F(ProfileTest, WriteReplacesTheFileWholeAndLeavesNothingBehind) {
  WriteFile(file_, "; keep me\n[Mervo]\nRecordPwd=0\n");
  ::chmod(file_.c_str(), 0640);
  // A second name for the old file: a write in place would change it too.
  const std::string oldName = dir_.File("old.ini");
  // The hard link keeps the old file reachable, so the checks below can tell a write in place from
  // a replacement.
  ASSERT_EQ(::link(file_.c_str(), oldName.c_str()), 0);

  ASSERT_TRUE(ProfileWriteString(file_, "Mervo", "RecordPwd", "1"));
  EXPECT_EQ(ReadFile(file_), "; keep me\n[Mervo]\nRecordPwd=1\n");
  EXPECT_EQ(ReadFile(oldName), "; keep me\n[Mervo]\nRecordPwd=0\n");
  struct stat st;
  ASSERT_EQ(::stat(file_.c_str(), &st), 0);
  // The replacement carries over the old file's permission bits, 0640.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_.Path())) ++entries;
  // Only config.ini and old.ini remain, so no temporary file is left behind.
  EXPECT_EQ(entries, 2);
}

TEST_F(ProfileTest, FailedWritesChangeNothing) {
  WriteFile(file_, "[Mervo]\nRecordPwd=0\n");
  EXPECT_FALSE(ProfileWriteString(file_, "Mervo", "RecordPwd", "1\n[X]"));
  EXPECT_FALSE(ProfileWriteString(file_, "Mervo", "RecordPwd", "\xF0\x9F\x98\x80"));
  EXPECT_EQ(ReadFile(file_), "[Mervo]\nRecordPwd=0\n");
  // A settings file that exists but cannot be read is not replaced by a fresh one.
  const std::string unreadable = dir_.File("folder.ini");
  // A directory at the settings path exists but cannot be read as a file.
  ASSERT_EQ(::mkdir(unreadable.c_str(), 0755), 0);
  EXPECT_FALSE(ProfileWriteString(unreadable, "Mervo", "RecordPwd", "1"));
  EXPECT_FALSE(ProfileWriteString(dir_.File("no/such/folder/config.ini"), "A", "b", "c"));
}

TEST(Atoi, BehavesAsCAtoiWithoutOverflow) {
  const std::pair<const char*, int> cases[] = {
      {"12", 12},
      {"  -7x", -7},
      {"+5", 5},
      {"", 0},
      {"x1", 0},
      {"\t 3,4", 3},
      {"- 1", 0},
      {"99999999999", INT_MAX},
      {"-99999999999", INT_MIN},
  };
  // Atoi skips leading blanks, takes one optional sign and the digits after it, and clamps at
  // INT_MAX and INT_MIN; "- 1" gives 0 because the blank after the sign ends the number.
  for (const auto& [text, value] : cases) EXPECT_EQ(Atoi(text), value) << text;
}

}  // namespace
}  // namespace mervo
