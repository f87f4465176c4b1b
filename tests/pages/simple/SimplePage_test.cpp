// The simple recording page on the virtual sound card and mixer, driven by control number with
// scripted prompts: a take recorded over a stand-in accompaniment, checked as WAV and MP3,
// played back and saved; the messages of misuse; the volume rules against the mixer's values.
#include "pages/simple/CToolRecord.h"

#include "Mp3Checks.h"
#include "audio/engine/CAutoRecord.h"
#include "core/ClientSettings.h"
#include "core/Paths.h"
#include "core/ProgramDir.h"
#include "core/Settings.h"
#include "mixer/CMixerVolume.h"
#include "mixer/EnumRecordLines.h"
#include "net/session/ClientSession.h"
#include "pages/PageContext.h"
#include "pages/SessionNoticeRelay.h"
#include "pages/PlaylistPage.h"
#include "platform/DeviceSystems.h"
#include "platform/mixer/MixerTypes.h"
#include "skin/SkinLoader.h"
#include "support/EngineTestSupport.h"
#include "support/PageTestBed.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"
#include "ui/ControlId.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QSlider>

#include <cstdlib>
#include <filesystem>

namespace mervo {
namespace {

using State = CAutoRecord::State;
using test::PumpUntil;

// Distinct frequencies on the two channels let the SNR checks tell left from right. At 44100 Hz,
// 441 Hz repeats every 100 samples, and 1323 Hz is three times that.
constexpr double kLeftHz = 441;
constexpr double kRightHz = 1323;

// The accompaniment as the page sees it: counts what it is asked.
class CountingPlaylist final : public PlaylistPage {
 public:
  // Counts of play and stop calls, checked against the link box and the Record and Stop buttons.
  int plays = 0;
  int stops = 0;
  void OnPlay() override { ++plays; }
  void OnStop() override { ++stops; }
  void AddListItem(const std::string&) override {}
};

class SimplePageTest : public ::testing::Test {
 protected:
  // Runs once for the suite. It writes a stereo tone WAV and points the virtual audio device at it
  // through environment variables, which must be set before any page opens its device.
  // MERVO_AUDIO_OUT is cleared so no earlier value is inherited.
  static void SetUpTestSuite() {
    // A tone of a different frequency on each channel, captured in a loop without pacing.
    static test::TempDir input;
    // Two channels of 44100 frames, one second. The samples are int16, so the byte size passed to
    // WriteWav is twice the vector's length.
    const std::vector<int16_t> tone = test::Tone(2, 44100, {kLeftHz, kRightHz});
    test::WriteWav(input.File("in.wav"), PcmFormat{2, 44100, 16},
                   std::string(reinterpret_cast<const char*>(tone.data()), tone.size() * 2));
    ::setenv("MERVO_AUDIO", "virtual", 1);
    ::setenv("MERVO_AUDIO_IN", input.File("in.wav").c_str(), 1);
    ::setenv("MERVO_AUDIO_FAST", "1", 1);
    ::unsetenv("MERVO_AUDIO_OUT");
  }

  // Each test starts with an empty audio directory so files from a previous test cannot satisfy
  // its checks. The page gets the counting playlist as its accompaniment.
  void SetUp() override {
    test::EnsureWidgetsApplication();
    std::filesystem::remove_all(ProgramPath("audio"));
    std::filesystem::create_directories(ProgramDirectory() + "/audio");
    page_ = std::make_unique<CToolRecord>(nullptr, bed_.context, &accompaniment_);
    page_->resize(600, 400);
    page_->show();
  }
  void TearDown() override { page_.reset(); }

  QWidget* Control(int id) const { return FindControl(page_.get(), id); }
  template <typename T>
  T* Control(int id) const {
    return qobject_cast<T*>(Control(id));
  }
  // Asserts the button exists and is enabled before clicking, since Qt ignores click() on a
  // disabled button and the test would otherwise pass silently.
  void Click(int id) {
    auto* button = Control<QAbstractButton>(id);
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isEnabled()) << id;
    button->click();
  }
  bool Enabled(int id) const { return Control(id)->isEnabled(); }
  // Record, Play, Pause, Stop, Save, as enabled now.
  std::array<bool, 5> Buttons() const {
    return {Enabled(CToolRecord::kRecordId), Enabled(CToolRecord::kPlayId),
            Enabled(CToolRecord::kPauseId), Enabled(CToolRecord::kStopId),
            Enabled(CToolRecord::kSaveId)};
  }
  // Qt emits activated only for user choices, not for setCurrentIndex, so the signal is emitted by
  // hand to reach the page's handler.
  void ChooseChannels(int index) {
    auto* box = Control<QComboBox>(CToolRecord::kChannelsId);
    box->setCurrentIndex(index);
    emit box->activated(index);
  }
  // Records until the WAV file of `slot` holds at least `bytes` sound bytes, then stops and
  // waits until the device has closed.
  void RecordTake(uint32_t bytes, int slot = 0) {
    Click(CToolRecord::kRecordId);
    ASSERT_EQ(page_->Engine().GetState(), State::kRecording);
    ASSERT_TRUE(PumpUntil([&] { return page_->Engine().WavBytes(slot) >= bytes; }));
    Click(CToolRecord::kStopId);
    ASSERT_TRUE(PumpUntil([&] { return page_->Engine().GetState() == State::kReady; }));
  }
  // The speakers' wave-output volume, left and right, as the mixer holds it.
  std::pair<int64_t, int64_t> PlayVolume() {
    CMixerVolume volume(bed_.devices.Mixers(), bed_.prompts);
    EXPECT_TRUE(volume.Open(nullptr, kMixerDstSpeakers, kMixerSrcWaveOut, kMixerControlVolume));
    int64_t left = -1;
    int64_t right = -1;
    volume.GetValues(&left, &right);
    return {left, right};
  }

  // Setting the MP3 encoder library makes recording produce MP3 files beside the WAV.
  test::PageTestBed bed_{[] {
    ClientSettings settings;
    settings.mp3EncoderLibrary = kDefaultMp3EncoderLibrary;
    return settings;
  }()};
  CountingPlaylist accompaniment_;
  std::unique_ptr<CToolRecord> page_;
  // Empty directory for saved copies; SaveWithNoTakeAndCancelledSaveCopyNothing checks it stays
  // empty.
  test::TempDir saved_;
};

TEST_F(SimplePageTest, StartsOnTheMixLineWithStereoTheLinkAndOnlyRecordStopAndSave) {
  auto* devices = Control<QComboBox>(CToolRecord::kDeviceId);
  ASSERT_GE(devices->count(), 1);
  EXPECT_EQ(devices->currentIndex(), 0);
  auto* lines = Control<QComboBox>(CToolRecord::kLineId);
  ASSERT_EQ(static_cast<size_t>(lines->count()), page_->LineNames().size());
  ASSERT_FALSE(page_->LineNames().empty());
  EXPECT_TRUE(IsMixLineName(lines->currentText().toStdString())) << lines->currentText().toStdString();

  auto* record = Control<QSlider>(CToolRecord::kRecordVolumeId);
  EXPECT_GT(record->maximum(), 0);
  // Ticks fall at one fifteenth of the range; a maximum of 150 would put one every 10.
  EXPECT_EQ(record->tickInterval(), record->maximum() / 15);
  auto* play = Control<QSlider>(CToolRecord::kPlayVolumeId);
  // The playback slider starts at the mixer's left value.
  EXPECT_EQ(play->value(), PlayVolume().first);
  EXPECT_EQ(play->tickInterval(), play->maximum() / 15);

  auto* channels = Control<QComboBox>(CToolRecord::kChannelsId);
  ASSERT_EQ(channels->count(), 3);
  EXPECT_EQ(channels->currentText(), "立体声");
  EXPECT_EQ(channels->itemText(2), "左右分离");
  for (const int id : {CToolRecord::kLeftId, CToolRecord::kRightId, CToolRecord::kLinkId})
    EXPECT_TRUE(Control<QCheckBox>(id)->isChecked()) << id;
  // In the order Record, Play, Pause, Stop, Save: with no take, Play and Pause are off while Stop
  // and Save stay enabled.
  EXPECT_EQ(Buttons(), (std::array{true, false, false, true, true}));
  EXPECT_TRUE(bed_.prompts.Messages().empty());
  EXPECT_FALSE(page_->IsWorking());
}

TEST_F(SimplePageTest, RecordsAStereoTakeOverTheAccompanimentPlaysItBackAndSavesTheMp3) {
  Click(CToolRecord::kRecordId);
  // The link box is ticked by default, so Record starts the accompaniment once.
  EXPECT_EQ(accompaniment_.plays, 1);
  EXPECT_TRUE(page_->IsWorking());
  EXPECT_EQ(Buttons(), (std::array{false, false, false, true, true}));
  // Play and Record again during the take: a message, and nothing else.
  page_->OnPlay();
  EXPECT_EQ(bed_.prompts.Messages(), std::vector<std::string>{"正在录音,先停止"});
  page_->OnRecord();
  EXPECT_EQ(accompaniment_.plays, 1);
  // 2 × 44100 × 4 = 352800 bytes, two seconds of 16-bit stereo at four bytes a frame.
  ASSERT_TRUE(PumpUntil([&] { return page_->Engine().WavBytes(0) >= 2 * 44100 * 4; }));
  Click(CToolRecord::kStopId);
  EXPECT_EQ(accompaniment_.stops, 1);
  // Right after Stop all five buttons are enabled, before the engine reaches kReady.
  EXPECT_EQ(Buttons(), (std::array{true, true, true, true, true}));
  ASSERT_TRUE(PumpUntil([&] { return page_->Engine().GetState() == State::kReady; }));

  const std::string wav = ProgramPath("audio\\record.wav");
  const std::string mp3 = ProgramPath("audio\\record.mp3");
  // soxi reads the WAV header, which must say two channels at 44100 Hz.
  EXPECT_EQ(test::Run("soxi -c '" + wav + "'"), "2\n");
  EXPECT_EQ(test::Run("soxi -r '" + wav + "'"), "44100\n");
  const std::map<std::string, std::string> probe = test::Probe(mp3);
  EXPECT_EQ(probe.at("codec_name"), "mp3");
  EXPECT_EQ(probe.at("channels"), "2");
  EXPECT_EQ(probe.at("sample_rate"), "44100");
  // The MP3 carries the captured tones, one a channel.
  const std::vector<int16_t> decoded = test::Decode(mp3, 2);
  const std::vector<int16_t> source = test::Tone(2, decoded.size() / 2, {kLeftHz, kRightHz});
  EXPECT_GT(test::SnrDb(source, decoded, 2, 0), 20);
  EXPECT_GT(test::SnrDb(source, decoded, 2, 1), 20);

  // Playback disables Record until it ends by itself at kReady.
  Click(CToolRecord::kPlayId);
  EXPECT_EQ(page_->Engine().GetState(), State::kPlaying);
  EXPECT_FALSE(Enabled(CToolRecord::kRecordId));
  ASSERT_TRUE(PumpUntil([&] { return page_->Engine().GetState() == State::kReady; }));
  EXPECT_TRUE(Enabled(CToolRecord::kRecordId));

  // Save: the dialog proposes "record.mp3" with the page's filter; the copy is the take.
  const std::string target = saved_.File("take.mp3");
  bed_.prompts.AnswerText(target);
  Click(CToolRecord::kSaveId);
  ASSERT_EQ(bed_.prompts.Asked().back().kind, test::ScriptedPrompts::Kind::kSaveFile);
  // The filter and the proposed name record.mp3 are what the save dialog was given.
  EXPECT_EQ(bed_.prompts.Asked().back().text, "音乐(*.MP3)|*.MP3|");
  EXPECT_TRUE(bed_.prompts.Asked().back().detail.ends_with("/record.mp3"))
      << bed_.prompts.Asked().back().detail;
  EXPECT_EQ(test::ReadFile(target), test::ReadFile(mp3));

  // Onto an existing file: No keeps it, Yes replaces it.
  test::WriteFile(target, "older");
  bed_.prompts.AnswerText(target);
  bed_.prompts.AnswerYesNo(false);
  Click(CToolRecord::kSaveId);
  // The replace question follows the chosen name; on No the old contents remain.
  EXPECT_EQ(bed_.prompts.Asked().back().text, "文件存在是否要替换文件");
  EXPECT_EQ(test::ReadFile(target), "older");
  bed_.prompts.AnswerText(target);
  bed_.prompts.AnswerYesNo(true);
  Click(CToolRecord::kSaveId);
  EXPECT_EQ(test::ReadFile(target), test::ReadFile(mp3));
  // Still only the message from the early OnPlay; saving raised none.
  EXPECT_EQ(bed_.prompts.Messages(), std::vector<std::string>{"正在录音,先停止"});
}

TEST_F(SimplePageTest, SaveWithNoTakeAndCancelledSaveCopyNothing) {
  // With no take yet, Save only raises the no-recording message.
  Click(CToolRecord::kSaveId);
  EXPECT_EQ(bed_.prompts.Messages(), std::vector<std::string>{"没有录音文件，请先录音"});
  // One second of stereo, 44100 × 4 = 176400 bytes.
  RecordTake(44100 * 4);
  Click(CToolRecord::kSaveId);  // nothing queued: the dialog is cancelled
  EXPECT_TRUE(std::filesystem::is_empty(saved_.Path()));
  // The count stays at one, so a cancelled dialog adds no message.
  EXPECT_EQ(bed_.prompts.Messages().size(), 1u);
}

TEST_F(SimplePageTest, TheLinkBoxClearedLeavesTheAccompanimentAlone) {
  // With the link box cleared, Record and Stop leave the accompaniment untouched.
  Control<QCheckBox>(CToolRecord::kLinkId)->click();
  EXPECT_FALSE(page_->Linked());
  RecordTake(44100 * 4);
  EXPECT_EQ(accompaniment_.plays, 0);
  EXPECT_EQ(accompaniment_.stops, 0);
}

TEST_F(SimplePageTest, SplitChannelsWriteTheTickedSidesAsMonoFiles) {
  ChooseChannels(CToolRecord::kSplit);
  auto* left = Control<QCheckBox>(CToolRecord::kLeftId);
  auto* right = Control<QCheckBox>(CToolRecord::kRightId);
  // With both boxes cleared in split mode, Record and Play each refuse with a message; the engine
  // stays kReady and the accompaniment is not started.
  left->click();
  right->click();
  Click(CToolRecord::kRecordId);
  page_->OnPlay();
  EXPECT_EQ(bed_.prompts.Messages(),
            (std::vector<std::string>{"独立声道录音未选择，请先选择！", "独立录音未选择"}));
  EXPECT_EQ(page_->Engine().GetState(), State::kReady);
  EXPECT_EQ(accompaniment_.plays, 0);

  // Only the right box is ticked. One second of 16-bit mono is 88200 bytes, waited for in slot 1,
  // while slot 0 stays at zero bytes.
  right->click();
  RecordTake(44100 * 2, 1);
  EXPECT_EQ(page_->Engine().WavBytes(0), 0u);
  const std::string rightWav = ProgramPath("audio\\record_right.wav");
  EXPECT_FALSE(PathExists(ProgramPath("audio\\record_Left.wav")));
  // The right side is written as its own mono WAV and MP3.
  EXPECT_EQ(test::Run("soxi -c '" + rightWav + "'"), "1\n");
  EXPECT_EQ(test::Probe(ProgramPath("audio\\record_right.mp3")).at("channels"), "1");
  Click(CToolRecord::kPlayId);  // the right file, since only its box is ticked
  EXPECT_EQ(page_->Engine().GetState(), State::kPlaying);
}

TEST_F(SimplePageTest, PlaybackVolumeFollowsTheChannelBoxes) {
  auto* slider = Control<QSlider>(CToolRecord::kPlayVolumeId);
  auto* left = Control<QCheckBox>(CToolRecord::kLeftId);
  auto* right = Control<QCheckBox>(CToolRecord::kRightId);
  struct Case {
    bool left, right;
    int position;
    std::pair<int64_t, int64_t> volume;
    bool leftAfter, rightAfter;
  };
  // Half the range serves both as slider position and as the expected mixer value, so slider and
  // mixer share one scale.
  const int p = slider->maximum() / 2;
  const Case cases[] = {
      {true, false, p, {p, 0}, true, false},
      {false, true, p, {0, p}, false, true},
      {true, true, p, {p, p}, true, true},
      {false, false, 0, {0, 0}, false, false},  // released at 0: the boxes stay cleared
      {false, false, p, {p, p}, true, true},    // otherwise both boxes become ticked
  };
  // Each case sets the boxes and slider, then emits sliderReleased, the signal on which the page
  // applies the volume. It then compares the mixer's left and right values and the boxes
  // afterwards.
  for (const Case& c : cases) {
    left->setChecked(c.left);
    right->setChecked(c.right);
    slider->setValue(c.position);
    emit slider->sliderReleased();
    EXPECT_EQ(PlayVolume(), c.volume) << c.left << c.right << c.position;
    EXPECT_EQ(left->isChecked(), c.leftAfter);
    EXPECT_EQ(right->isChecked(), c.rightAfter);
  }
  // A box clicked: the ticked side alone, or both when both or neither are ticked.
  slider->setValue(p);
  left->click();  // right only
  EXPECT_EQ(PlayVolume(), (std::pair<int64_t, int64_t>{0, p}));
  right->click();  // neither
  EXPECT_EQ(PlayVolume(), (std::pair<int64_t, int64_t>{p, p}));
}

TEST_F(SimplePageTest, LeavingTheWorkStopsTheTakeAndTheAccompaniment) {
  Click(CToolRecord::kRecordId);
  // StopWork, called through the WorkingPage interface, stops the accompaniment at once and the
  // engine shortly after.
  WorkingPage& work = *page_;
  ASSERT_TRUE(work.IsWorking());
  work.StopWork();
  EXPECT_EQ(accompaniment_.stops, 1);
  ASSERT_TRUE(PumpUntil([&] { return page_->Engine().GetState() == State::kReady; }));
  EXPECT_FALSE(work.IsWorking());
  EXPECT_TRUE(Enabled(CToolRecord::kRecordId));
  // soxi -s prints the sample count, so a non-empty answer shows the cut-short take was left as a
  // readable WAV.
  EXPECT_GT(test::Run("soxi -s '" + ProgramPath("audio\\record.wav") + "'").size(), 0u);
}

}  // namespace
}  // namespace mervo
