/*
 * Tests the audio and video playlist pages on generated media files with the virtual video output.
 * Each page is a child of a KeyCounter host, so any key the page lets through is counted there.
 * Files are added through scripted open-file answers. The pages are then driven by clicking
 * buttons found by control number, moving the list selection and sending mouse and key events.
 * Several waits pump the event loop with a predicate that never holds, simply to let it run for a
 * fixed time.
 */
#include "pages/playlist/CToolPlayer.h"
#include "pages/playlist/CToolVedioPlay.h"

#include "core/ClientSettings.h"
#include "core/ProgramDir.h"
#include "media/CGraphPlayer.h"
#include "net/session/ClientSession.h"
#include "pages/PageContext.h"
#include "pages/SessionNoticeRelay.h"
#include "platform/DeviceSystems.h"
#include "platform/media/PlaybinGraph.h"
#include "skin/CProSliderCtrl.h"
#include "skin/SkinLoader.h"
#include "support/EventLoop.h"
#include "support/MediaFiles.h"
#include "support/QtTestApp.h"
#include "support/PageTestBed.h"
#include "support/ScriptedPrompts.h"
#include "ui/ControlId.h"
#include "views/CVideoView.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QKeyEvent>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QUrl>

#include <cstdlib>

namespace mervo {
namespace {

// A window that counts the keys that reach it: what a page lets through.
class KeyCounter final : public QWidget {
 public:
  int keys = 0;

 protected:
  void keyPressEvent(QKeyEvent*) override { ++keys; }
};

class PlaylistPageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("MERVO_VIDEO", "virtual", 1);
    ::unsetenv("MERVO_MEDIA_OUT");
  }

  void SetUp() override {
    // Without GStreamer playback the tests are skipped, not failed. The same holds when the media
    // files cannot be made, with the reason printed.
    if (!GstreamerPlaybackAvailable()) GTEST_SKIP() << "GStreamer's playbin is not installed";
    std::string why;
    // The argument is the duration in seconds of the generated files; seeks below scale with it.
    files_ = test::MakeMediaFiles(1.0, &why);
    if (!files_) GTEST_SKIP() << why;
    host_.resize(1000, 700);
    host_.show();
  }

  template <typename Page, typename... Args>
  std::unique_ptr<Page> Make(Args... args) {
    // Extra arguments, such as the video section, are passed through to the page's constructor
    // after the context.
    auto page = std::make_unique<Page>(&host_, bed_.context, args...);
    page->setGeometry(0, 0, 400, 600);
    page->show();
    return page;
  }

  void Add(CPlaylistPage& page, std::vector<std::string> files) {
    bed_.prompts.AnswerFiles(std::move(files));
    Click(page, CPlaylistPage::kAddListId);
  }
  // The button must be enabled. Clicking a disabled control fails the test instead of silently
  // doing nothing.
  static void Click(CPlaylistPage& page, int id) {
    auto* button = qobject_cast<QAbstractButton*>(FindControl(&page, id));
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isEnabled()) << id;
    button->click();
  }
  static QListWidget& List(CPlaylistPage& page) {
    return *qobject_cast<QListWidget*>(FindControl(&page, CPlaylistPage::kListId));
  }
  static bool Enabled(CPlaylistPage& page, int id) { return FindControl(&page, id)->isEnabled(); }
  // Play, pause, stop and delete, as enabled now.
  static std::array<bool, 4> Buttons(CPlaylistPage& page) {
    return {Enabled(page, CPlaylistPage::kPlayId), Enabled(page, CPlaylistPage::kPauseId),
            Enabled(page, CPlaylistPage::kStopId), Enabled(page, CPlaylistPage::kDeleteId)};
  }
  static double Position(CPlaylistPage& page) {
    double seconds = -1;
    // Stays at -1 when the page has no player.
    if (page.Player()) page.Player()->GetPosition(seconds);
    return seconds;
  }
  static CProSliderCtrl& Slider(CPlaylistPage& page, int id) {
    return *static_cast<CProSliderCtrl*>(FindControl(&page, id));
  }

  QApplication& app_ = test::QtTestApp();
  test::PageTestBed bed_;
  std::optional<test::MediaFiles> files_;
  KeyCounter host_;
};

TEST_F(PlaylistPageTest, AddingSortsInFullPathsAndMovesTheSelectionOnlyFromTheFirstItem) {
  auto page = Make<CToolPlayer>();
  EXPECT_EQ(Buttons(*page), (std::array{false, false, false, false}));
  const std::string dir = files_->folder;
  Add(*page, {dir + "/b.mp3"});
  ASSERT_EQ(bed_.prompts.Asked().size(), 1u);
  EXPECT_EQ(bed_.prompts.Asked()[0].kind, test::ScriptedPrompts::Kind::kOpenFiles);
  // The open dialog's filter text is compared verbatim. It starts in the program directory and
  // allows several files at once.
  EXPECT_EQ(bed_.prompts.Asked()[0].text,
            "多媒体文件(All)|*.mp3;*.mpg;*.mpeg;*.avi;*.wmv;*.Wav;*.asf|");
  EXPECT_EQ(bed_.prompts.Asked()[0].detail, ProgramDirectory());
  EXPECT_TRUE(bed_.prompts.Asked()[0].multiple);
  EXPECT_EQ(List(*page).currentRow(), 0);
  // One selected item: play and delete are enabled, pause and stop are not.
  EXPECT_EQ(Buttons(*page), (std::array{true, false, false, true}));

  // "A.wmv" sorts before "b.mp3" regardless of case; the selection moves down with "b.mp3",
  // is no longer the first, and stays.
  Add(*page, {dir + "/A.wmv"});
  EXPECT_EQ(List(*page).currentRow(), 1);
  EXPECT_EQ(List(*page).currentItem()->text(), "b.mp3");
  // From the first item the selection follows what is added, until it is no longer the first.
  List(*page).setCurrentRow(0);
  Add(*page, {dir + "/c.wav", dir + "/a0.mp3"});
  // Sorted by full path without regard to case: A.wmv, a0.mp3, b.mp3, c.wav.
  EXPECT_EQ(page->Items(), (std::vector<std::string>{dir + "/A.wmv", dir + "/a0.mp3",
                                                     dir + "/b.mp3", dir + "/c.wav"}));
  EXPECT_EQ(List(*page).currentItem()->text(), "c.wav");
  // The list shows names; the tooltip holds the whole path.
  EXPECT_EQ(List(*page).item(3)->toolTip().toStdString(), dir + "/c.wav");

  // Delete takes the selection and selects the first item; playback and buttons stay.
  Click(*page, CPlaylistPage::kDeleteId);
  EXPECT_EQ(page->Items().size(), 3u);
  EXPECT_EQ(List(*page).currentRow(), 0);

  // A video page gets its own filter text, with .wav listed after .mpeg.
  auto video = Make<CToolVedioPlay>(CToolVedioPlay::Section::kPraPlay);
  Add(*video, {dir + "/x.avi"});
  EXPECT_EQ(bed_.prompts.Asked().back().text,
            "多媒体文件(All)|*.mp3;*.mpg;*.mpeg;*.wav;*.avi;*.wmv;*.asf|");
}

TEST_F(PlaylistPageTest, FilesDroppedOnTheListAreAddedAsIfChosen) {
  auto page = Make<CToolPlayer>();
  QMimeData data;
  // One existing local file, one remote URL and one missing local file. Only the first may be
  // added.
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(files_->toneMp3)),
                QUrl("https://example.com/remote.mp3"),
                QUrl::fromLocalFile(QString::fromStdString(files_->folder + "/missing.mp3"))});
  QWidget* viewport = List(*page).viewport();
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &enter);
  // The drag-enter is accepted, which a real drag needs before any drop reaches the list.
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &drop);
  EXPECT_EQ(page->Items(), std::vector<std::string>{files_->toneMp3});
  // The dropped file is selected as if chosen, which enables play.
  EXPECT_EQ(List(*page).currentRow(), 0);
  EXPECT_TRUE(Enabled(*page, CPlaylistPage::kPlayId));
}

TEST_F(PlaylistPageTest, AudioPageAdvancesToTheNextItemAndStopsAfterTheLast) {
  auto page = Make<CToolPlayer>();
  // The audio page uses timer id 100, the video page 101.
  EXPECT_EQ(page->TimerId(), 100);
  Add(*page, {files_->clipWmv, files_->toneMp3, files_->toneWav});
  // Play starts from the selected row, the mp3, not from the first item.
  List(*page).setCurrentRow(1);
  Click(*page, CPlaylistPage::kPlayId);
  EXPECT_EQ(page->CurrentFile(), files_->toneMp3);
  EXPECT_TRUE(page->Playing());
  EXPECT_TRUE(page->TimerOn());
  // While playing, play is off and pause, stop and delete are on.
  EXPECT_EQ(Buttons(*page), (std::array{false, true, true, true}));

  // The files last one second, so the wav follows well within the 5 s wait.
  ASSERT_TRUE(test::PumpUntil([&] { return page->CurrentFile() == files_->toneWav; }, 5000));
  EXPECT_EQ(List(*page).currentRow(), 2);
  EXPECT_TRUE(page->Playing());
  EXPECT_TRUE(page->Player()->IsPlaying());
  ASSERT_TRUE(test::PumpUntil([&] { return !page->Playing(); }, 5000));
  // The last item's end: stopped, still selected, slider at 0, play enabled, no wrap.
  test::PumpUntil([] { return false; }, 300);
  EXPECT_EQ(List(*page).currentRow(), 2);
  EXPECT_EQ(page->CurrentFile(), files_->toneWav);
  EXPECT_FALSE(page->TimerOn());
  EXPECT_EQ(Slider(*page, CToolPlayer::kSliderId).value(), 0);
  EXPECT_EQ(Buttons(*page), (std::array{true, false, false, true}));
  EXPECT_TRUE(page->Player()->IsStopped());
}

TEST_F(PlaylistPageTest, VideoPageStopsAtTheEndWithTheSliderAtTheEnd) {
  auto page = Make<CToolVedioPlay>(CToolVedioPlay::Section::kVideoPlay);
  EXPECT_EQ(page->TimerId(), 101);
  Add(*page, {files_->clipWmv, files_->toneWav});
  List(*page).setCurrentRow(0);
  Click(*page, CPlaylistPage::kPlayId);
  CVideoView* view = page->Player()->VideoView();
  ASSERT_NE(view, nullptr);
  // The video is drawn inside the page's picture control.
  EXPECT_EQ(view->parentWidget(), FindControl(page.get(), CPlaylistPage::kPictureId));
  ASSERT_TRUE(test::PumpUntil([&] { return !page->Playing(); }, 5000));
  EXPECT_EQ(page->CurrentFile(), files_->clipWmv);
  EXPECT_EQ(List(*page).currentRow(), 0);
  // The video page leaves its slider at 1000, the end of its scale. A slider value v maps to
  // v/1000 of the duration, as the seek tests below use.
  EXPECT_EQ(Slider(*page, CToolVedioPlay::kSliderId).value(), 1000);
  // A one-second clip must draw at least 10 frames.
  EXPECT_GE(view->FramesDrawn(), 10);
}

TEST_F(PlaylistPageTest, PlayAfterPauseResumesThePausedItemWhateverIsSelected) {
  auto page = Make<CToolPlayer>();
  Add(*page, {files_->clipAvi, files_->toneWav});
  List(*page).setCurrentRow(0);
  Click(*page, CPlaylistPage::kPlayId);
  CGraphPlayer* first = page->Player();
  Click(*page, CPlaylistPage::kPauseId);
  EXPECT_TRUE(first->IsPaused());
  EXPECT_EQ(Buttons(*page), (std::array{true, false, true, true}));
  // While paused, the selection does not matter: play resumes the same player on the first file.
  List(*page).setCurrentRow(1);
  Click(*page, CPlaylistPage::kPlayId);
  EXPECT_EQ(page->Player(), first);
  EXPECT_EQ(page->CurrentFile(), files_->clipAvi);
  EXPECT_TRUE(first->IsPlaying());
  EXPECT_EQ(Buttons(*page), (std::array{false, true, true, true}));

  // A double click on an item stops the current one and starts the clicked one.
  emit List(*page).itemDoubleClicked(List(*page).item(1));
  EXPECT_EQ(page->CurrentFile(), files_->toneWav);
  EXPECT_TRUE(page->Player()->IsPlaying());
}

TEST_F(PlaylistPageTest, DeletingThePlayingItemKeepsItPlaying) {
  auto page = Make<CToolPlayer>();
  Add(*page, {files_->toneMp3, files_->toneWav});
  List(*page).setCurrentRow(0);
  Click(*page, CPlaylistPage::kPlayId);
  // The buttons as they were while playing must be unchanged after the playing item is deleted.
  const auto buttons = Buttons(*page);
  Click(*page, CPlaylistPage::kDeleteId);
  EXPECT_EQ(page->Items(), std::vector<std::string>{files_->toneWav});
  EXPECT_TRUE(page->Playing());
  EXPECT_TRUE(page->Player()->IsPlaying());
  EXPECT_EQ(Buttons(*page), buttons);
}

TEST_F(PlaylistPageTest, AFileThatCannotBePlayedStaysPlayingSilentlyAtZeroUntilStop) {
  auto page = Make<CToolPlayer>();
  Add(*page, {files_->notMedia, files_->toneWav});
  ASSERT_EQ(page->Items()[0], files_->notMedia);
  List(*page).setCurrentRow(0);
  Click(*page, CPlaylistPage::kPlayId);
  // Pumps for 500 ms, long enough for a playable file to have moved on.
  test::PumpUntil([] { return false; }, 500);
  EXPECT_TRUE(page->Playing());
  EXPECT_TRUE(page->TimerOn());
  EXPECT_EQ(page->CurrentFile(), files_->notMedia);  // no advance: 0 never reaches 1
  EXPECT_EQ(Slider(*page, CToolPlayer::kSliderId).value(), 0);
  EXPECT_TRUE(bed_.prompts.Messages().empty());
  Click(*page, CPlaylistPage::kStopId);
  EXPECT_FALSE(page->Playing());
  EXPECT_FALSE(page->TimerOn());
}

TEST_F(PlaylistPageTest, EveryScrollNotificationSeeksToItsShareOfTheDuration) {
  std::string why;
  const auto longer = test::MakeMediaFiles(3.0, &why);
  ASSERT_TRUE(longer) << why;
  auto page = Make<CToolVedioPlay>(CToolVedioPlay::Section::kPraPlay);
  Add(*page, {longer->toneWav});
  Click(*page, CPlaylistPage::kPlayId);
  Click(*page, CPlaylistPage::kPauseId);
  CProSliderCtrl& slider = Slider(*page, CToolVedioPlay::kSliderId);
  // For a 3 s file, 500 seeks to 1.5 s, 250 to 0.75 s and 900 to 2.7 s, each within 0.05 s.
  for (int value : {500, 250, 900}) {
    slider.setSliderDown(true);
    slider.setSliderPosition(value);  // a notification while the thumb is dragged
    EXPECT_TRUE(test::PumpUntil(
        [&] { return std::abs(Position(*page) - value * 3.0 / 1000) < 0.05; }, 2000))
        << value << ": " << Position(*page);
    slider.setSliderDown(false);
  }
}

TEST_F(PlaylistPageTest, DraggingTheThumbOfAVideoSeeksAsItGoesAndTheThumbStaysWithTheMouse) {
  std::string why;
  const auto longer = test::MakeMediaFiles(3.0, &why);
  ASSERT_TRUE(longer) << why;
  auto page = Make<CToolVedioPlay>(CToolVedioPlay::Section::kVideoPlay);
  Add(*page, {longer->clipWmv});
  Click(*page, CPlaylistPage::kPlayId);
  Click(*page, CPlaylistPage::kPauseId);
  CProSliderCtrl& slider = Slider(*page, CToolVedioPlay::kSliderId);
  // Builds the style option to find the thumb's rectangle as the style draws it, so the press
  // lands on the thumb and starts a drag.
  QStyleOptionSlider option;
  option.initFrom(&slider);
  option.orientation = Qt::Horizontal;
  option.minimum = slider.minimum();
  option.maximum = slider.maximum();
  option.sliderPosition = option.sliderValue = slider.value();
  const QRect thumb =
      slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
  auto mouse = [&](QEvent::Type type, QPoint at) {
    QMouseEvent event(type, at, slider.mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&slider, &event);
  };
  QPoint at = thumb.center();
  mouse(QEvent::MouseButtonPress, at);
  ASSERT_TRUE(slider.isSliderDown());
  for (int step = 0; step < 6; ++step) {
    // Six steps of a tenth of the width each move the thumb about 600 of 1000, hence the bound of
    // 550.
    at.rx() += slider.width() / 10;
    mouse(QEvent::MouseMove, at);
    test::PumpUntil([] { return false; }, 150);  // the playback timer ticks meanwhile
  }
  const int dragged = slider.sliderPosition();
  EXPECT_GT(dragged, 550);
  mouse(QEvent::MouseButtonRelease, at);
  test::PumpUntil([] { return false; }, 300);
  // After release the thumb stays where the mouse left it instead of snapping to where the timer
  // last put it. The position matches that value: about 600 means about 1.8 s.
  EXPECT_NEAR(slider.value(), dragged, 10);
  EXPECT_NEAR(Position(*page), dragged * 3.0 / 1000, 0.1);
}

TEST_F(PlaylistPageTest, EnterAndEscapeAreSwallowedAndLeaveFullScreen) {
  auto page = Make<CToolVedioPlay>(CToolVedioPlay::Section::kVideoPlay);
  Add(*page, {files_->clipWmv});
  // Return, Enter and Escape on the page and on its list: none of the six presses may reach the
  // host.
  for (QWidget* target : {static_cast<QWidget*>(page.get()), static_cast<QWidget*>(&List(*page))})
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QCoreApplication::sendEvent(target, &press);
    }
  EXPECT_EQ(host_.keys, 0);
  // Other keys go their way.
  QKeyEvent other(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
  // F5 passes through to the host, so the count becomes 1.
  QCoreApplication::sendEvent(page.get(), &other);
  EXPECT_EQ(host_.keys, 1);

  Click(*page, CPlaylistPage::kPlayId);
  CVideoView* view = page->Player()->VideoView();
  // Waits for a presented frame, so the view is live before the double click.
  ASSERT_TRUE(test::PumpUntil([&] { return view->FramesPresented() > 0; }, 3000));
  QWidget* picture = FindControl(page.get(), CPlaylistPage::kPictureId);
  // The double click lands on the video, which hands it to its owner, the picture.
  QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &click);
  ASSERT_TRUE(page->Player()->IsFullScreen());
  // In full screen the view becomes a top-level window of its own, out of the picture control.
  EXPECT_TRUE(view->isWindow());
  // Full screen, the keys reach the view; it drains them to the page.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &enter);
  EXPECT_FALSE(page->Player()->IsFullScreen());
  EXPECT_EQ(view->parentWidget(), picture);
  // Return leaves full screen and puts the view back under the picture, and the host still counts
  // only the F5.
  EXPECT_EQ(host_.keys, 1);
}

TEST_F(PlaylistPageTest, TheAudioPageHasNoFullScreen) {
  auto page = Make<CToolPlayer>();
  Add(*page, {files_->clipWmv});
  Click(*page, CPlaylistPage::kPlayId);
  CVideoView* view = page->Player()->VideoView();
  ASSERT_TRUE(test::PumpUntil([&] { return view->FramesPresented() > 0; }, 3000));
  QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &click);
  // The same double click on the audio page's video view does not go full screen.
  EXPECT_FALSE(page->Player()->IsFullScreen());
}

TEST_F(PlaylistPageTest, TheSkinSectionsGiveEachVideoPageItsOwnImagesAndPlaces) {
  auto video = Make<CToolVedioPlay>(CToolVedioPlay::Section::kVideoPlay);
  auto pra = Make<CToolVedioPlay>(CToolVedioPlay::Section::kPraPlay);
  auto audio = Make<CToolPlayer>();
  // Each page places its controls from its own skin section, so the same control number sits at
  // different rectangles on each page.
  EXPECT_EQ(FindControl(video.get(), CPlaylistPage::kPlayId)->geometry(),
            ToQRect(bed_.skin.Rect("srVideoPlayPlayBtn")));
  EXPECT_EQ(FindControl(pra.get(), CPlaylistPage::kPlayId)->geometry(),
            ToQRect(bed_.skin.Rect("srPraPlayPlayBtn")));
  EXPECT_EQ(FindControl(audio.get(), CToolPlayer::kSliderId)->geometry(),
            ToQRect(bed_.skin.Rect("srAutoPlaySldPlay")));
  EXPECT_EQ(FindControl(pra.get(), CToolVedioPlay::kSliderId)->geometry(),
            ToQRect(bed_.skin.Rect("srPraPlaySldPlay")));
  EXPECT_EQ(ControlIdOf(video.get()), 191);
  EXPECT_EQ(ControlIdOf(audio.get()), 186);
  // Buttons drawn from images lose their captions.
  auto* stop = qobject_cast<QAbstractButton*>(FindControl(pra.get(), CPlaylistPage::kStopId));
  // Buttons drawn from skin images lose their caption text.
  EXPECT_TRUE(stop->text().isEmpty());
}

}  // namespace
}  // namespace mervo
