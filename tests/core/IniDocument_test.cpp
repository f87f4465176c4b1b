#include "core/IniDocument.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace mervo {
namespace {

using test::Gbk;

TEST(IniDocument, SectionsAndKeysMatchWithoutRegardToCaseAndValuesAreTrimmed) {
  const auto doc =
      IniDocument::FromBytes("[mervo]\n  ProxyIP =  10.0.0.1 \t\n[Serial1]\nValue=ann\n");
  EXPECT_EQ(doc.Value("Mervo", "proxyip"), "10.0.0.1");
  EXPECT_EQ(doc.Value("SERIAL1", "value"), "ann");
  EXPECT_EQ(doc.Value("Mervo", "ProxyPort"), std::nullopt);
  EXPECT_EQ(doc.Value("Other", "Value"), std::nullopt);
}

TEST(IniDocument, OddLinesAreSkippedWhenReading) {
  const std::string bytes =
      "orphan=before any section\n"
      "[A]\n"
      "no equals sign here\n"
      "; comment=not a key of A? it is, named \"; comment\"\n"
      "k=first\n"
      "k=second\n"
      "[B\n"
      "k=in B without bracket\n";
  const auto doc = IniDocument::FromBytes(bytes);
  EXPECT_EQ(doc.Value("A", "k"), "first");
  EXPECT_EQ(doc.Value("A", "orphan"), std::nullopt);
  EXPECT_EQ(doc.Value("B", "k"), "in B without bracket");
  EXPECT_EQ(doc.Value("A", "no equals sign here"), std::nullopt);
}

TEST(IniDocument, ValuesAreDecodedFromGbk) {
  const auto doc = IniDocument::FromBytes(Gbk("[HelpSet]\nhelp1=首页帮助\n"));
  EXPECT_EQ(doc.Value("HelpSet", "help1"), "首页帮助");
}

TEST(IniDocument, ChangingOneValueKeepsEveryOtherByte) {
  // Comments, blank lines, keys before any section, lines without '=', CRLF endings, bytes
  // that are not GBK and a missing final line ending all survive.
  const std::string before =
      "stray=1\r\n"
      "; settings\r\n"
      "\r\n"
      "[Mervo]\r\n"
      "junk line\r\n"
      "SerialNumber = 3\r\n"
      "Bad=\xFF\xFE\x80\r\n"
      "\r\n"
      "[Other]\r\n"
      "x=y";
  auto doc = IniDocument::FromBytes(before);
  ASSERT_TRUE(doc.SetValue("mervo", "serialnumber", "4"));
  std::string expected = before;
  expected.replace(expected.find("SerialNumber = 3"), 16, "SerialNumber=4");
  EXPECT_EQ(doc.ToBytes(), expected);
}

TEST(IniDocument, NewKeyGoesAfterTheSectionsLastKeyAndNewSectionAtTheEnd) {
  auto doc = IniDocument::FromBytes("[Mervo]\na=1\n\n; next\n[Other]\nb=2");
  ASSERT_TRUE(doc.SetValue("Mervo", "SelectSerial", "1"));
  ASSERT_TRUE(doc.SetValue("Serial1", "Value", "用户"));
  EXPECT_EQ(doc.ToBytes(),
            "[Mervo]\na=1\nSelectSerial=1\n\n; next\n[Other]\nb=2\n[Serial1]\nValue=" +
                Gbk("用户") + "\n");
}

TEST(IniDocument, TextThatWouldBreakTheFileIsRefused) {
  const std::string before = "[Mervo]\na=1\n";
  auto doc = IniDocument::FromBytes(before);
  EXPECT_FALSE(doc.SetValue("Mervo", "a", "x\n[Mervo]\nProxyIP=evil"));
  EXPECT_FALSE(doc.SetValue("Mervo", "a", "carriage\rreturn"));
  EXPECT_FALSE(doc.SetValue("Mervo", "a", "\xF0\x9F\x98\x80"));
  EXPECT_FALSE(doc.SetValue("Me]rvo", "a", "1"));
  EXPECT_FALSE(doc.SetValue("Mervo", "a=b", "1"));
  // A key that reads back as a section header, and a section whose GBK bytes hold the "]" that
  // would end its header early (乚 is 81 5D).
  EXPECT_FALSE(doc.SetValue("Mervo", "[Proxy", "1"));
  EXPECT_FALSE(doc.SetValue("乚", "a", "1"));
  EXPECT_EQ(doc.ToBytes(), before);
}

// Found by fuzzing: names are compared trimmed in the file, so a name given with spaces around it
// is the same name, and a value set under it reads back.
TEST(IniDocument, NamesWithSpacesAroundThemAreTheTrimmedNames) {
  auto doc = IniDocument::FromBytes("[Mervo]\na=1\n");
  ASSERT_TRUE(doc.SetValue(" no ", " Key ", "30"));
  EXPECT_EQ(doc.Value(" no ", " Key "), "30");
  EXPECT_EQ(doc.Value("no", "Key"), "30");
  ASSERT_TRUE(doc.SetValue("Mervo ", "a", "2"));
  EXPECT_EQ(doc.ToBytes(), "[Mervo]\na=2\n[no]\nKey=30\n");
}

TEST(IniDocument, BinaryGarbageNeitherCrashesNorGetsLost) {
  std::string garbage;
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 131 + 7) % 256);
  auto doc = IniDocument::FromBytes(garbage);
  EXPECT_EQ(doc.Value("Mervo", "ProxyType"), std::nullopt);
  ASSERT_TRUE(doc.SetValue("Mervo", "RecordPwd", "1"));
  const std::string after = doc.ToBytes();
  EXPECT_EQ(after.substr(0, garbage.size()), garbage);
  EXPECT_EQ(IniDocument::FromBytes(after).Value("Mervo", "RecordPwd"), "1");
}

}  // namespace
}  // namespace mervo
