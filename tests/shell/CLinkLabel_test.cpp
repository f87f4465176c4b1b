/*
 * Tests the error texts for link failure codes, and a CLinkLabel clicked inside the about box and
 * on its own. LinkTest points PATH at a temp folder for each test, so the only xdg-open the label
 * can find is a script a test writes there, or none at all. ScriptedPrompts records the prompts
 * the label shows.
 */
#include "ui/CLinkLabel.h"

#include "shell/CAboutDlg.h"
#include "support/QtTestApp.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QtCore/qtestsupport_core.h>

namespace mervo {
namespace {

// Codes without a text of their own, negative ones included, fall back to a message carrying the
// number.
TEST(HyperlinkErrorText, KnownCodesHaveTheirOwnText) {
  EXPECT_EQ(HyperlinkErrorText(26), "A sharing violation occurred. ");
  EXPECT_EQ(HyperlinkErrorText(2), "The specified file was not found.");
  EXPECT_EQ(HyperlinkErrorText(0), "The operating system is out\nof memory or resources.");
  EXPECT_EQ(HyperlinkErrorText(33), "Unknown Error (33) occurred.");
  EXPECT_EQ(HyperlinkErrorText(-7), "Unknown Error (-7) occurred.");
}

// Clicks the link of an about box with `opener` as the desktop's only xdg-open.
class LinkTest : public ::testing::Test {
 protected:
  // PATH is replaced rather than extended, so no system xdg-open can be found; TearDown restores
  // the old value.
  void SetUp() override {
    oldPath_ = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(dir_.Path()));
  }
  void TearDown() override { qputenv("PATH", oldPath_); }

  // Sends a left press and a release at (2, 2) directly to the label, which together make a click.
  void Click(CLinkLabel* link) {
    const QPointF at(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, link->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, link->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(link, &press);
    QApplication::sendEvent(link, &release);
  }

  // Calls QtTestApp first, before the widgets a test creates.
  QApplication& app_ = test::QtTestApp();
  test::TempDir dir_{"link opener"};
  test::ScriptedPrompts prompts_;
  QByteArray oldPath_;
};

TEST_F(LinkTest, AboutBoxLinkOpensTheSiteAndTurnsVisited) {
  const std::string received = dir_.File("received.txt");
  // The script writes its argument count and first argument, so "1|" followed by the address
  // proves the address arrived whole as one argument.
  test::WriteFile(dir_.File("xdg-open"),
                  "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + received + "'\n");
  QFile::setPermissions(QString::fromStdString(dir_.File("xdg-open")),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // An address a shell would split or run is handed over as one argument.
  const QString address = "http://site.test/a b;touch x";
  CAboutDlg about(nullptr, address, prompts_);
  about.show();
  CLinkLabel* link = about.Link();
  EXPECT_EQ(about.windowTitle(), QString::fromUtf8("关于 MervoTape"));
  EXPECT_EQ(link->text(), address);
  EXPECT_EQ(link->toolTip(), address);
  EXPECT_FALSE(link->font().underline());
  EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(0, 0, 238));

  Click(link);
  // Waits up to 5 s for the file, then up to 1 s more for its content, since the shell creates the
  // file before printf writes into it.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return QFile::exists(QString::fromStdString(received)); }, 5000));
  (void)QTest::qWaitFor([&] { return test::ReadFile(received).size() > 2; }, 1000);
  EXPECT_EQ(test::ReadFile(received), "1|" + address.toStdString());
  // After opening succeeds, the label is visited, turns the visited colour, and shows no prompt.
  EXPECT_TRUE(link->Visited());
  EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(85, 26, 139));
  EXPECT_TRUE(prompts_.Asked().empty());
}

TEST_F(LinkTest, NoOpenerShowsTheErrorAndStaysUnvisited) {
  // With no xdg-open on PATH, opening fails: the label stays unvisited and shows one warning.
  CLinkLabel link(nullptr, 1001, "http://site.test/", prompts_);
  link.show();
  Click(&link);
  EXPECT_FALSE(link.Visited());
  ASSERT_EQ(prompts_.Asked().size(), 1u);
  // The error text first, then what it means and the address to open by hand.
  const std::string& text = prompts_.Asked()[0].text;
  EXPECT_EQ(text.rfind("Unable to open hyperlink:\n\nThe specified file was not found.\n\n", 0),
            0u)
      << text;
  EXPECT_NE(text.find("浏览器"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("\nhttp://site.test/")) << text;
  EXPECT_EQ(prompts_.Asked()[0].icon, PromptIcon::kWarning);
}

TEST_F(LinkTest, HoverTurnsToTheHighlightColourAndBack) {
  CLinkLabel link(nullptr, 1001, "http://site.test/", prompts_);
  // Entering the label switches its text to the palette's highlight colour, and leaving restores
  // the link colour.
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(&link, &enter);
  EXPECT_EQ(link.palette().color(QPalette::WindowText),
            QApplication::palette().color(QPalette::Highlight));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&link, &leave);
  EXPECT_EQ(link.palette().color(QPalette::WindowText), QColor(0, 0, 238));
}

}  // namespace
}  // namespace mervo
