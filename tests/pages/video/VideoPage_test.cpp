// The video recording page on the virtual camera, sound card and mixer, drawn off screen and
// driven by control number with scripted prompts, beside a stand-in playlist.
#include "pages/video/CToolVedioRecord.h"

#include "core/ClientSettings.h"
#include "core/Paths.h"
#include "core/ProgramDir.h"
#include "mixer/EnumRecordLines.h"
#include "net/session/ClientSession.h"
#include "pages/PageContext.h"
#include "pages/PlaylistPage.h"
#include "pages/SessionNoticeRelay.h"
#include "platform/DeviceSystems.h"
#include "platform/camera/CLiveVideoCapture.h"
#include "platform/camera/CameraPipeline.h"
#include "skin/SkinLoader.h"
#include "support/EngineTestSupport.h"
#include "support/EventLoop.h"
#include "support/PageTestBed.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"
#include "support/VideoProbe.h"
#include "ui/ControlId.h"
#include "views/CVideoView.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>

#include <cstdlib>
#include <filesystem>

namespace mervo {
namespace {

// Keeps play and stop calls in order, and every path added to the list, so tests can check both
// order and repeats.
class CountingPlaylist final : public PlaylistPage {
 public:
  void OnPlay() override { events.push_back("play"); }
  void OnStop() override { events.push_back("stop"); }
  void AddListItem(const std::string& path) override { added.push_back(path); }
  std::vector<std::string> events;
  std::vector<std::string> added;
};

using Id = CToolVedioRecord::ControlId;

class VideoPageTest : public ::testing::Test {
 protected:
  // Both virtual devices are chosen for the whole suite before any page opens them.
  static void SetUpTestSuite() {
    ::setenv("MERVO_VIDEO", "virtual", 1);
    ::setenv("MERVO_AUDIO", "virtual", 1);
  }

  // Skips when the capture elements or ffmpeg tools are absent. Otherwise it empties the video
  // directory, so the probe reads only this test's recording.
  void SetUp() override {
    if (!GstreamerCaptureAvailable()) GTEST_SKIP() << "GStreamer lacks the WMV elements";
    if (!test::HaveFfmpeg()) GTEST_SKIP() << "ffprobe and ffmpeg are needed to read the files";
    test::EnsureWidgetsApplication();
    std::filesystem::remove_all(ProgramPath("video"));
    std::filesystem::create_directories(ProgramDirectory() + "/video");
    page_ = std::make_unique<CToolVedioRecord>(nullptr, bed_.context, &playlist_);
    page_->resize(700, 500);
    page_->show();
  }
  void TearDown() override { page_.reset(); }

  void Click(int id) {
    auto* button = qobject_cast<QAbstractButton*>(FindControl(page_.get(), id));
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isEnabled()) << id;
    button->click();
  }
  // Record, stop, preview, save, settings, as enabled now.
  std::array<bool, 5> Buttons() const {
    std::array<bool, 5> on{};
    const int ids[] = {Id::kRecordId, Id::kStopId, Id::kPreviewId, Id::kSaveId, Id::kSettingsId};
    for (size_t i = 0; i < 5; ++i) on[i] = FindControl(page_.get(), ids[i])->isEnabled();
    return on;
  }
  // PumpFor keeps events flowing during recording so frames reach the file before Stop is clicked.
  void RecordFor(int ms) {
    Click(Id::kRecordId);
    ASSERT_TRUE(page_->IsWorking());
    test::PumpFor(ms);
    Click(Id::kStopId);
  }

  test::PageTestBed bed_;
  CountingPlaylist playlist_;
  std::unique_ptr<CToolVedioRecord> page_;
  // The directory name holds a space and non-ASCII characters, so saving must cope with such
  // paths.
  test::TempDir saved_{"saved 视频"};
};

TEST_F(VideoPageTest, OpensOnTheFirstCameraAndTheMixLine) {
  auto* cameras = qobject_cast<QComboBox*>(FindControl(page_.get(), Id::kDevicesId));
  EXPECT_EQ(cameras->currentText(), "Virtual Camera 1");
  // Record, preview, save and settings start enabled; Stop stays off until something runs.
  EXPECT_EQ(Buttons(), (std::array<bool, 5>{true, false, true, true, true}));
  ASSERT_FALSE(page_->LineNames().empty());
  auto* lines = qobject_cast<QComboBox*>(FindControl(page_.get(), Id::kLinesId));
  // The line box starts on whatever DefaultRecordLine picks from the page's own line names.
  EXPECT_EQ(lines->currentIndex(), DefaultRecordLine(page_->LineNames()));
  EXPECT_TRUE(bed_.prompts.Messages().empty());
}

TEST_F(VideoPageTest, RecordStartsTheLinkedVideoFirstAndStopEndsBoth) {
  // Preview turns Stop on as well.
  Click(Id::kPreviewId);
  EXPECT_EQ(Buttons(), (std::array<bool, 5>{true, true, true, true, true}));
  // Record plays the linked playlist and switches the capture from preview to recording, leaving
  // only Stop enabled.
  Click(Id::kRecordId);
  EXPECT_EQ(playlist_.events, std::vector<std::string>{"play"});
  EXPECT_EQ(page_->Capture()->recording(), 1);
  EXPECT_EQ(page_->Capture()->previewing(), 0);
  EXPECT_EQ(Buttons(), (std::array<bool, 5>{false, true, false, false, false}));
  // More than ten presented frames show that the view is fed during recording.
  ASSERT_TRUE(test::PumpUntil([&] { return page_->View()->FramesPresented() > 10; }));
  Click(Id::kStopId);
  EXPECT_EQ(playlist_.events, (std::vector<std::string>{"play", "stop"}));
  EXPECT_FALSE(page_->IsWorking());
  EXPECT_EQ(Buttons(), (std::array<bool, 5>{true, false, true, true, true}));

  // The decoded frame count must equal the count the capture reports written, so no frame was lost
  // or added.
  const auto probe = test::ProbeVideo(ProgramPath("\\video\\Record.WMV"));
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->videoCodec, "wmv2");
  EXPECT_EQ(probe->audioCodec, "wmav2");
  EXPECT_EQ(uint64_t(probe->decodedFrames), page_->Capture()->LastRecordingFrames());
}

TEST_F(VideoPageTest, UnlinkedRecordLeavesThePlaylistAlone) {
  // Clicking the link box clears it, so Record and Stop send nothing to the playlist.
  Click(Id::kLinkId);
  RecordFor(300);
  EXPECT_TRUE(playlist_.events.empty());
}

TEST_F(VideoPageTest, SaveCopiesTheRecordingAndAddsItEachTime) {
  // Save before any recording only raises the no-recording message.
  Click(Id::kSaveId);
  EXPECT_EQ(bed_.prompts.Messages(), std::vector<std::string>{"没有录音文件，请先录音"});

  RecordFor(500);
  const std::string copy = saved_.File("take.WMV");
  bed_.prompts.AnswerText(copy);
  Click(Id::kSaveId);
  EXPECT_EQ(bed_.prompts.Asked().back().text, "音乐(*.WMV)|*.WMV|");
  // The dialog opens in the program directory, and the saved copy equals Record.WMV byte for byte.
  EXPECT_EQ(bed_.prompts.Asked().back().detail, ProgramDirectory());
  EXPECT_EQ(test::ReadFile(copy), test::ReadFile(ProgramPath("\\video\\Record.WMV")));

  // Onto the existing file: No keeps it and adds nothing; Yes replaces it and adds it again.
  test::WriteFile(copy, "older");
  bed_.prompts.AnswerText(copy);
  bed_.prompts.AnswerYesNo(false);
  // On No the old file stays and nothing is added; on Yes the copy replaces it and is added again,
  // so the playlist holds the path twice.
  Click(Id::kSaveId);
  EXPECT_EQ(test::ReadFile(copy), "older");
  bed_.prompts.AnswerText(copy);
  bed_.prompts.AnswerYesNo(true);
  Click(Id::kSaveId);
  EXPECT_EQ(bed_.prompts.Asked().back().text, "文件存在是否要替换文件");
  EXPECT_EQ(test::ReadFile(copy), test::ReadFile(ProgramPath("\\video\\Record.WMV")));
  EXPECT_EQ(playlist_.added, (std::vector<std::string>{copy, copy}));

  // Cancel copies nothing.
  bed_.prompts.AnswerText(std::nullopt);
  Click(Id::kSaveId);
  EXPECT_EQ(playlist_.added.size(), 2u);
}

// The virtual camera fails a second into each recording.
struct FaultCase {
  // name labels the generated test, fault goes into MERVO_VIDEO_FAULT, and message is the one
  // prompt expected.
  const char* name;
  const char* fault;
  const char* message;
};

// Makes gtest print the fault text for a failing case instead of raw bytes.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.fault; }

class VideoPageFaultTest : public VideoPageTest, public ::testing::WithParamInterface<FaultCase> {
 protected:
  // The fault must be in the environment before the base SetUp builds the page and its camera.
  // TearDown removes it only after the page is gone, so later suites start without it.
  void SetUp() override {
    ::setenv("MERVO_VIDEO_FAULT", GetParam().fault, 1);
    VideoPageTest::SetUp();
  }
  void TearDown() override {
    VideoPageTest::TearDown();
    ::unsetenv("MERVO_VIDEO_FAULT");
  }
};

TEST_P(VideoPageFaultTest, FailedRecordingIsToldOnceAndEndsAsAStop) {
  // Recording starts normally and the playlist plays; the fault then ends the recording by itself.
  Click(Id::kRecordId);
  EXPECT_EQ(playlist_.events, std::vector<std::string>{"play"});
  ASSERT_TRUE(test::PumpUntil([&] { return !page_->IsWorking(); }));
  EXPECT_EQ(bed_.prompts.Messages(), std::vector<std::string>{GetParam().message});
  EXPECT_EQ(page_->Capture()->recording(), 0);
  EXPECT_EQ(Buttons(), (std::array<bool, 5>{true, false, true, true, true}));
  EXPECT_EQ(playlist_.events, (std::vector<std::string>{"play", "stop"}));
  // A further 200 ms must not bring a second message.
  test::PumpFor(200);
  EXPECT_EQ(bed_.prompts.Messages().size(), 1u);

  // The frames written before the fault still form a playable file whose frame count matches the
  // capture's count, which must be above zero.
  const auto probe = test::ProbeVideo(ProgramPath("\\video\\Record.WMV"));
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->videoCodec, "wmv2");
  EXPECT_GT(page_->Capture()->LastRecordingFrames(), 0u);
  EXPECT_EQ(uint64_t(probe->decodedFrames), page_->Capture()->LastRecordingFrames());
}

// The final lambda names each instance after the case's name field.
INSTANTIATE_TEST_SUITE_P(
    Faults, VideoPageFaultTest,
    ::testing::Values(
        FaultCase{"DeviceLost", "lost:1000",
                  "Stopping Capture (Device Lost). Select New Capture Device"},
        FaultCase{"Error", "error:1000", "ERROR during capture, error code=80004005"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mervo
