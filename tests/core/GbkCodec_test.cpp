/*
 * Checks the conversion between UTF-8 and GBK: text survives the round trip, GbkToUtf8 turns bytes
 * it cannot decode into U+FFFD, Utf8ToGbk returns no value for text GBK cannot hold, and the
 * length and prefix helpers count characters rather than bytes.
 */
#include "core/GbkCodec.h"

#include <gtest/gtest.h>

namespace mervo {
namespace {

TEST(GbkCodec, ChineseRoundTripsThroughGbkBytes) {
  const std::string text = "界面设置出错！ abc";
  const auto gbk = Utf8ToGbk(text);
  ASSERT_TRUE(gbk.has_value());
  EXPECT_EQ(*gbk, "\xBD\xE7\xC3\xE6\xC9\xE8\xD6\xC3\xB3\xF6\xB4\xED\xA3\xA1 abc");
  EXPECT_EQ(GbkToUtf8(*gbk), text);
}

TEST(GbkCodec, InvalidGbkBytesBecomeReplacementCharacters) {
  // 0xFF is never valid; a lead byte at the very end has no trail byte.
  EXPECT_EQ(GbkToUtf8("a\xFF"
                      "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(GbkToUtf8("ab\xB0"), "ab\xEF\xBF\xBD");
  // An embedded NUL is carried through, so the input's length comes from the string, not from a
  // terminator.
  EXPECT_EQ(GbkToUtf8(std::string("x\0y", 3)), std::string("x\0y", 3));
}

TEST(GbkCodec, TextGbkCannotHoldIsRefused) {
  EXPECT_FALSE(Utf8ToGbk("smile \xF0\x9F\x98\x80").has_value());  // emoji
  EXPECT_FALSE(Utf8ToGbk("bad \xC3").has_value());                // broken UTF-8
  EXPECT_EQ(Utf8ToGbk(""), std::optional<std::string>(""));
}

TEST(GbkCodec, PrefixCountsCharactersNotBytes) {
  EXPECT_EQ(Utf8Length("请等待ab"), 5u);
  // The two characters kept here are six UTF-8 bytes.
  EXPECT_EQ(Utf8Prefix("请等待ab", 2), "请等");
  // A count past the end returns the whole string.
  EXPECT_EQ(Utf8Prefix("ab", 5), "ab");
}

}  // namespace
}  // namespace mervo
