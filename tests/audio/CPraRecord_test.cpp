// The professional engine on the virtual sound card: what the take file holds after recording,
// continuing, punching in, pausing and playing, and the messages of misuse.
#include "audio/engine/CPraRecord.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "Mp3Checks.h"
#include "platform/mixer/MixerFactory.h"
#include "platform/wave/alsa/AlsaWaveSystem.h"
#include "platform/wave/virtual/VirtualWaveSystem.h"
#include "support/EngineTestSupport.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"
#include "views/CWaveView.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>

#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace mervo {
namespace {

using test::PumpUntil;
using State = CPraRecord::State;

constexpr PcmFormat kMono{1, 44100, 16};
constexpr PcmFormat kStereo{2, 44100, 16};
// Bytes per buffer given to Init; write, end and play positions are compared in multiples of it.
constexpr size_t kBlock = 4096;

// Stands in for the page: it records the last progress and the transport buttons, and onProgress_
// lets a test act at the moment the engine reports progress.
class FakeOwner final : public PraRecordOwner {
 public:
  void Progress(uint32_t position, uint32_t range) override {
    position_ = position;
    range_ = range;
    ++calls_;
    // Tests stop or pause the engine from this hook, inside the engine's own progress report, so
    // the amount recorded is exact.
    if (onProgress_) onProgress_();
  }
  void EnableButtons(const PraTransportButtons& buttons) override { buttons_ = buttons; }

  std::function<void()> onProgress_;
  uint32_t position_ = 0;
  uint32_t range_ = 0;
  int calls_ = 0;
  // Empty until the engine first calls EnableButtons, so a test can tell whether it was called at
  // all.
  std::optional<PraTransportButtons> buttons_;
};

// Byte strings compared without printing them whole.
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  size_t i = 0;
  while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
  return ::testing::AssertionFailure() << actual.size() << " bytes against " << expected.size()
                                       << " expected; first difference at " << i;
}

struct TakeFile {
  std::string header;
  std::string data;
};

TakeFile ReadTake(const std::string& path) {
  const std::string bytes = test::ReadFile(path);
  // A file shorter than the 46-byte header is returned whole as the header, with no data.
  if (bytes.size() < 46) return {bytes, ""};
  return {bytes.substr(0, 46), bytes.substr(46)};
}

// What the virtual card played, from the WAV file it writes.
std::string Played(const std::string& path) {
  WavReader reader;
  // An empty string when the card's file cannot be opened, so the comparison fails.
  if (!reader.Open(path)) return "";
  std::string bytes(reader.Info().dataSize, '\0');
  bytes.resize(reader.Read(bytes.data(), bytes.size()));
  return bytes;
}

// Runs the engine's effect with the same gain over a copy, giving what a punched-in stretch should
// hold; the count passed is samples, two bytes each.
std::string Amplified(std::string bytes, int32_t gainDb) {
  CPraEffects fx;
  fx.Configure(44100);
  fx.SetGain(gainDb);
  fx.SetAmplifyOn(true);
  fx.Process(reinterpret_cast<int16_t*>(bytes.data()), bytes.size() / 2);
  return bytes;
}

// What a program other than ours makes of a WAV file: "channels rate samples".
std::string SoxInfo(const std::string& path) {
  // Single quotes keep the spaces of the temporary directory inside one argument.
  const std::string command = "soxi -c '" + path + "'; soxi -r '" + path + "'; soxi -s '" + path + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  char line[128];
  while (pipe && fgets(line, sizeof line, pipe.get())) {
    out += line;
    // Each output line's newline becomes a space, and the last space is dropped, giving for
    // example "1 44100 8192".
    out.back() = ' ';
  }
  if (!out.empty()) out.pop_back();
  return out;
}

class CPraRecordTest : public ::testing::Test {
 protected:
  void SetUp() override { test::EnsureWidgetsApplication(); }

  // An engine on a fast virtual card that captures `loop_` in a loop and plays into out.wav.
  void Make(const PcmFormat& inputFormat, bool paced = false) {
    page_ = std::make_unique<QWidget>();
    // The input loop's length scales with the channel count.
    loop_ = test::RampBytes(inputFormat.channels * 10000);
    test::WriteWav(dir_.File("in.wav"), inputFormat, loop_);
    waves_ = std::make_unique<VirtualWaveSystem>(
        VirtualWaveConfig{dir_.File("in.wav"), dir_.File("out.wav"), paced});
    view_ = CWaveView::Place(CPraRecord::kViewLabels, page_.get(), QRect(0, 0, 200, 100));
    engine_ = std::make_unique<CPraRecord>(*waves_, *mixers_, prompts_, &owner_,
                                           std::string(kDefaultMp3EncoderLibrary));
    // Init must succeed before BeginRecord or OpenTakeForPlaying.
    ASSERT_TRUE(engine_->Init(-1, kBlock, view_));
  }
  // Records until at least `bytes` more bytes are written, stopping from the progress call so
  // the amount is exact, then waits for the device to close.
  void RecordFor(size_t bytes) {
    // From a WritePosition of 0, as after SetWritePosition(0), the target counts from the end of
    // the 46-byte header; otherwise it counts from where writing resumes.
    const uint32_t until = engine_->WritePosition() == 0 ? 46 + bytes : engine_->WritePosition() + bytes;
    owner_.onProgress_ = [this, until] {
      if (engine_->WritePosition() >= until) engine_->StopCurrent();
    };
    // The state turns Stopped first; the capture device closes later, once its buffers are back.
    ASSERT_TRUE(PumpUntil([&] { return engine_->GetState() == State::kStopped; }));
    owner_.onProgress_ = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return !engine_->Core().HasCaptureDevice(); }, 900));
  }
  // A take of an earlier session, ready to play.
  void OpenTakeToPlay(const std::string& sound) {
    test::WriteWav(dir_.File("earlier.wav"), kMono, sound);
    ASSERT_TRUE(engine_->OpenTakeForPlaying(dir_.File("earlier.wav")));
    // A take opened for playing leaves the engine Stopped, not Ready.
    EXPECT_EQ(engine_->GetState(), State::kStopped);
  }
  // Checks that three sizes agree with the file: the parsed data offset, the data chunk's stated
  // size and the low three bytes of the RIFF size.
  void ExpectSizesMatchTheFile() {
    const std::string bytes = test::ReadFile(take_);
    ASSERT_GE(bytes.size(), 46u);
    std::string error;
    // The header is parsed from the file's bytes, and the error string explains a rejection.
    const auto info = ParseWavHeader({bytes.begin(), bytes.end()}, bytes.size(), &error);
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(info->dataOffset, 46u);
    EXPECT_EQ(info->statedDataSize, bytes.size() - 46);
    EXPECT_EQ(static_cast<uint8_t>(bytes[4]) | static_cast<uint8_t>(bytes[5]) << 8 |
                  static_cast<uint8_t>(bytes[6]) << 16,
              bytes.size() - 8);
  }

  test::TempDir dir_{"pra record"};
  // Overwritten by the save test with a path in the program directory.
  std::string take_ = dir_.File("PraRecord.wav");
  test::ScriptedPrompts prompts_;
  // Declared before engine_, so the owner outlives the engine that calls it.
  FakeOwner owner_;
  std::unique_ptr<MixerSystem> mixers_ = CreateMixerSystem(AudioBackend::kVirtual);
  std::unique_ptr<QWidget> page_;
  CWaveView* view_ = nullptr;  // on the page
  std::unique_ptr<VirtualWaveSystem> waves_;
  std::unique_ptr<CPraRecord> engine_;
  std::string loop_;
};

TEST_F(CPraRecordTest, TheFileHoldsExactlyWhatWasCapturedInTheLayoutOfTheTake) {
  // Mode 0 records the mono input, mode 1 the stereo input.
  for (const auto& [mode, format] : {std::pair{0, kMono}, std::pair{1, kStereo}}) {
    SCOPED_TRACE(mode);
    Make(format);
    ASSERT_TRUE(engine_->BeginRecord(mode, 44100, 16));
    ASSERT_TRUE(engine_->OpenRecordFile(take_));
    RecordFor(30 * kBlock);
    const TakeFile take = ReadTake(take_);
    ASSERT_EQ(take.data.size(), 30 * kBlock);
    // An 18-byte fmt chunk makes the header 46 bytes, matching the offset ReadTake splits at.
    const std::vector<uint8_t> header = MakeWavHeader(format, 30 * kBlock, 18);
    EXPECT_EQ(take.header, std::string(header.begin(), header.end()));
    EXPECT_TRUE(SameBytes(take.data, test::Looped(loop_, take.data.size())));
    ExpectSizesMatchTheFile();
    // soxi counts samples per channel: 122880 / 2 = 61440 for mono, 122880 / 4 = 30720 for stereo.
    EXPECT_EQ(SoxInfo(take_), std::to_string(format.channels) + " 44100 " +
                                  std::to_string(30 * kBlock / format.BlockAlign()));
    // Progress counts in position units: one second of mono, two of stereo.
    EXPECT_EQ(engine_->PositionUnit(), format.channels * format.BytesPerSecond());
    // Mono unit 88200 bytes: 122880 / 88200 = 1, range 2; stereo unit 352800: position 0, range 1.
    EXPECT_EQ(owner_.position_, 30 * kBlock / engine_->PositionUnit());
    EXPECT_EQ(owner_.range_, 30 * kBlock / engine_->PositionUnit() + 1);
    EXPECT_TRUE(prompts_.Messages().empty());
    // Destroyed before the next Make builds a new card and engine.
    engine_.reset();
  }
}

TEST_F(CPraRecordTest, RecordStopRecordContinuesTheSameFileWithSizesRightAfterEachStop) {
  Make(kMono);
  ASSERT_TRUE(engine_->BeginRecord(0, 44100, 16));
  ASSERT_TRUE(engine_->OpenRecordFile(take_));
  RecordFor(10 * kBlock);
  ExpectSizesMatchTheFile();
  EXPECT_EQ(ReadTake(take_).data.size(), 10 * kBlock);
  // Pressing Record again while stopped continues; starting anew is refused.
  EXPECT_FALSE(engine_->BeginRecord(0, 44100, 16));
  EXPECT_EQ(prompts_.Messages(), std::vector<std::string>{"状态出错 NO READY"});
  // AppendRecord reopens capture and writes after the existing 10 buffers.
  ASSERT_TRUE(engine_->AppendRecord());
  RecordFor(5 * kBlock);
  ExpectSizesMatchTheFile();
  const TakeFile take = ReadTake(take_);
  ASSERT_EQ(take.data.size(), 15 * kBlock);
  EXPECT_TRUE(SameBytes(take.data.substr(0, 10 * kBlock), test::Looped(loop_, 10 * kBlock)));
  // Each run of the virtual card starts its input afresh.
  EXPECT_TRUE(SameBytes(take.data.substr(10 * kBlock), test::Looped(loop_, 5 * kBlock)));
}

TEST_F(CPraRecordTest, PunchInFromTheStartOverwritesAndTheEndNeverShrinks) {
  Make(kMono);
  ASSERT_TRUE(engine_->BeginRecord(0, 44100, 16));
  ASSERT_TRUE(engine_->OpenRecordFile(take_));
  RecordFor(20 * kBlock);
  // Rewinds to the start of the data for a punch-in, with a gain of 6 on what is recorded next.
  engine_->SetWritePosition(0);
  engine_->Effects().SetGain(6);
  engine_->Effects().SetAmplifyOn(true);
  ASSERT_TRUE(engine_->AppendRecord());
  RecordFor(3 * kBlock);
  // Writing stopped after 3 buffers, but the end of data stays at 20 buffers.
  EXPECT_EQ(engine_->WritePosition(), 46 + 3 * kBlock);
  EXPECT_EQ(engine_->EndOfData(), 46 + 20 * kBlock);
  ExpectSizesMatchTheFile();
  const TakeFile take = ReadTake(take_);
  ASSERT_EQ(take.data.size(), 20 * kBlock);
  EXPECT_TRUE(SameBytes(take.data.substr(0, 3 * kBlock), Amplified(test::Looped(loop_, 3 * kBlock), 6)));
  // Past the punch-in the earlier take is untouched.
  EXPECT_TRUE(SameBytes(take.data.substr(3 * kBlock), test::Looped(loop_, 20 * kBlock).substr(3 * kBlock)));
}

TEST_F(CPraRecordTest, WritePositionMovesOnlyWithinTheData) {
  Make(kMono);
  ASSERT_TRUE(engine_->BeginRecord(0, 44100, 16));
  ASSERT_TRUE(engine_->OpenRecordFile(take_));
  RecordFor(100 * kBlock);  // 4.6 units
  struct Case {
    int32_t units;
    uint32_t position;
  };
  // Cases run in order, and a refused move leaves the previous position: 2 units is 46 + 176400; 5
  // lies past 4.6 units and keeps it; -1 goes to the end of data; 0 rewinds to 0.
  for (const Case& c : {Case{2, 46 + 2 * 88200}, Case{5, 46 + 2 * 88200}, Case{4, 46 + 4 * 88200},
                        Case{-1, 46 + 100 * kBlock}, Case{0, 0}}) {
    engine_->SetWritePosition(c.units);
    EXPECT_EQ(engine_->WritePosition(), c.position) << c.units;
  }
  engine_->SkipToEnd();
  // PlayPosition counts data bytes without the header: 100 x 4096 = 409600.
  EXPECT_EQ(engine_->PlayPosition(), 100 * kBlock);
  EXPECT_EQ(owner_.position_, owner_.range_);
  engine_->SkipToStart();
  EXPECT_EQ(engine_->WritePosition(), 0u);
  EXPECT_EQ(owner_.position_, 0u);
}

TEST_F(CPraRecordTest, PauseMoveResumeOverwritesFromTheNewPosition) {
  Make(kMono);
  ASSERT_TRUE(engine_->BeginRecord(0, 44100, 16));
  ASSERT_TRUE(engine_->OpenRecordFile(take_));
  // 66 x 4096 = 270336 bytes, 3.07 units of 88200.
  const size_t first = 66 * kBlock;  // a little over three units
  owner_.onProgress_ = [&] {
    if (engine_->WritePosition() >= 46 + first) engine_->PauseRecord();
  };
  ASSERT_TRUE(PumpUntil([&] { return engine_->GetState() == State::kRecordPaused; }));
  owner_.onProgress_ = nullptr;
  // Waits until no capture buffer is still queued before the position is moved.
  ASSERT_TRUE(PumpUntil([&] { return engine_->Core().OutstandingBuffers() == 0; }));
  EXPECT_TRUE(engine_->Core().HasCaptureDevice());
  EXPECT_TRUE(engine_->PauseRecord());  // already paused
  // Unit 1 is byte 46 + 88200 of the file.
  engine_->SetWritePosition(1);
  engine_->Effects().SetGain(6);
  engine_->Effects().SetAmplifyOn(true);
  ASSERT_TRUE(engine_->ResumeRecord());
  RecordFor(4 * kBlock);
  const TakeFile take = ReadTake(take_);
  const std::string original = test::Looped(loop_, first);
  // The four resumed buffers fall inside the old data, so its size does not change.
  ASSERT_EQ(take.data.size(), first);
  EXPECT_TRUE(SameBytes(take.data.substr(0, 88200), original.substr(0, 88200)));
  // Bytes 88200 to 88200 + 16384 now hold the amplified new capture.
  EXPECT_FALSE(SameBytes(take.data.substr(88200, 4 * kBlock), original.substr(88200, 4 * kBlock)));
  EXPECT_TRUE(SameBytes(take.data.substr(88200 + 4 * kBlock), original.substr(88200 + 4 * kBlock)));
  ExpectSizesMatchTheFile();
  EXPECT_TRUE(prompts_.Messages().empty());
}

TEST_F(CPraRecordTest, TheFirstRecordingFixesTheFormatAndCloseTakeMakesTheEngineReady) {
  Make(kStereo);
  ASSERT_TRUE(engine_->BeginRecord(0, 44100, 16));
  ASSERT_TRUE(engine_->OpenRecordFile(take_));
  RecordFor(4 * kBlock);
  // CloseTake finalises the header, as the size check below confirms.
  engine_->CloseTake();
  EXPECT_EQ(engine_->GetState(), State::kReady);
  EXPECT_FALSE(engine_->HasOpenFile());
  ASSERT_TRUE(owner_.buttons_);
  // Closed with no take, only Record is offered.
  EXPECT_EQ(*owner_.buttons_, PraTransportButtons{.record = true});
  ExpectSizesMatchTheFile();
  const std::string second = dir_.File("second.wav");
  // Asks for stereo at 22050 Hz and 8 bits, yet soxi below reports the first recording's mono
  // 44100 Hz 16-bit: 16384 bytes / 2 = 8192 samples.
  ASSERT_TRUE(engine_->BeginRecord(1, 22050, 8));
  ASSERT_TRUE(engine_->OpenRecordFile(second));
  RecordFor(4 * kBlock);
  engine_.reset();  // closing the engine finalises the take
  EXPECT_EQ(SoxInfo(second), "1 44100 " + std::to_string(4 * kBlock / 2));
}

TEST_F(CPraRecordTest, ANameNotEndingInWavRecordsWithoutAFileButStillShowsTheSignal) {
  Make(kMono);
  ASSERT_TRUE(engine_->BeginRecord(0, 44100, 16));
  ASSERT_TRUE(engine_->OpenRecordFile(dir_.File("take.mp3")));
  // Lets a few buffers arrive so the view has a signal to draw.
  test::PumpFor(50);
  QImage picture(200, 100, QImage::Format_RGB32);
  QPainter painter(&picture);
  view_->Draw(painter);
  int green = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 20; x < 200; ++x) green += picture.pixel(x, y) == CWaveView::kWaveColour;
  EXPECT_GT(green, 50);
  engine_->StopCurrent();
  ASSERT_TRUE(PumpUntil([&] { return !engine_->Core().HasCaptureDevice(); }, 900));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(dir_.File("take.mp3"))));
  // Without a file no progress is reported.
  EXPECT_EQ(owner_.calls_, 0);
  EXPECT_EQ(engine_->FileName(), dir_.File("take.mp3"));
  EXPECT_TRUE(prompts_.Messages().empty());
}

TEST_F(CPraRecordTest, AFileThatCannotBeCreatedIsToldAndCaptureGoesOn) {
  Make(kMono);
  ASSERT_TRUE(engine_->BeginRecord(0, 44100, 16));
  EXPECT_FALSE(engine_->OpenRecordFile(dir_.File("no folder/PraRecord.wav")));
  EXPECT_EQ(prompts_.Messages(), std::vector<std::string>{"Open wave file failed"});
  test::PumpFor(50);
  EXPECT_EQ(engine_->GetState(), State::kRecording);
  engine_->StopCurrent();
  ASSERT_TRUE(PumpUntil([&] { return !engine_->Core().HasCaptureDevice(); }, 900));
}

TEST_F(CPraRecordTest, PlaybackWritesExactlyTheTakeToTheOutput) {
  Make(kStereo);
  ASSERT_TRUE(engine_->BeginRecord(1, 44100, 16));
  ASSERT_TRUE(engine_->OpenRecordFile(take_));
  RecordFor(25 * kBlock);
  // Plays the take just recorded, which stays open after recording stops.
  ASSERT_TRUE(engine_->BeginPlay());
  EXPECT_EQ(engine_->GetState(), State::kPlaying);
  EXPECT_FALSE(engine_->BeginPlay());
  EXPECT_EQ(prompts_.Messages(), std::vector<std::string>{"不是停止状态"});
  ASSERT_TRUE(PumpUntil([&] { return !engine_->Core().HasOutputDevice(); }, 900));
  EXPECT_EQ(engine_->GetState(), State::kStopped);
  EXPECT_TRUE(SameBytes(Played(dir_.File("out.wav")), ReadTake(take_).data));
  // The stereo unit is 352800 bytes, so 102400 bytes of play report position 0.
  EXPECT_EQ(owner_.position_, 25 * kBlock / engine_->PositionUnit());
  // The take is still open: it plays again.
  ASSERT_TRUE(engine_->BeginPlay());
  ASSERT_TRUE(PumpUntil([&] { return !engine_->Core().HasOutputDevice(); }, 900));
}

TEST_F(CPraRecordTest, ATakeShorterThanOneBufferPlaysAsOneShortBuffer) {
  Make(kMono);
  const std::string sound = test::RampBytes(500);
  OpenTakeToPlay(sound);
  ASSERT_TRUE(engine_->BeginPlay());
  // The whole take fits in one buffer, queued at once, so the play position is already at its end.
  EXPECT_EQ(engine_->Core().OutstandingBuffers(), 1);
  EXPECT_EQ(engine_->PlayPosition(), sound.size());
  ASSERT_TRUE(PumpUntil([&] { return !engine_->Core().HasOutputDevice(); }, 900));
  EXPECT_TRUE(SameBytes(Played(dir_.File("out.wav")), sound));
  EXPECT_TRUE(prompts_.Messages().empty());
}

TEST_F(CPraRecordTest, AtTheEndOfTheFileTheQueuedBuffersPlayOutAndThenTheDeviceCloses) {
  Make(kMono, /*paced=*/true);
  const std::string sound = test::RampBytes(5 * kBlock / 2);  // five buffers, all queued at once
  OpenTakeToPlay(sound);
  ASSERT_TRUE(engine_->BeginPlay());
  EXPECT_EQ(engine_->Core().OutstandingBuffers(), 5);
  // The first done buffer finds the end of the file: playing stops at once, the rest plays out.
  ASSERT_TRUE(PumpUntil([&] { return engine_->GetState() == State::kStopped; }, 900));
  // The device stays open until the queued buffers have played.
  EXPECT_TRUE(engine_->Core().HasOutputDevice());
  EXPECT_GT(engine_->Core().OutstandingBuffers(), 0);
  ASSERT_TRUE(PumpUntil([&] { return !engine_->Core().HasOutputDevice(); }, 900));
  EXPECT_TRUE(SameBytes(Played(dir_.File("out.wav")), sound));
}

TEST_F(CPraRecordTest, PausedPlaybackResumesAtTheMovedPosition) {
  Make(kMono);
  ASSERT_TRUE(engine_->BeginRecord(0, 44100, 16));
  ASSERT_TRUE(engine_->OpenRecordFile(take_));
  RecordFor(50 * kBlock);  // 2.3 units
  const std::string take = ReadTake(take_).data;
  ASSERT_TRUE(engine_->BeginPlay());
  // Paused at once, after the first fill has queued its buffers.
  ASSERT_TRUE(engine_->PausePlay());
  EXPECT_EQ(engine_->GetState(), State::kPlayPaused);
  EXPECT_TRUE(engine_->PausePlay());
  // Unit 1 is 88200 bytes; 40 units lie beyond the 204800 bytes of data.
  engine_->SetPlayPosition(1);
  EXPECT_EQ(engine_->PlayPosition(), 88200u);
  engine_->SetPlayPosition(40);  // beyond the end: unchanged
  EXPECT_EQ(engine_->PlayPosition(), 88200u);
  ASSERT_TRUE(engine_->ResumePlay());
  ASSERT_TRUE(PumpUntil([&] { return !engine_->Core().HasOutputDevice(); }, 900));
  // The seven buffers of the first fill play out, then the rest from one unit on.
  const std::string expected = take.substr(0, 7 * kBlock) + take.substr(88200);
  const std::string played = Played(dir_.File("out.wav"));
  EXPECT_TRUE(SameBytes(played, expected));
}

TEST_F(CPraRecordTest, FilesThatCannotBePlayedAreToldAndNothingStaysOpen) {
  // RIFF and WAVE ids with a zero size; the nofmt case follows it with an empty data chunk and no
  // fmt chunk.
  const std::string riff = std::string("RIFF\0\0\0\0WAVE", 12);
  // Dropping its last eight bytes, the data chunk's id and size, gives a file with a fmt chunk but
  // no data chunk.
  const std::vector<uint8_t> header = MakeWavHeader(kMono, 0, 18);
  struct Case {
    const char* name;
    std::optional<std::string> bytes;
    const char* message;
  };
  for (const Case& c :
       {Case{"missing.wav", std::nullopt, "Open wave file failed"},
        Case{"text.wav", "hello", "Error descending into file"},
        Case{"nofmt.wav", riff + std::string("data\0\0\0\0", 8), "Error descending in wave file"},
        Case{"nodata.wav", std::string(header.begin(), header.end() - 8), "error reading data chunk"}}) {
    // A fresh engine per case, so state left by a failed open cannot carry over.
    Make(kMono);
    if (c.bytes) test::WriteFile(dir_.File(c.name), *c.bytes);
    EXPECT_FALSE(engine_->OpenTakeForPlaying(dir_.File(c.name))) << c.name;
    EXPECT_EQ(prompts_.Messages().back(), c.message);
    EXPECT_FALSE(engine_->HasOpenFile());
    EXPECT_EQ(engine_->GetState(), State::kReady);
  }
  // A take without a single sample cannot start playing.
  Make(kMono);
  OpenTakeToPlay("");
  // Opening an empty take succeeds; only starting it fails.
  EXPECT_FALSE(engine_->BeginPlay());
  EXPECT_EQ(prompts_.Messages().back(), "读Wav文件失败");
  EXPECT_FALSE(engine_->Core().HasOutputDevice());
  // An earlier take is played, never written into.
  EXPECT_FALSE(engine_->AppendRecord());
}

// The real backend on a machine without a sound card: ALSA's default device is, for this
// process, the "file" plugin over the "null" device, reading in.raw and writing out.raw.
class CPraRecordAlsaTest : public CPraRecordTest {
 protected:
  // engine_ and waves_ here hide the base fixture's members of the same names, so this SetUp and
  // the tests use the ALSA engine, while owner_, prompts_ and take_ come from the base.
  void SetUp() override {
    // The base SetUp creates the widget application.
    CPraRecordTest::SetUp();
    test::WriteFile(alsa_.File("in.raw"), input_);
    test::WriteFile(alsa_.File("asound.conf"),
                    "pcm.!default {\n  type file\n  slave.pcm { type null }\n  file \"" +
                        alsa_.File("out.raw") + "\"\n  infile \"" + alsa_.File("in.raw") +
                        "\"\n  format \"raw\"\n}\n");
    // Set before the ALSA engine is built, so the devices it opens use this configuration.
    setenv("ALSA_CONFIG_PATH", alsa_.File("asound.conf").c_str(), 1);
    waves_ = std::make_unique<AlsaWaveSystem>();
    engine_ = std::make_unique<CPraRecord>(*waves_, *mixers_, prompts_, &owner_,
                                           std::string(kDefaultMp3EncoderLibrary));
    // No view: the ALSA tests check only files.
    ASSERT_TRUE(engine_->Init(-1, kBlock, nullptr));
  }
  test::TempDir alsa_{"pra-alsa"};  // ALSA_CONFIG_PATH splits at spaces
  const std::string input_ = test::RampBytes(100000);
  std::unique_ptr<AlsaWaveSystem> waves_;
  std::unique_ptr<CPraRecord> engine_;
};

TEST_F(CPraRecordAlsaTest, RecordsWhatTheDeviceCaptures) {
  ASSERT_TRUE(engine_->BeginRecord(0, 44100, 16));
  ASSERT_TRUE(engine_->OpenRecordFile(take_));
  owner_.onProgress_ = [&] {
    // Stops once the file's data reaches 20 buffers, 81920 bytes.
    if (engine_->EndOfData() >= 46 + 20 * kBlock) engine_->StopCurrent();
  };
  ASSERT_TRUE(PumpUntil([&] { return engine_->GetState() == State::kStopped; }));
  ASSERT_TRUE(PumpUntil([&] { return !engine_->Core().HasCaptureDevice(); }, 1500));
  const std::string take = ReadTake(take_).data;
  ASSERT_EQ(take.size(), 20 * kBlock);
  // Capture starts at the beginning of in.raw.
  EXPECT_TRUE(SameBytes(take, input_.substr(0, take.size())));
  EXPECT_TRUE(prompts_.Messages().empty());
}

TEST_F(CPraRecordAlsaTest, PlaysTheWholeTake) {
  const std::string sound = test::RampBytes(41000, 100, 3);
  // Written as a finished WAV, so it is opened for playing without recording first.
  test::WriteWav(take_, kMono, sound);
  ASSERT_TRUE(engine_->OpenTakeForPlaying(take_));
  ASSERT_TRUE(engine_->BeginPlay());
  ASSERT_TRUE(PumpUntil([&] { return !engine_->Core().HasOutputDevice(); }, 3000));
  // out.raw holds the raw bytes played, with no header.
  EXPECT_TRUE(SameBytes(test::ReadFile(alsa_.File("out.raw")), sound));
  EXPECT_TRUE(prompts_.Messages().empty());
}

TEST_F(CPraRecordTest, SaveConvertsTheProgramsTakeInTheEnginesFormat) {
  // The take lives at audio\PraRecord.wav of the program directory and is converted as
  // "audio\prarecord.wav": one file whatever the letter case.
  ::mkdir(ProgramPath("audio").c_str(), 0755);
  take_ = ProgramPath("audio\\PraRecord.wav");
  Make(kStereo);
  ASSERT_TRUE(engine_->BeginRecord(1, 44100, 16));
  ASSERT_TRUE(engine_->OpenRecordFile(take_));
  RecordFor(40 * kBlock);
  // Closed before converting, so the file's sizes are final.
  engine_->CloseTake();
  const std::string mp3 = dir_.File("我的歌.mp3");
  // Converts the program's take file into an MP3 at a path with non-ASCII characters.
  ASSERT_TRUE(engine_->ConvertToMp3(mp3));
  EXPECT_TRUE(prompts_.Messages().empty());
  const auto stream = test::Probe(mp3);
  EXPECT_EQ(stream.at("codec_name"), "mp3");
  EXPECT_EQ(stream.at("channels"), "2");
  EXPECT_EQ(stream.at("sample_rate"), "44100");
  ::unlink(take_.c_str());
}

}  // namespace
}  // namespace mervo
