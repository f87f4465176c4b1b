/*
 * Tests CGraphPlayer first against a RecordingGraph and then in real playback. OneGraphSystem
 * hands the player one RecordingGraph that logs every call the player makes on it: seek arguments,
 * state queries and their waits, run, pause and stop counts, the video sink and the event
 * callback. The parameterised fixture runs the player over the GStreamer and virtual media systems
 * with generated media files, and skips when playbin or the files are unavailable. A last test
 * plays two files through a virtual system whose sound goes to a WAV file, then checks the file's
 * length and tone.
 */
#include "media/CGraphPlayer.h"

#include "platform/media/MediaBackend.h"
#include "platform/media/MediaGraph.h"
#include "platform/media/MediaSoundFile.h"
#include "platform/media/PlaybinGraph.h"
#include "platform/media/gstreamer/GstMediaSystem.h"
#include "platform/media/virtual/VirtualMediaSystem.h"
#include "views/CVideoView.h"

#include "core/WavFile.h"
#include "support/EventLoop.h"
#include "support/MediaFiles.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <cmath>
#include <vector>

namespace mervo {
namespace {

// A graph that records what the engine asks of it.
class RecordingGraph final : public MediaGraph {
 public:
  // Logs the URI and succeeds, so a test can read the exact URI the player built.
  bool RenderFile(const std::string& uri) override {
    uris.push_back(uri);
    return true;
  }
  // Each transport call counts itself and moves `state`, which State then reports; the counts show
  // when the player skips a call because the graph is already in that state.
  bool Run() override {
    ++runs;
    state = GraphState::kRunning;
    return true;
  }
  bool Pause() override {
    ++pauses;
    state = GraphState::kPaused;
    return true;
  }
  bool Stop() override {
    ++stops;
    state = GraphState::kStopped;
    return true;
  }
  // Records each wait the player passes; a test can make the state unreadable by resetting `state`
  // to nullopt.
  std::optional<GraphState> State(std::chrono::milliseconds wait) override {
    waits.push_back(wait);
    return state;
  }
  // Values are in the graph's own units; an empty optional models a read that fails.
  std::optional<int64_t> CurrentPosition() override { return position; }
  std::optional<int64_t> Duration() override { return duration; }
  bool SetPositions(int64_t current, uint32_t currentFlags, int64_t stop,
                    uint32_t stopFlags) override {
    seeks.push_back({current, currentFlags, stop, stopFlags});
    return true;
  }
  // Null here is what Release and Attach(nullptr) are checked to leave behind.
  void SetVideoSink(VideoFrameSink* sink) override { videoSink = sink; }
  // The stored callback is what a test calls to fake a graph event; SetEventWindow(nullptr) is
  // expected to clear it.
  void SetEventFunction(std::function<void()> function) override { event = std::move(function); }

  struct Seek {
    int64_t current;
    uint32_t currentFlags;
    int64_t stop;
    uint32_t stopFlags;
  };
  std::vector<std::string> uris;
  std::vector<Seek> seeks;
  std::vector<std::chrono::milliseconds> waits;
  std::optional<GraphState> state = GraphState::kStopped;
  std::optional<int64_t> position;
  std::optional<int64_t> duration;
  int runs = 0, pauses = 0, stops = 0;
  VideoFrameSink* videoSink = nullptr;
  std::function<void()> event;
};

// Hands out the same `next` graph on every CreateGraph and counts the calls, so a test can reach
// the graph the player took, or swap `next` to see whether a second one is taken.
class OneGraphSystem final : public MediaSystem {
 public:
  std::shared_ptr<MediaGraph> CreateGraph() override {
    ++made;
    return next;
  }
  std::shared_ptr<RecordingGraph> next = std::make_shared<RecordingGraph>();
  int made = 0;
};

class GraphPlayerContract : public ::testing::Test {
 protected:
  // Members are built in order: the Qt application first, then the media system the player is
  // constructed against.
  QApplication& app_ = test::QtTestApp();
  OneGraphSystem media_;
  CGraphPlayer player_{media_};
};

TEST_F(GraphPlayerContract, SecondsBecomeUnitsOfAHundredNanosecondsTruncated) {
  ASSERT_TRUE(player_.Create());
  RecordingGraph& graph = *media_.next;
  // 2.5 s is 25,000,000 units of 100 ns; 3.9e-7 s is 3.9 units, which truncates to 3 rather than
  // rounding to 4.
  for (double seconds : {2.5, 0.0, 1e-7 * 3.9}) ASSERT_TRUE(player_.SetPosition(seconds));
  ASSERT_EQ(graph.seeks.size(), 3u);
  EXPECT_EQ(graph.seeks[0].current, 25000000);
  EXPECT_EQ(graph.seeks[0].currentFlags, 5u);  // absolute, to the key frame
  EXPECT_EQ(graph.seeks[0].stopFlags, 0u);     // the stop position is left alone
  EXPECT_EQ(graph.seeks[1].current, 0);
  EXPECT_EQ(graph.seeks[2].current, 3);

  double seconds = -1;
  // 123,456,789 units read back as 12.3456789 s, and 30,000,000 units as 3.0 s.
  graph.position = 123456789;
  ASSERT_TRUE(player_.GetPosition(seconds));
  EXPECT_DOUBLE_EQ(seconds, 12.3456789);
  graph.duration = 30'000'000;
  ASSERT_TRUE(player_.GetDuration(seconds));
  EXPECT_DOUBLE_EQ(seconds, 3.0);
  // A failed read leaves the caller's default alone.
  graph.position.reset();
  graph.duration.reset();
  seconds = 42;
  EXPECT_FALSE(player_.GetPosition(seconds));
  EXPECT_FALSE(player_.GetDuration(seconds));
  EXPECT_EQ(seconds, 42);
}

TEST_F(GraphPlayerContract, TransportAnswersAlreadyThereWithoutAskingTheGraphAgain) {
  ASSERT_TRUE(player_.Create());
  RecordingGraph& graph = *media_.next;
  EXPECT_TRUE(player_.IsStopped());
  // The recording graph starts stopped, so Stop has nothing to do and the graph gets no call.
  EXPECT_TRUE(player_.Stop());
  EXPECT_EQ(graph.stops, 0);
  EXPECT_TRUE(player_.Play());
  // The second Play finds the graph running and does not call Run again.
  EXPECT_TRUE(player_.Play());
  EXPECT_EQ(graph.runs, 1);
  EXPECT_TRUE(player_.IsPlaying());
  EXPECT_TRUE(player_.Pause());
  EXPECT_TRUE(player_.Pause());
  EXPECT_EQ(graph.pauses, 1);
  EXPECT_TRUE(player_.IsPaused());
  EXPECT_FALSE(player_.IsPlaying());
  // Every state question waits 10 ms for a change in progress.
  for (auto wait : graph.waits) EXPECT_EQ(wait, std::chrono::milliseconds(10));
  // A state that cannot be read is no state.
  graph.state.reset();
  EXPECT_FALSE(player_.IsPlaying());
  EXPECT_FALSE(player_.IsPaused());
  EXPECT_FALSE(player_.IsStopped());
}

TEST_F(GraphPlayerContract, CreateTwiceKeepsTheFirstGraphAndReleaseTwiceIsHarmless) {
  ASSERT_TRUE(player_.Create());
  const auto first = media_.next;
  media_.next = std::make_shared<RecordingGraph>();
  // With a graph already held, Create fails, and the seek below still goes to the first graph.
  EXPECT_FALSE(player_.Create());
  ASSERT_TRUE(player_.SetPosition(1));
  EXPECT_EQ(first->seeks.size(), 1u);
  EXPECT_TRUE(media_.next->seeks.empty());
  EXPECT_EQ(first->videoSink, player_.VideoView());

  // Release clears the graph's video sink and drops the view; the second Release then has nothing
  // to free.
  player_.Release();
  EXPECT_EQ(first->videoSink, nullptr);
  EXPECT_EQ(player_.VideoView(), nullptr);
  player_.Release();
  double seconds = 7;
  // With no graph every call fails, and the out-parameter of GetPosition is left untouched.
  EXPECT_FALSE(player_.Play());
  EXPECT_FALSE(player_.Pause());
  EXPECT_FALSE(player_.Stop());
  EXPECT_FALSE(player_.IsStopped());
  EXPECT_FALSE(player_.GetPosition(seconds));
  EXPECT_FALSE(player_.SetPosition(1));
  EXPECT_FALSE(player_.OpenFile("/tmp/x.mp3"));
  EXPECT_FALSE(player_.AttachVideo(nullptr));
  EXPECT_FALSE(player_.SetEventWindow(nullptr));
  EXPECT_FALSE(player_.SetFullScreen(false));
  EXPECT_EQ(seconds, 7);
  // Released, it can make a graph again.
  EXPECT_TRUE(player_.Create());
}

TEST_F(GraphPlayerContract, AttachTakesAGivenGraphAndNullLeavesTheEngineEmpty) {
  auto given = std::make_shared<RecordingGraph>();
  ASSERT_TRUE(player_.Attach(given));
  EXPECT_TRUE(player_.Play());
  EXPECT_EQ(given->runs, 1);
  // Attaching null succeeds but leaves no graph, so Play fails; the media system was never asked
  // for a graph.
  EXPECT_TRUE(player_.Attach(nullptr));
  EXPECT_FALSE(player_.Play());
  EXPECT_EQ(given->videoSink, nullptr);
  EXPECT_EQ(media_.made, 0);
}

TEST_F(GraphPlayerContract, EventsArePostedAsMessage1224UntilTheWindowIsTakenAway) {
  ASSERT_TRUE(player_.Create());
  RecordingGraph& graph = *media_.next;
  struct Window : QObject {
    bool event(QEvent* e) override {
      if (e->type() == CGraphPlayer::kGraphNotify) ++notices;
      return QObject::event(e);
    }
    int notices = 0;
  } window;
  ASSERT_TRUE(player_.SetEventWindow(&window));
  // Each graph event posts a kGraphNotify event to the window; the events arrive only once posted
  // events are delivered.
  graph.event();
  graph.event();
  QCoreApplication::sendPostedEvents(&window);
  EXPECT_EQ(window.notices, 2);
  ASSERT_TRUE(player_.SetEventWindow(nullptr));
  // Removing the window also clears the graph's callback.
  EXPECT_FALSE(graph.event);
}

TEST_F(GraphPlayerContract, OpenFileHandsTheGraphAFileUriOfTheResolvedPath) {
  // A folder name with non-ASCII characters and a file name with spaces, '#' and '%' exercise the
  // URI escaping.
  test::TempDir dir("uri 测试");
  test::WriteFile(dir.File("Song #1 100%.MP3"), "x");
  ASSERT_TRUE(player_.Create());
  // The path is given in lower case; the URI must carry the name as it exists on disk,
  // percent-encoded, with UTF-8 bytes for the folder name.
  ASSERT_TRUE(player_.OpenFile(dir.File("song #1 100%.mp3")));
  ASSERT_EQ(media_.next->uris.size(), 1u);
  const std::string& uri = media_.next->uris[0];
  EXPECT_EQ(uri.rfind("file:///", 0), 0u) << uri;
  EXPECT_NE(uri.find("Song%20%231%20100%25.MP3"), std::string::npos) << uri;
  EXPECT_NE(uri.find("%E6%B5%8B%E8%AF%95"), std::string::npos) << uri;  // 测试
}

TEST(MediaBackendChoice, GstreamerFirstVirtualWhenAskedOrWhenGstreamerCannotPlay) {
  // An empty choice gives GStreamer when it can play. An unknown name still gives GStreamer and is
  // named in the report, and without playable GStreamer the choice falls back to virtual with a
  // report.
  EXPECT_EQ(ChooseMediaBackend("", true).kind, MediaBackend::kGstreamer);
  EXPECT_EQ(ChooseMediaBackend("virtual", true).kind, MediaBackend::kVirtual);
  const auto fallback = ChooseMediaBackend("", false);
  EXPECT_EQ(fallback.kind, MediaBackend::kVirtual);
  EXPECT_FALSE(fallback.report.empty());
  const auto unknown = ChooseMediaBackend("directshow", true);
  EXPECT_EQ(unknown.kind, MediaBackend::kGstreamer);
  EXPECT_NE(unknown.report.find("directshow"), std::string::npos);
}

// The engine on real graphs: the GStreamer backend with the virtual sound card (audio into a
// fakesink) and the virtual backend, video into a view drawn off screen.
class GraphPlayerPlays : public ::testing::TestWithParam<MediaBackend> {
 protected:
  void SetUp() override {
    // Skips unless playbin is present and the media files could be made; the owner is shown at 320
    // by 240 so the view has a visible parent of known size.
    if (!GstreamerPlaybackAvailable()) GTEST_SKIP() << "GStreamer's playbin is not installed";
    std::string why;
    files_ = test::MakeMediaFiles(3.0, &why);
    if (!files_) GTEST_SKIP() << why;
    if (GetParam() == MediaBackend::kGstreamer)
      media_ = std::make_unique<GstMediaSystem>(true, nullptr);
    else
      media_ = std::make_unique<VirtualMediaSystem>(nullptr);
    owner_.resize(320, 240);
    owner_.show();
  }

  // Create, open, attach, pause, play: the pages' order.
  std::unique_ptr<CGraphPlayer> Start(const std::string& path) {
    auto player = std::make_unique<CGraphPlayer>(*media_);
    EXPECT_TRUE(player->Create());
    EXPECT_TRUE(player->OpenFile(path)) << path;
    EXPECT_TRUE(player->AttachVideo(&owner_));
    EXPECT_TRUE(player->Pause());
    EXPECT_TRUE(player->Play());
    return player;
  }

  static double Position(CGraphPlayer& player) {
    // When GetPosition fails it leaves -1, which none of the wait conditions accept.
    double seconds = -1;
    player.GetPosition(seconds);
    return seconds;
  }

  QApplication& app_ = test::QtTestApp();
  std::optional<test::MediaFiles> files_;
  std::unique_ptr<MediaSystem> media_;
  QWidget owner_;
};

TEST_P(GraphPlayerPlays, EveryKindOfFileRunsPausesSeeksAndStopsWithFfprobesDuration) {
  for (const std::string& path :
       {files_->toneWav, files_->toneMp3, files_->clipWmv, files_->clipAvi}) {
    SCOPED_TRACE(path);
    auto player = Start(path);
    // Running at once: a change still in progress counts as its target.
    EXPECT_TRUE(player->IsPlaying());
    double duration = 0;
    ASSERT_TRUE(player->GetDuration(duration));
    const std::optional<double> probed = test::ProbeDuration(path);
    ASSERT_TRUE(probed);
    EXPECT_NEAR(duration, *probed, 0.1);
    // PumpUntil drives the event loop until the condition holds or the limit runs out.
    ASSERT_TRUE(test::PumpUntil([&] { return Position(*player) > 0.3; }, 5000));

    ASSERT_TRUE(player->Pause());
    EXPECT_TRUE(player->IsPaused());
    ASSERT_TRUE(player->SetPosition(1.5));
    // Read at once, the position is where the seek goes, and stays there once it landed.
    EXPECT_NEAR(Position(*player), 1.5, 0.05);
    // A condition that never holds just pumps events for the whole limit, giving the seek time to
    // land.
    test::PumpUntil([] { return false; }, 300);
    EXPECT_NEAR(Position(*player), 1.5, 0.05);
    ASSERT_TRUE(player->Play());
    ASSERT_TRUE(test::PumpUntil([&] { return Position(*player) > 1.7; }, 3000));

    ASSERT_TRUE(player->SetPosition(0));
    ASSERT_TRUE(player->Stop());
    EXPECT_TRUE(player->IsStopped());
    // Stopped keeps the file: it plays again from the start.
    ASSERT_TRUE(player->Play());
    EXPECT_TRUE(player->IsPlaying());
    ASSERT_TRUE(test::PumpUntil([&] { return Position(*player) > 0.1; }, 3000));
    // A position below 1.4 shows that playback restarted from 0, not from the earlier 1.5 seek.
    EXPECT_LT(Position(*player), 1.4);
    player->Stop();
  }
}

TEST_P(GraphPlayerPlays, TheEndReadsAsThePositionReachingTheDuration) {
  auto player = Start(files_->toneMp3);
  // Seeking near the end leaves a short stretch to play, after which the position must read at
  // least the duration.
  ASSERT_TRUE(player->SetPosition(2.6));
  double duration = 0;
  ASSERT_TRUE(player->GetDuration(duration));
  ASSERT_TRUE(test::PumpUntil([&] { return Position(*player) >= duration; }, 3000))
      << Position(*player) << " of " << duration;
}

TEST_P(GraphPlayerPlays, VideoFramesReachTheViewInsideItsOwnerAndFullScreenAndBack) {
  auto player = Start(files_->clipWmv);
  CVideoView* view = player->VideoView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->parentWidget(), &owner_);
  EXPECT_EQ(view->geometry(), owner_.rect());
  // At least 25 drawn frames shows that frames reach the view's painting, not only that they were
  // presented.
  ASSERT_TRUE(test::PumpUntil([&] { return view->FramesDrawn() >= 25; }, 5000))
      << view->FramesDrawn() << " drawn of " << view->FramesPresented();
  // The test picture is drawn, not a blank.
  const QImage frame = view->CurrentFrame();
  EXPECT_EQ(frame.size(), QSize(320, 240));
  // Two distant pixels that differ rule out a single flat colour.
  EXPECT_NE(frame.pixel(10, 10), frame.pixel(300, 10));

  ASSERT_TRUE(player->SetFullScreen(true));
  EXPECT_TRUE(player->IsFullScreen());
  EXPECT_TRUE(view->isWindow());
  // Frames must keep being drawn while the view is its own window.
  const int drawn = view->FramesDrawn();
  ASSERT_TRUE(test::PumpUntil([&] { return view->FramesDrawn() > drawn + 5; }, 3000));
  ASSERT_TRUE(player->SetFullScreen(false));
  EXPECT_FALSE(player->IsFullScreen());
  EXPECT_EQ(view->parentWidget(), &owner_);
  EXPECT_EQ(view->geometry(), owner_.rect());

  // A null owner detaches the view and hides it.
  ASSERT_TRUE(player->AttachVideo(nullptr));
  EXPECT_EQ(view->parentWidget(), nullptr);
  EXPECT_FALSE(view->isVisible());
}

TEST_P(GraphPlayerPlays, AnAudioFileShowsNoPictureAndCannotGoFullScreen) {
  auto player = Start(files_->toneWav);
  test::PumpUntil([&] { return Position(*player) > 0.3; }, 3000);
  // With no video stream nothing is presented, and full screen is refused.
  EXPECT_EQ(player->VideoView()->FramesPresented(), 0);
  EXPECT_FALSE(player->SetFullScreen(true));
  EXPECT_FALSE(player->IsFullScreen());
}

TEST_P(GraphPlayerPlays, AFileThatCannotBePlayedLeavesAGraphWhoseReadsFail) {
  // For a non-media file and a missing path, OpenFile fails but the graph stays, so AttachVideo
  // and Stop succeed while Play and the reads fail and leave their defaults.
  for (const std::string& path : {files_->notMedia, files_->folder + "/missing.wmv"}) {
    SCOPED_TRACE(path);
    CGraphPlayer player(*media_);
    ASSERT_TRUE(player.Create());
    EXPECT_FALSE(player.OpenFile(path));
    EXPECT_TRUE(player.AttachVideo(&owner_));
    EXPECT_FALSE(player.Play());
    double position = 0, duration = 1;
    EXPECT_FALSE(player.GetPosition(position));
    EXPECT_FALSE(player.GetDuration(duration));
    EXPECT_EQ(position, 0);
    EXPECT_EQ(duration, 1);
    EXPECT_TRUE(player.Stop());
  }
}

TEST_P(GraphPlayerPlays, OpenFileFindsTheFileWhateverTheLetterCase) {
  std::string shouted = files_->toneWav;
  // Upper-cases the last eight characters of the path; Play must still succeed on the resulting
  // name.
  shouted.replace(shouted.size() - 8, 8, "TONE.WAV");
  auto player = Start(shouted);
  EXPECT_TRUE(player->IsPlaying());
}

TEST_P(GraphPlayerPlays, GraphEventsArePostedToTheEventWindow) {
  struct Window : QObject {
    bool event(QEvent* e) override {
      if (e->type() == CGraphPlayer::kGraphNotify) ++notices;
      return QObject::event(e);
    }
    int notices = 0;
  } window;
  CGraphPlayer player(*media_);
  ASSERT_TRUE(player.Create());
  ASSERT_TRUE(player.OpenFile(files_->toneWav));
  ASSERT_TRUE(player.SetEventWindow(&window));
  ASSERT_TRUE(player.Play());
  EXPECT_TRUE(test::PumpUntil([&] { return window.notices > 0; }, 3000));
  player.Stop();
  player.SetEventWindow(nullptr);
}

// Runs each GraphPlayerPlays test once per backend, named by MediaBackendName.
INSTANTIATE_TEST_SUITE_P(Backends, GraphPlayerPlays,
                         ::testing::Values(MediaBackend::kGstreamer, MediaBackend::kVirtual),
                         [](const auto& info) {
                           return std::string(MediaBackendName(info.param));
                         });

TEST(MediaSoundOut, WhatEveryGraphPlaysIsAppendedToTheSoundFileInRealTime) {
  if (!GstreamerPlaybackAvailable()) GTEST_SKIP() << "GStreamer's playbin is not installed";
  QApplication& app = test::QtTestApp();
  (void)app;
  std::string why;
  const auto files = test::MakeMediaFiles(1.0, &why);
  if (!files) GTEST_SKIP() << why;
  test::TempDir dir("media out");
  const std::string out = dir.File("heard.wav");
  {
    // Every graph from this system feeds the same MediaSoundFile; the enclosing scope ends the
    // system before the file is read back.
    VirtualMediaSystem media(std::make_shared<MediaSoundFile>(out));
    for (const std::string& path : {files->toneMp3, files->clipWmv}) {
      CGraphPlayer player(media);
      ASSERT_TRUE(player.Create());
      ASSERT_TRUE(player.OpenFile(path));
      ASSERT_TRUE(player.Play());
      double duration = 1, position = 0;
      player.GetDuration(duration);
      ASSERT_TRUE(test::PumpUntil(
          [&] { return player.GetPosition(position) && position >= duration; }, 5000));
      player.Stop();
    }
  }
  WavReader reader;
  ASSERT_TRUE(reader.Open(out)) << reader.Error();
  EXPECT_EQ(reader.Info().format, MediaSoundFile::kFormat);
  // Two files of about a second each should give about 2 s of data.
  const double seconds =
      static_cast<double>(reader.Info().dataSize) / MediaSoundFile::kFormat.BytesPerSecond();
  EXPECT_NEAR(seconds, 2.0, 0.15);
  // The tone is there: 880 zero crossings a second in the left channel, counted over half a
  // second past the MP3's leading silence.
  std::vector<int16_t> samples(44100 * 2);
  // Read takes a byte count, two bytes per sample.
  reader.Read(samples.data(), samples.size() * 2);
  int crossings = 0;
  // Frames 8820 to 30870 at 44.1 kHz span 0.2 s to 0.7 s. Stepping by 2 reads only the left
  // channel, and 440 crossings in that half second is 880 a second.
  for (size_t i = 8820 * 2; i < 30870 * 2; i += 2)
    crossings += (samples[i - 2] < 0) != (samples[i] < 0);
  EXPECT_NEAR(crossings, 440, 4);
}

}  // namespace
}  // namespace mervo
