// The professional recording page on the virtual sound card and mixer, driven by control
// number with scripted prompts: a take recorded, paused, overdubbed through an effect from an
// earlier point and continued, played, saved as MP3 while the window keeps running; the failed
// start that leaves buttons to use; the video page linked or not; leaving the work.
#include "pages/professional/CToolPraRecord.h"

#include "Mp3Checks.h"
#include "audio/engine/CPraRecord.h"
#include "core/ClientSettings.h"
#include "core/Paths.h"
#include "core/ProgramDir.h"
#include "core/Settings.h"
#include "net/session/ClientSession.h"
#include "pages/PageContext.h"
#include "pages/PlaylistPage.h"
#include "pages/SessionNoticeRelay.h"
#include "pages/professional/CPraEffectPanel.h"
#include "pages/professional/CToolPraEcho.h"
#include "pages/professional/TakeSaver.h"
#include "platform/DeviceSystems.h"
#include "skin/CProSliderCtrl.h"
#include "skin/SkinLoader.h"
#include "support/EngineTestSupport.h"
#include "support/PageTestBed.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"
#include "ui/CToolWaiting.h"
#include "ui/ControlId.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace mervo {
namespace {

using State = CPraRecord::State;
using test::PumpUntil;
using Page = CToolPraRecord;

constexpr uint32_t kUnit = 88200;  // one second of mono sound: a position unit
constexpr uint32_t kDataStart = 46;
constexpr int16_t kPeak = 16383;   // the tone's amplitude: half of full scale

class CountingPlaylist final : public PlaylistPage {
 public:
  int plays = 0;
  int stops = 0;
  void OnPlay() override { ++plays; }
  void OnStop() override { ++stops; }
  void AddListItem(const std::string&) override {}
};

std::string TakeData() {
  const std::string bytes = test::ReadFile(ProgramPath("audio\\PraRecord.wav"));
  return bytes.size() > kDataStart ? bytes.substr(kDataStart) : "";
}

int Peak(const std::string& bytes, size_t from, size_t count) {
  int peak = 0;
  for (size_t i = from; i + 1 < from + count && i + 1 < bytes.size(); i += 2)
    peak = std::max(peak, std::abs(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                                        static_cast<uint8_t>(bytes[i + 1]) << 8)));
  return peak;
}

class ProfessionalPageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    input_ = new test::TempDir;
    WriteInput();
    ::setenv("MERVO_AUDIO", "virtual", 1);
    ::setenv("MERVO_AUDIO_IN", input_->File("in.wav").c_str(), 1);
    ::setenv("MERVO_AUDIO_FAST", "1", 1);
    ::unsetenv("MERVO_AUDIO_OUT");
  }
  // A second of a mono tone, captured in a loop without pacing.
  static std::string Input() {
    const std::vector<int16_t> tone = test::Tone(1, 44100, {441});
    return std::string(reinterpret_cast<const char*>(tone.data()), tone.size() * 2);
  }
  static void WriteInput() { test::WriteWav(input_->File("in.wav"), PcmFormat{1, 44100, 16}, Input()); }

  void SetUp() override {
    test::EnsureWidgetsApplication();
    std::filesystem::remove_all(ProgramPath("audio"));
    std::filesystem::create_directories(ProgramDirectory() + "/audio");
    page_ = std::make_unique<Page>(nullptr, bed_.context, &video_);
    page_->resize(620, 540);
    page_->show();
    ChooseChannels(0);  // mono: a position unit is one second
  }
  void TearDown() override { page_.reset(); }

  QWidget* Control(int id) const { return FindControl(page_.get(), id); }
  template <typename T>
  T* Control(int id) const {
    return qobject_cast<T*>(Control(id));
  }
  void Click(int id) {
    auto* button = Control<QAbstractButton>(id);
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isEnabled()) << id;
    button->click();
  }
  bool Enabled(int id) const { return Control(id)->isEnabled(); }
  // SkipStart, Play, Record, Pause, Stop, SkipEnd, Save as enabled now.
  std::array<bool, 7> Buttons() const {
    return {Enabled(Page::kSkipStartId), Enabled(Page::kPlayId), Enabled(Page::kRecordId),
            Enabled(Page::kPauseId),     Enabled(Page::kStopId), Enabled(Page::kSkipEndId),
            Enabled(Page::kSaveId)};
  }
  void ChooseChannels(int index) {
    auto* box = Control<QComboBox>(Page::kChannelsId);
    box->setCurrentIndex(index);
    emit box->activated(index);
  }
  void ReleasePosition(int units) {
    auto* slider = Control<CProSliderCtrl>(Page::kPositionId);
    slider->setValue(units);
    emit slider->sliderReleased();
  }
  uint32_t Written() const { return page_->Engine().WritePosition(); }
  void RecordUntil(uint32_t bytes) {
    ASSERT_TRUE(PumpUntil([&] { return Written() >= kDataStart + bytes; }));
  }
  // Stop, then wait until the device has closed and timer 203 has given the buttons back.
  void StopAndSettle() {
    Click(Page::kStopId);
    EXPECT_EQ(Buttons(), (std::array<bool, 7>{}));
    ASSERT_TRUE(PumpUntil([&] { return Enabled(Page::kRecordId); }, 5000));
  }

  static inline test::TempDir* input_ = nullptr;
  test::PageTestBed bed_{[] {
    ClientSettings settings;
    settings.mp3EncoderLibrary = kDefaultMp3EncoderLibrary;
    return settings;
  }()};
  CountingPlaylist video_;
  std::unique_ptr<Page> page_;
  test::TempDir saved_;
};

constexpr std::array<bool, 7> kOnlyRecord{false, false, true, false, false, false, false};
constexpr std::array<bool, 7> kPauseStop{false, false, false, true, true, false, false};
constexpr std::array<bool, 7> kStoppedTake{true, true, true, false, false, true, true};

TEST_F(ProfessionalPageTest, StartsWithOnlyRecordTheEqualizerPanelAndEveryEffectOff) {
  EXPECT_EQ(Buttons(), kOnlyRecord);
  for (const int id : {Page::kEchoOnId, Page::kPhaseShiftOnId, Page::kAmplifyOnId,
                       Page::kEqualizerOnId})
    EXPECT_FALSE(Control<QCheckBox>(id)->isChecked()) << id;
  for (const int id : {Page::kLeftId, Page::kRightId, Page::kLinkId})
    EXPECT_TRUE(Control<QCheckBox>(id)->isChecked()) << id;
  auto* channels = Control<QComboBox>(Page::kChannelsId);
  ASSERT_EQ(channels->count(), 2);  // the engine writes one file: no split entry
  EXPECT_EQ(channels->itemText(1), "立体声");
  EXPECT_EQ(page_->ShownPanel(), Page::kEqualizerPanel);
  EXPECT_TRUE(page_->EffectPanel(Page::kEqualizerPanel).isVisible());
  Click(Page::kEchoPanelId);
  EXPECT_TRUE(page_->EffectPanel(Page::kEchoPanel).isVisible());
  EXPECT_FALSE(page_->EffectPanel(Page::kEqualizerPanel).isVisible());
  EXPECT_TRUE(bed_.prompts.Messages().empty());
}

// Paced in real time, so a take stops close to where the test stops it: unpaced, the card
// captures many seconds between two turns of the event loop.
class PacedProfessionalPageTest : public ProfessionalPageTest {
 protected:
  void SetUp() override {
    ::unsetenv("MERVO_AUDIO_FAST");
    ProfessionalPageTest::SetUp();
  }
  void TearDown() override {
    ProfessionalPageTest::TearDown();
    ::setenv("MERVO_AUDIO_FAST", "1", 1);
  }
};

TEST_F(PacedProfessionalPageTest, RecordPauseMoveBackOverdubsThroughTheEffectThenStopRecordAppends) {
  Click(Page::kRecordId);
  EXPECT_EQ(page_->Engine().GetState(), State::kRecording);
  EXPECT_EQ(Buttons(), kPauseStop);
  EXPECT_EQ(video_.plays, 1);
  EXPECT_TRUE(page_->IsWorking());
  page_->OnPlay();  // during a take: nothing
  EXPECT_EQ(page_->Engine().GetState(), State::kRecording);
  RecordUntil(3 * kUnit);

  Click(Page::kPauseId);
  EXPECT_EQ(page_->Engine().GetState(), State::kRecordPaused);
  EXPECT_EQ(Buttons(), (std::array{false, false, true, false, true, false, false}));
  // What the card captured so far: the input in a loop (the file is read once it is closed).
  const std::string first = test::Looped(Input(), Written() - kDataStart);
  ASSERT_GE(first.size(), 3 * kUnit);

  // Back to second 1, the amplifier on (3 dB), and Record overwrites from there.
  ReleasePosition(1);
  EXPECT_EQ(Written(), kDataStart + kUnit);
  Control<QCheckBox>(Page::kAmplifyOnId)->click();
  Click(Page::kRecordId);
  EXPECT_EQ(Buttons(), kPauseStop);
  RecordUntil(2 * kUnit);
  StopAndSettle();
  EXPECT_EQ(video_.stops, 1);
  EXPECT_EQ(Buttons(), kStoppedTake);
  const uint32_t overdubEnd = Written() - kDataStart;
  ASSERT_LT(overdubEnd, first.size());
  const std::string take = TakeData();
  EXPECT_EQ(take.size(), first.size());
  EXPECT_TRUE(take.substr(0, kUnit) == first.substr(0, kUnit));
  EXPECT_GT(Peak(take, kUnit, overdubEnd - kUnit), kPeak * 1.3);
  EXPECT_TRUE(take.substr(overdubEnd) == first.substr(overdubEnd));

  // Record after the stop continues the same file at the write position: after the end once
  // SkipEnd has moved it there.
  Click(Page::kSkipEndId);
  EXPECT_EQ(Control<CProSliderCtrl>(Page::kPositionId)->value(),
            Control<CProSliderCtrl>(Page::kPositionId)->maximum());
  Click(Page::kRecordId);
  EXPECT_EQ(page_->Engine().GetState(), State::kRecording);
  RecordUntil(static_cast<uint32_t>(first.size()) + kUnit / 2);
  StopAndSettle();
  const std::string longer = TakeData();
  EXPECT_GT(longer.size(), first.size());
  EXPECT_TRUE(longer.substr(0, first.size()) == take);
  EXPECT_EQ(test::Run("soxi -s '" + ProgramPath("audio\\PraRecord.wav") + "'"),
            std::to_string(longer.size() / 2) + "\n");
  EXPECT_TRUE(bed_.prompts.Messages().empty());
}

TEST_F(ProfessionalPageTest, PlaysPausesAndResumesTheTakeAndRecordWaitsMeanwhile) {
  Click(Page::kRecordId);
  RecordUntil(3 * kUnit);
  StopAndSettle();
  Click(Page::kPlayId);
  EXPECT_EQ(page_->Engine().GetState(), State::kPlaying);
  EXPECT_EQ(Buttons(), kPauseStop);
  page_->OnRecord();  // while playing: nothing
  EXPECT_EQ(page_->Engine().GetState(), State::kPlaying);
  EXPECT_FALSE(page_->IsWorking());
  Click(Page::kPauseId);
  EXPECT_EQ(page_->Engine().GetState(), State::kPlayPaused);
  EXPECT_EQ(Buttons(), (std::array{false, true, false, false, true, false, false}));
  ReleasePosition(2);
  EXPECT_EQ(page_->Engine().PlayPosition(), 2 * kUnit);
  Click(Page::kPlayId);
  EXPECT_EQ(page_->Engine().GetState(), State::kPlaying);
  // Played to the end, the buttons come back for the stopped take.
  ASSERT_TRUE(PumpUntil([&] { return Buttons() == kStoppedTake; }, 8000));
  EXPECT_EQ(video_.plays, 1);  // playing leaves the video alone
  EXPECT_TRUE(bed_.prompts.Messages().empty());
}

TEST_F(ProfessionalPageTest, SaveConvertsOffTheWindowThreadAndClosesTheTake) {
  page_->OnSave();
  EXPECT_EQ(bed_.prompts.Messages(), std::vector<std::string>{"没有录音文件，请先录音"});

  Click(Page::kRecordId);
  RecordUntil(4 * kUnit);
  StopAndSettle();
  const std::string take = TakeData();

  // Onto an existing file answered No: nothing converted, the take stays open.
  const std::string target = saved_.File("take.mp3");
  test::WriteFile(target, "older");
  bed_.prompts.AnswerText(target);
  bed_.prompts.AnswerYesNo(false);
  Click(Page::kSaveId);
  EXPECT_EQ(bed_.prompts.Asked().back().text, "文件存在是否要替换文件");
  EXPECT_TRUE(
      bed_.prompts.Asked()[bed_.prompts.Asked().size() - 2].detail.ends_with("/PraRecord.mp3"));
  EXPECT_EQ(test::ReadFile(target), "older");
  EXPECT_TRUE(page_->Engine().HasOpenFile());
  EXPECT_FALSE(page_->Saving());

  // Yes: the please-wait window shows the progress while the window thread runs on.
  bed_.prompts.AnswerText(target);
  bed_.prompts.AnswerYesNo(true);
  std::vector<int> percents;
  std::vector<QString> texts;
  QObject::connect(&page_->Saver(), &TakeSaver::Progress, page_.get(), [&](int percent) {
    percents.push_back(percent);
    if (page_->Waiting()) texts.push_back(page_->Waiting()->findChild<QLabel*>()->text());
  });
  Click(Page::kSaveId);
  ASSERT_TRUE(page_->Saving());
  ASSERT_NE(page_->Waiting(), nullptr);
  EXPECT_TRUE(page_->Waiting()->isVisible());
  EXPECT_EQ(Buttons(), (std::array<bool, 7>{}));
  ASSERT_TRUE(PumpUntil([&] { return !page_->Saving(); }, 20000));
  ASSERT_FALSE(percents.empty());
  EXPECT_EQ(percents.back(), 100);
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  EXPECT_TRUE(texts.back().startsWith(Page::kSavingText)) << texts.back().toStdString();
  EXPECT_TRUE(texts.back().endsWith("100%")) << texts.back().toStdString();

  const std::map<std::string, std::string> probe = test::Probe(target);
  EXPECT_EQ(probe.at("codec_name"), "mp3");
  EXPECT_EQ(probe.at("channels"), "1");
  EXPECT_EQ(probe.at("sample_rate"), "44100");
  const std::vector<int16_t> decoded = test::Decode(target, 1);
  EXPECT_NEAR(static_cast<double>(decoded.size()), take.size() / 2.0, 2 * 1152);
  EXPECT_FALSE(page_->Engine().HasOpenFile());
  EXPECT_EQ(Buttons(), kOnlyRecord);

  // Afterwards Record starts a new take from the start of a new file.
  Click(Page::kRecordId);
  EXPECT_EQ(page_->Engine().GetState(), State::kRecording);
  RecordUntil(kUnit / 4);
  StopAndSettle();
  EXPECT_EQ(TakeData().size(), Written() - kDataStart);
  EXPECT_EQ(bed_.prompts.Messages().size(), 1u);
}

TEST_F(ProfessionalPageTest, AFailedStartLeavesRecordUsable) {
  std::filesystem::remove(input_->File("in.wav"));
  Click(Page::kRecordId);
  WriteInput();
  ASSERT_EQ(bed_.prompts.Messages().size(), 1u);
  EXPECT_TRUE(bed_.prompts.Messages()[0].starts_with("WAVEIN:")) << bed_.prompts.Messages()[0];
  EXPECT_EQ(page_->Engine().GetState(), State::kReady);
  EXPECT_EQ(Buttons(), kOnlyRecord);
  EXPECT_EQ(video_.plays, 0);
  Click(Page::kRecordId);
  EXPECT_EQ(page_->Engine().GetState(), State::kRecording);
}

TEST_F(ProfessionalPageTest, TheLinkBoxClearedLeavesTheVideoAlone) {
  Control<QCheckBox>(Page::kLinkId)->click();
  Click(Page::kRecordId);
  RecordUntil(kUnit / 4);
  StopAndSettle();
  EXPECT_EQ(video_.plays, 0);
  EXPECT_EQ(video_.stops, 0);
}

TEST_F(ProfessionalPageTest, LeavingTheWorkStopsTheTakeAndTheVideo) {
  Click(Page::kRecordId);
  RecordUntil(kUnit / 4);
  WorkingPage& work = *page_;
  ASSERT_TRUE(work.IsWorking());
  work.StopWork();
  EXPECT_FALSE(work.IsWorking());
  EXPECT_EQ(video_.stops, 1);
  ASSERT_TRUE(PumpUntil([&] { return Buttons() == kStoppedTake; }, 5000));
}

TEST_F(ProfessionalPageTest, ClosingThePageStopsTheTakeAndWaitsForTheDeviceToClose) {
  Click(Page::kRecordId);
  RecordUntil(kUnit / 4);
  page_->close();
  EXPECT_EQ(page_->Engine().GetState(), State::kStopped);
  EXPECT_FALSE(page_->Engine().Core().HasCaptureDevice());
  EXPECT_EQ(test::Run("soxi -s '" + ProgramPath("audio\\PraRecord.wav") + "'"),
            std::to_string((Written() - kDataStart) / 2) + "\n");
}

TEST_F(ProfessionalPageTest, PanelsReachTheChainAndUnchangedValuesAreIgnored) {
  CPraEffects& chain = page_->Engine().Effects();
  auto* decay = qobject_cast<CProSliderCtrl*>(
      FindControl(&page_->EffectPanel(Page::kEchoPanel), CToolPraEcho::kDecay.sliderId));
  decay->setValue(9);
  emit decay->sliderReleased();
  EXPECT_EQ(chain.DecaySetting(), static_cast<double>(0.9f));
  page_->SetBandGain(3, 6);
  page_->SetBandGain(9, 6);  // no ninth band
  EXPECT_EQ(chain.BandGain(3), 6);
  // A value equal to the page's copy does not reach the chain, even when the chain differs.
  chain.SetGain(-5);
  page_->SetGain(3);
  EXPECT_EQ(chain.Gain(), -5);
  page_->SetGain(4);
  EXPECT_EQ(chain.Gain(), 4);
}

}  // namespace
}  // namespace mervo
