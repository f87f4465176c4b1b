/*
 * Tests parsing of pipe-separated file filters, their conversion to Qt name filters that ignore
 * case, and the order in which ScriptedPrompts records questions and hands out answers.
 */
#include "core/Prompts.h"
#include "ui/QtPrompts.h"

#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace mervo {
namespace {

TEST(FileFilter, ParsesThePagesFilters) {
  const auto music = ParseFileFilter("音乐(*.MP3)|*.MP3|");
  ASSERT_EQ(music.size(), 1u);
  EXPECT_EQ(music[0].description, "音乐(*.MP3)");
  EXPECT_EQ(music[0].patterns, (std::vector<std::string>{"*.MP3"}));

  const auto media = ParseFileFilter("多媒体文件(All)|*.mp3;*.mpg;*.mpeg;*.avi;*.wmv;*.Wav;*.asf|");
  ASSERT_EQ(media.size(), 1u);
  EXPECT_EQ(media[0].patterns.size(), 7u);

  // A full-width semicolon does not separate patterns.
  const auto pictures = ParseFileFilter("图片|*.bmp;*.jpg;*.gif；*.png|");
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0].patterns, (std::vector<std::string>{"*.bmp", "*.jpg", "*.gif；*.png"}));

  // An empty field between pairs leaves only the first filter.
  const auto two = ParseFileFilter("A|*.a||B|*.b|");
  EXPECT_EQ(two.size(), 1u);
  EXPECT_TRUE(ParseFileFilter("").empty());
  // Text with no pipe yields no filter at all.
  EXPECT_TRUE(ParseFileFilter("no patterns").empty());
}

TEST(FileFilter, QtFiltersMatchWithoutRegardToCase) {
  const std::string qt = ToQtNameFilter("音乐(*.MP3)|*.MP3|视频|*.wmv;*.Avi|");
  // Each letter becomes a bracket of both cases while digits stay, patterns are joined by spaces
  // and filters by ";;".
  EXPECT_EQ(qt, "音乐(*.MP3) (*.[mM][pP]3);;视频 (*.[wW][mM][vV] *.[aA][vV][iI])");
  const QRegularExpression mp3(QRegularExpression::wildcardToRegularExpression("*.[mM][pP]3"));
  EXPECT_TRUE(mp3.match("take.mp3").hasMatch());
  EXPECT_TRUE(mp3.match("TAKE.MP3").hasMatch());
  EXPECT_FALSE(mp3.match("take.wav").hasMatch());
}

TEST(ScriptedPrompts, RecordsQuestionsAndAnswersInOrder) {
  test::ScriptedPrompts prompts;
  prompts.AnswerYesNo(true);
  prompts.AnswerFiles({"/a.mp3", "/b.mp3"});
  prompts.AnswerText("/out.mp3");
  // Calls go through the base reference so the overrides are what get exercised.
  Prompts& p = prompts;
  p.ShowMessage("界面设置出错！");
  EXPECT_TRUE(p.AskYesNo("正在工作中，是否取消！"));
  // Only one yes was queued, so the second question finds the queue empty and gets No.
  EXPECT_FALSE(p.AskYesNo("again"));
  EXPECT_EQ(p.OpenFiles("音乐(*.MP3)|*.MP3|", "/prog", true).size(), 2u);
  EXPECT_EQ(p.SaveFile("音乐(*.MP3)|*.MP3|", "/prog"), "/out.mp3");
  // The one queued text was taken by SaveFile, so BrowseFolder finds the text queue empty and is
  // cancelled.
  EXPECT_EQ(p.BrowseFolder("Pic", "/prog"), std::nullopt);
  ASSERT_EQ(prompts.Asked().size(), 6u);
  // Index 3 is OpenFiles, after the message and the two yes/no questions.
  EXPECT_EQ(prompts.Asked()[3].detail, "/prog");
  EXPECT_TRUE(prompts.Asked()[3].multiple);
  EXPECT_EQ(prompts.Messages(), (std::vector<std::string>{"界面设置出错！"}));
}

}  // namespace
}  // namespace mervo
