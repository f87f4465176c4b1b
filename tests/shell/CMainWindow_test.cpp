/*
 * Drives a CMainWindow built on a PageTestBed through its page buttons, web views, leave-work
 * prompts, keys, dragging, tray and minimising, and checks what the window shows and asks. The
 * fixture fills in the site settings and gives the window a browser factory that counts the
 * FakeBrowsers it makes. It registers a FakeWork for each of the four work slots and shows the
 * window, so every test starts on the shown simple page. Prompts are scripted: the answers queued
 * with AnswerYesNo are used by the questions in the order they are asked, and Questions() reads
 * back the texts asked.
 */
#include "shell/CMainWindow.h"

#include "core/ClientSettings.h"
#include "net/session/ClientSession.h"
#include "pages/PageContext.h"
#include "pages/SessionNoticeRelay.h"
#include "platform/DeviceSystems.h"

#include "media/CGraphPlayer.h"
#include "pages/WorkingPage.h"
#include "pages/playlist/CToolPlayer.h"
#include "platform/media/PlaybinGraph.h"
#include "shell/CToolAuto.h"
#include "shell/LeaveWork.h"
#include "shell/CToolPopu.h"
#include "shell/web/CToolRelease.h"
#include "skin/CSkinButton.h"
#include "skin/SkinLoader.h"
#include "support/MediaFiles.h"
#include "support/QtTestApp.h"
#include "support/PageTestBed.h"
#include "support/ScriptedPrompts.h"
#include "ui/ControlId.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QWindow>
#include <QtCore/qtestsupport_core.h>

#include <cstdlib>

namespace mervo {
namespace {

// Records navigations instead of loading pages: Address() is the last URL navigated to, or an
// empty QUrl before any, and ShowHtml keeps only the latest HTML.
class FakeBrowser final : public WebBrowser {
 public:
  using WebBrowser::WebBrowser;
  void Navigate(const QUrl& address) override { visited.push_back(address); }
  void ShowHtml(const QString& html) override { shown = html; }
  QUrl Address() const override { return visited.empty() ? QUrl() : visited.back(); }
  std::vector<QUrl> visited;
  QString shown;
};

// Work whose state a test sets directly; StopWork clears it and counts the call, so a test can
// tell a Yes answer (stopped once) from a No or no question (untouched).
class FakeWork final : public WorkingPage {
 public:
  bool IsWorking() const override { return working; }
  void StopWork() override {
    working = false;
    ++stops;
  }
  bool working = false;
  int stops = 0;
};

class MainWindowTest : public ::testing::Test {
 protected:
  // The video and avatar pages look for cameras when first shown: the virtual camera makes
  // that the same on every machine.
  static void SetUpTestSuite() { ::setenv("MERVO_VIDEO", "virtual", 1); }

  MainWindowTest() {
    bed_.settings.site.host = "http://site.test";
    bed_.settings.site.homePage = "/";
    bed_.settings.site.helpPage = "/site/Help.aspx";
    bed_.settings.site.forumPage = "/forum/";
    // Each browser made is counted, so tests can check that a web view is built only when its page
    // is first shown.
    window_ = std::make_unique<CMainWindow>(bed_.context, [this](QWidget* parent) {
      ++browsersMade_;
      return new FakeBrowser(parent);
    });
    // Each work slot is filled with a fake here; a test can replace one, as the simple-mode
    // accompaniment test does.
    window_->SetWorkingPage(CMainWindow::Work::kSimple, &simple_);
    window_->SetWorkingPage(CMainWindow::Work::kAvatar, &avatar_);
    window_->SetWorkingPage(CMainWindow::Work::kProfessional, &professional_);
    window_->SetWorkingPage(CMainWindow::Work::kVideo, &video_);
    window_->show();
  }

  // ASSERT in a void helper only returns from the helper: the test is marked failed with the id,
  // and the calling test goes on.
  void Click(int id) {
    auto* button = qobject_cast<QAbstractButton*>(FindControl(window_.get(), id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
  }
  // Returns null for an id whose control is not a CSkinButton.
  CSkinButton* Button(int id) {
    return qobject_cast<CSkinButton*>(FindControl(window_.get(), id));
  }
  // Text of the label at kHelpLineId, which changes with the page shown.
  QString HelpLine() {
    return qobject_cast<QLabel*>(FindControl(window_.get(), CMainWindow::kHelpLineId))->text();
  }
  std::vector<std::string> Questions() {
    std::vector<std::string> asked;
    for (const auto& q : bed_.prompts.Asked()) asked.push_back(q.text);
    return asked;
  }

  // Members are built in declaration order, so the application exists before the test bed and the
  // window create widgets.
  QApplication& app_ = test::QtTestApp();
  test::PageTestBed bed_;
  FakeWork simple_, avatar_, professional_, video_;
  int browsersMade_ = 0;
  // Declared last, so it is destroyed first, before the fakes and the test bed it refers to.
  std::unique_ptr<CMainWindow> window_;
};

// Size, frameless flag, mask and the home button's geometry all come from the skin; no browser is
// made and nothing is asked until the user acts.
TEST_F(MainWindowTest, StartsOnTheSimpleModeLaidOutFromTheSkin) {
  EXPECT_EQ(window_->PageIndex(), CMainWindow::kSimplePage);
  EXPECT_TRUE(window_->Page(CMainWindow::kSimplePage)->isVisible());
  EXPECT_EQ(window_->size(), QSize(1000, 680));
  EXPECT_EQ(window_->windowTitle(), QString::fromUtf8(CMainWindow::kCaption));
  EXPECT_TRUE(window_->windowFlags() & Qt::FramelessWindowHint);
  // The outline is cut from the background: the rounded corner's pixel is gone.
  EXPECT_FALSE(window_->mask().contains(QPoint(0, 0)));
  EXPECT_TRUE(window_->mask().contains(QPoint(500, 300)));
  // The maximise button exists but is hidden.
  EXPECT_FALSE(FindControl(window_.get(), CMainWindow::kMaximiseId)->isVisible());
  EXPECT_TRUE(FindControl(window_.get(), CMainWindow::kProfessionalId)->isVisible());
  auto* home = FindControl(window_.get(), CMainWindow::kHomeId);
  EXPECT_EQ(home->geometry(), QRect(16, 48, 115, 34));
  EXPECT_TRUE(static_cast<QAbstractButton*>(home)->text().isEmpty());  // images loaded
  // Help texts are counted from 1 in the next test's table, so index 1 is text 2, the one the
  // simple-mode button shows.
  EXPECT_EQ(HelpLine().toStdString(), bed_.skin.HelpTexts()[1]);
  EXPECT_EQ(browsersMade_, 0);  // no web page shown yet
  EXPECT_TRUE(bed_.prompts.Asked().empty());
}

// Each case clicks a button, then checks that only its page is visible, the help line shows its
// text and only its button looks selected. helpText counts from 1: {kHelpId, 4, 8} expects
// HelpTexts()[7]. The last case returns to the simple page, where the fixture started.
TEST_F(MainWindowTest, EachButtonShowsItsPageAndHelpText) {
  struct Case {
    int button;
    int page;
    size_t helpText;
  } cases[] = {{CMainWindow::kProfessionalId, 1, 3}, {CMainWindow::kVideoId, 2, 4},
               {CMainWindow::kHelpId, 4, 8},         {CMainWindow::kForumId, 5, 9},
               {CMainWindow::kHomeId, 6, 1},         {CMainWindow::kReleaseId, 7, 7},
               {CMainWindow::kHeadId, 8, 5},         {CMainWindow::kAutoId, 0, 2}};
  for (const Case& c : cases) {
    Click(c.button);
    EXPECT_EQ(window_->PageIndex(), c.page);
    // Page 3 is left out, as no button in the table shows it.
    for (int other : {0, 1, 2, 4, 5, 6, 7, 8})
      EXPECT_EQ(window_->Page(other)->isVisible(), other == c.page) << c.page << " " << other;
    EXPECT_EQ(HelpLine().toStdString(), bed_.skin.HelpTexts()[c.helpText - 1]);
    for (const Case& other : cases)
      EXPECT_EQ(Button(other.button)->IsSelected(), other.button == c.button)
          << c.page << " " << other.button;
  }
}

// The help page reached from the settings menu marks its button as the page button does.
TEST_F(MainWindowTest, OnlyTheButtonOfThePageOnShowLooksSelected) {
  EXPECT_TRUE(Button(CMainWindow::kAutoId)->IsSelected());
  // Switching by index, with no button click, must still move the selection to the help button.
  window_->SwitchToPage(CMainWindow::kHelpPage);
  EXPECT_TRUE(Button(CMainWindow::kHelpId)->IsSelected());
  EXPECT_FALSE(Button(CMainWindow::kAutoId)->IsSelected());
  EXPECT_FALSE(Button(CMainWindow::kSettingsId)->IsSelected());
}

// The help page writes its own HTML into the browser and navigates once; after the test moves the
// browser elsewhere, leaving and coming back keeps that address, so the page does not navigate
// again and no second browser is made.
TEST_F(MainWindowTest, WebViewsNavigateOnlyTheFirstTimeTheyAreShown) {
  Click(CMainWindow::kHelpId);
  auto* help = static_cast<CToolRelease*>(window_->Page(CMainWindow::kHelpPage));
  auto* browser = static_cast<FakeBrowser*>(help->Browser());
  ASSERT_NE(browser, nullptr);
  EXPECT_TRUE(browser->shown.contains("id=\"CToolRelease\""));
  ASSERT_EQ(browser->visited.size(), 1u);
  EXPECT_EQ(browser->visited[0], QUrl("http://site.test/site/Help.aspx"));
  browser->Navigate(QUrl("http://site.test/elsewhere"));
  Click(CMainWindow::kAutoId);
  Click(CMainWindow::kHelpId);
  EXPECT_EQ(browser->Address(), QUrl("http://site.test/elsewhere"));
  // Only the help page has been shown so far, so one browser exists.
  EXPECT_EQ(browsersMade_, 1);
  // The home page gets a browser of its own, pointed at host plus homePage.
  Click(CMainWindow::kHomeId);
  EXPECT_EQ(static_cast<FakeBrowser*>(
                static_cast<CToolRelease*>(window_->Page(CMainWindow::kHomePage))->Browser())
                ->visited,
            std::vector<QUrl>{QUrl("http://site.test/")});
}

// On the first visit to the publish page the login command runs; the web view then visits the home
// page and then the web login page, with username and password percent-encoded in the query and a
// time parameter whose value is not checked.
TEST_F(MainWindowTest, PublishAsksForALoginAndSignsTheWebViewIn) {
  bed_.settings.site.webLoginPage = "/site/club2/LoginClient.aspx";
  int logins = 0;
  window_->SetLoginCommand([&] {
    ++logins;
    // A name with a space and an ampersand shows the query encoding: "a b&c" becomes a%20b%26c.
    bed_.session.Login().SetLogin("a b&c", std::string(32, 'F'));
  });
  Click(CMainWindow::kReleaseId);
  EXPECT_EQ(window_->PageIndex(), CMainWindow::kPublishPage);
  EXPECT_EQ(logins, 1);
  auto* popu = static_cast<CToolPopu*>(window_->Page(CMainWindow::kPublishPage));
  auto* browser = static_cast<FakeBrowser*>(popu->WebView()->Browser());
  ASSERT_NE(browser, nullptr);
  ASSERT_EQ(browser->visited.size(), 2u);
  EXPECT_EQ(browser->visited[0], QUrl("http://site.test/"));
  const std::string login = browser->visited[1].toString(QUrl::FullyEncoded).toStdString();
  // rfind(prefix, 0) returns 0 only when the URL starts with the prefix, so whatever follows time=
  // is accepted.
  EXPECT_EQ(login.rfind("http://site.test/site/club2/LoginClient.aspx?username=a%20b%26c&password=" +
                            std::string(32, 'F') + "&time=",
                        0),
            0u)
      << login;
  // Already on the page: nothing more; logged in: no second login.
  Click(CMainWindow::kReleaseId);
  Click(CMainWindow::kAutoId);
  Click(CMainWindow::kReleaseId);
  EXPECT_EQ(logins, 1);
  // Leaving and returning adds two more navigations without running the login command again.
  EXPECT_EQ(browser->visited.size(), 4u);
}

// Clicking the button of the page already shown runs no leave-work check, even with work running,
// and leaves the help line as it was.
TEST_F(MainWindowTest, SamePageButtonDoesNothingNotEvenAsk) {
  professional_.working = true;
  const QString help = HelpLine();
  Click(CMainWindow::kAutoId);
  EXPECT_TRUE(bed_.prompts.Asked().empty());
  EXPECT_EQ(HelpLine(), help);
  EXPECT_TRUE(professional_.working);
}

// Leaving the simple page checks each working fake in turn, simple then avatar: a Yes stops that
// work and goes on, the first No ends the checks, and the switch happens whatever the answers.
TEST_F(MainWindowTest, LeavingWorkAsksInOrderAndNoEndsTheChecks) {
  simple_.working = avatar_.working = video_.working = true;
  bed_.prompts.AnswerYesNo(true);   // stop the simple recording
  bed_.prompts.AnswerYesNo(false);  // keep the avatar preview
  Click(CMainWindow::kProfessionalId);
  EXPECT_EQ(window_->PageIndex(), CMainWindow::kProfessionalPage);  // switched anyway
  EXPECT_EQ(Questions(), (std::vector<std::string>{std::string(kSimpleWorkingQuestion),
                                                   std::string(kAvatarWorkingQuestion)}));
  EXPECT_FALSE(simple_.working);
  EXPECT_TRUE(avatar_.working);
  EXPECT_TRUE(video_.working);  // never asked after the No
}

// Needs GStreamer playback and generated media, and skips when either is missing. The simple
// mode's own CToolAuto replaces the fake as simple work, with simple_ as its recording work, and
// plays a tone from its playlist.
TEST_F(MainWindowTest, LeavingASimpleModeRecordingAlsoStopsItsAccompaniment) {
  if (!GstreamerPlaybackAvailable()) GTEST_SKIP() << "GStreamer's playbin is not installed";
  std::string why;
  const auto files = test::MakeMediaFiles(3.0, &why);
  if (!files) GTEST_SKIP() << why;
  ::setenv("MERVO_VIDEO", "virtual", 1);
  // The simple mode registers its own work: the recording page's, with the accompaniment.
  auto* mode = static_cast<CToolAuto*>(window_->Page(CMainWindow::kSimplePage));
  window_->SetWorkingPage(CMainWindow::Work::kSimple, mode);
  mode->SetRecordingWork(&simple_);
  mode->Player().AddListItem(files->toneWav);
  static_cast<QListWidget*>(FindControl(&mode->Player(), CPlaylistPage::kListId))
      ->setCurrentRow(0);
  mode->Player().OnPlay();
  ASSERT_TRUE(mode->Player().Playing());

  // Playing alone is no work to ask about.
  Click(CMainWindow::kProfessionalId);
  Click(CMainWindow::kAutoId);
  EXPECT_TRUE(bed_.prompts.Asked().empty());
  EXPECT_TRUE(mode->Player().Playing());

  // Once the recording reports work, a Yes stops the recording once and also stops the player.
  simple_.working = true;
  bed_.prompts.AnswerYesNo(true);
  Click(CMainWindow::kProfessionalId);
  EXPECT_EQ(Questions(), std::vector<std::string>{std::string(kSimpleWorkingQuestion)});
  EXPECT_EQ(simple_.stops, 1);
  EXPECT_FALSE(mode->Player().Playing());
  EXPECT_TRUE(mode->Player().Player()->IsStopped());
}

// Going to video mode stops the avatar work without asking, even after the No that ends the
// questions.
TEST_F(MainWindowTest, VideoModeAlwaysFreesTheWebcam) {
  simple_.working = avatar_.working = true;
  bed_.prompts.AnswerYesNo(false);  // keep the simple recording: the checks end here
  Click(CMainWindow::kVideoId);
  EXPECT_EQ(Questions(), std::vector<std::string>{std::string(kSimpleWorkingQuestion)});
  EXPECT_TRUE(simple_.working);
  EXPECT_FALSE(avatar_.working);
  EXPECT_EQ(avatar_.stops, 1);
}

// Switching to the forum and publish pages asks nothing and leaves the simple recording running.
TEST_F(MainWindowTest, WebPagesAskNothing) {
  simple_.working = true;
  Click(CMainWindow::kForumId);
  Click(CMainWindow::kReleaseId);
  EXPECT_TRUE(bed_.prompts.Asked().empty());
  EXPECT_TRUE(simple_.working);
}

// Return, Enter and Escape sent to the window leave it shown; only the exit button hides it.
TEST_F(MainWindowTest, EnterAndEscapeDoNotClose) {
  for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &press);
    EXPECT_TRUE(window_->isVisible()) << key;
  }
  Click(CMainWindow::kExitId);
  EXPECT_FALSE(window_->isVisible());
}

// A press on the page area starts no drag. A press in the caption strip does, but a move with
// Shift held leaves the window; a plain move of (30, 5) from the press moves it by (30, 5), and
// release ends the drag.
TEST_F(MainWindowTest, DragsOnlyFromTheCaptionStrip) {
  const QPoint start = window_->pos();
  auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held,
                   Qt::KeyboardModifiers keys = Qt::NoModifier) {
    // Moves carry no button as their cause, presses and releases the left button; held gives the
    // buttons down during the event.
    QMouseEvent event(type, at, window_->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, keys);
    QApplication::sendEvent(window_.get(), &event);
  };
  mouse(QEvent::MouseButtonPress, {400, 300}, Qt::LeftButton);  // on the page area
  mouse(QEvent::MouseMove, {420, 20}, Qt::LeftButton);
  EXPECT_EQ(window_->pos(), start);
  mouse(QEvent::MouseButtonRelease, {420, 20}, Qt::NoButton);

  mouse(QEvent::MouseButtonPress, {400, 20}, Qt::LeftButton);
  mouse(QEvent::MouseMove, {430, 25}, Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(window_->pos(), start);
  mouse(QEvent::MouseMove, {430, 25}, Qt::LeftButton);
  EXPECT_EQ(window_->pos(), start + QPoint(30, 5));
  mouse(QEvent::MouseButtonRelease, {430, 25}, Qt::NoButton);
  EXPECT_FALSE(window_->Drag().Dragging());
}

// Both activation reasons, trigger and context, bring the window back from the tray; the loop
// minimises to the tray again before each.
TEST_F(MainWindowTest, TrayRestoresOnLeftOrRightClick) {
  for (auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::Context}) {
    window_->MinimiseToTray();
    EXPECT_FALSE(window_->isVisible());
    EXPECT_TRUE(window_->InTray());
    auto* tray = window_->findChild<QSystemTrayIcon*>();
    ASSERT_NE(tray, nullptr);
    emit tray->activated(reason);
    EXPECT_TRUE(window_->isVisible());
    EXPECT_FALSE(window_->InTray());
  }
}

// Like a desktop without a window manager, the off-screen platform leaves a minimised window on
// the screen; the window then takes its normal state back, so that its web views keep drawing.
TEST_F(MainWindowTest, MinimisingThatLeavesTheWindowOnScreenIsUndone) {
  // With a notification area the window goes to the tray instead, so the on-screen case cannot
  // arise.
  if (QSystemTrayIcon::isSystemTrayAvailable())
    GTEST_SKIP() << "a notification area takes the window";
  ASSERT_TRUE(QTest::qWaitFor([&] { return window_->windowHandle()->isExposed(); }, 5000));
  Click(CMainWindow::kMinimiseId);
  EXPECT_TRUE(window_->windowState() & Qt::WindowMinimized);
  if (!window_->windowHandle()->isExposed())
    GTEST_SKIP() << "this platform takes a minimised window off the screen";
  // Waits up to four times kMinimiseCheckMs for the window to leave the minimised state by itself.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return !(window_->windowState() & Qt::WindowMinimized); },
      4 * CMainWindow::kMinimiseCheckMs));
  EXPECT_TRUE(window_->isVisible());
}

}  // namespace
}  // namespace mervo
