// The simple engine on the virtual sound card: the WAV and MP3 files of a take in every channel
// mode, checked with ffprobe, mpg123 and ffmpeg; playback; and the messages of misuse and of
// outputs that cannot be opened.
#include "audio/engine/CAutoRecord.h"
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

#include <QImage>
#include <QPainter>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

namespace mervo {
namespace {

using test::PumpUntil;
using State = CAutoRecord::State;

constexpr PcmFormat kMono{1, 44100, 16};
constexpr PcmFormat kStereo{2, 44100, 16};
// Bytes per capture buffer given to Init; the tests measure takes in these blocks, so 30 blocks
// are 122880 bytes.
constexpr size_t kBlock = 4096;
// Samples per channel in one MPEG-1 Layer III frame; an encoded take decodes to a whole number of
// these.
constexpr size_t kFramesPerChunk = 1152;
// A whole number of periods of both tones, so the looped input has no seam.
constexpr size_t kLoopFrames = 44100;
// At 44100 frames per second these tones complete 441 and 1323 periods in kLoopFrames.
constexpr double kLeftHz = 441;
constexpr double kRightHz = 1323;

// Reinterprets PCM bytes as native 16-bit samples; an odd trailing byte is dropped.
std::vector<int16_t> Samples(const std::string& bytes) {
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

std::string Bytes(const std::vector<int16_t>& samples) {
  return std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
}

// One channel of interleaved 16-bit stereo.
std::string Channel(const std::string& stereo, int channel) {
  std::string out;
  // Each stereo frame is four bytes, so channel 1 takes bytes 2-3, 6-7 and so on; the i + 1 check
  // skips an incomplete last sample.
  for (size_t i = 2 * channel; i + 1 < stereo.size(); i += 4) out += stereo.substr(i, 2);
  return out;
}

struct WavContent {
  PcmFormat format;
  std::string data;
};

WavContent ReadWav(const std::string& path) {
  WavReader reader;
  // An unreadable file gives an empty content, so the comparisons fail instead of the test
  // crashing.
  if (!reader.Open(path)) return {};
  std::string data(reader.Info().dataSize, '\0');
  // Keeps only the bytes actually read, which can be fewer than the header states.
  data.resize(reader.Read(data.data(), data.size()));
  return {reader.Info().format, data};
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

class CAutoRecordTest : public ::testing::Test {
 protected:
  // The view is a widget, so a widget application must exist before any test builds one.
  void SetUp() override { test::EnsureWidgetsApplication(); }

  // An engine on a fast virtual card that captures a tone of `channels` in a loop and plays
  // into out.wav; its view is placed on a page.
  void Make(uint16_t channels, std::string library = std::string(kDefaultMp3EncoderLibrary)) {
    // Each call builds a new page, input, card and engine, so a loop over cases starts from
    // nothing.
    page_ = std::make_unique<QWidget>();
    loop_ = Bytes(test::Tone(channels, kLoopFrames, {kLeftHz, kRightHz}));
    test::WriteWav(dir_.File("in.wav"), channels == 1 ? kMono : kStereo, loop_);
    waves_ = std::make_unique<VirtualWaveSystem>(
        VirtualWaveConfig{dir_.File("in.wav"), dir_.File("out.wav"), false});
    view_ = CWaveView::Place(CAutoRecord::kViewLabels, page_.get(), QRect(0, 0, 200, 100));
    engine_ =
        std::make_unique<CAutoRecord>(*waves_, *mixers_, prompts_, &owner_, std::move(library));
    // Init must succeed before any take or playback; the view passed here is the one that later
    // shows the captured signal.
    ASSERT_TRUE(engine_->Init(-1, kBlock, view_));
    EXPECT_EQ(engine_->GetState(), State::kReady);
  }
  // Starts a take in `mode` and opens the outputs as the page does: MP3 first, then WAV.
  void Begin(int mode, const std::vector<std::pair<int, std::string>>& outputs) {
    ASSERT_TRUE(engine_->BeginRecord(mode, 44100, 16));
    // Every slot gets both a name.mp3 and a name.wav output.
    for (const char* extension : {".mp3", ".wav"})
      for (const auto& [slot, name] : outputs)
        EXPECT_TRUE(engine_->OpenOutput(slot, dir_.File(name + extension))) << name << extension;
  }
  // Lets `blocks` capture buffers be taken, stops from the last one's notice so the amount is
  // exact, and waits until the device has closed.
  void RecordBlocks(int blocks) {
    int taken = 0;
    // Only capture-data notices during recording count, so the stop comes at exactly the blocks-th
    // buffer and each WAV holds a known amount, such as 5 x kBlock bytes for a mono take of five
    // blocks.
    onNotice_ = [this, &taken, blocks](uint32_t notice) {
      if (notice == static_cast<uint32_t>(WaveNotice::kCaptureData) &&
          engine_->GetState() == State::kRecording && ++taken == blocks)
        engine_->StopCurrent();
    };
    ASSERT_TRUE(PumpUntil([&] { return engine_->GetState() == State::kReady; }, 3000));
    // The callback holds a reference to the local `taken`; clearing it keeps later notices from
    // reaching it after this function returns.
    onNotice_ = nullptr;
    // Back in the ready state the engine has released the capture device and the encoder.
    EXPECT_FALSE(engine_->Core().HasCaptureDevice());
    EXPECT_FALSE(engine_->IsEncoderLoaded());
    EXPECT_FALSE(engine_->Core().IsRecording());
  }
  // Pixels of the waveform colour in the upper and lower half of the view.
  std::pair<int, int> GreenPixels() {
    QImage picture(200, 100, QImage::Format_RGB32);
    QPainter painter(&picture);
    view_->Draw(painter);
    std::pair<int, int> green{0, 0};
    // The first 20 columns are skipped; rows above 50 count as the upper half, the rest as the
    // lower.
    for (int y = 0; y < 100; ++y)
      for (int x = 20; x < 200; ++x)
        if (picture.pixel(x, y) == CWaveView::kWaveColour) ++(y < 50 ? green.first : green.second);
    return green;
  }

  // The directory name holds a space and non-ASCII characters, so every path the engine opens has
  // them.
  test::TempDir dir_{"auto record 录音"};
  test::ScriptedPrompts prompts_;
  std::unique_ptr<MixerSystem> mixers_ = CreateMixerSystem(AudioBackend::kVirtual);
  std::unique_ptr<QWidget> page_;
  CWaveView* view_ = nullptr;  // on the page
  std::function<void(uint32_t)> onNotice_;
  // Forwards each engine notice to whichever onNotice_ the test has set, if any.
  RecordNoticeFunction owner_{[this](WaveNotice notice) {
    if (onNotice_) onNotice_(static_cast<uint32_t>(notice));
  }};
  // Declared before engine_, so the engine is destroyed first, while the wave system, mixers and
  // prompts it was built on still exist.
  std::unique_ptr<VirtualWaveSystem> waves_;
  std::unique_ptr<CAutoRecord> engine_;
  std::string loop_;
};

TEST_F(CAutoRecordTest, EachModeWritesWavAndMp3FilesThatRealToolsRead) {
  struct Output {
    int slot;
    const char* name;
    int sourceChannel;  // -1: the whole capture
    uint16_t channels;
    const char* mpg123Mode;
  };
  struct Case {
    int mode;
    uint16_t inputChannels;
    std::vector<Output> outputs;
  };
  // 30 buffers do not end on a chunk boundary in any mode: the padded last chunk is in play.
  const Case cases[] = {
      {0, 1, {{0, "record", -1, 1, "mono"}}},
      {1, 2, {{0, "record", -1, 2, "j-s"}}},
      {2, 2, {{0, "record_Left", 0, 1, "mono"}, {1, "record_right", 1, 1, "mono"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Make(c.inputChannels);
    std::vector<std::pair<int, std::string>> names;
    for (const Output& o : c.outputs) names.emplace_back(o.slot, o.name);
    Begin(c.mode, names);
    RecordBlocks(30);
    EXPECT_TRUE(prompts_.Messages().empty());

    // The virtual card loops the input, so the take is the loop repeated up to 30 x 4096 = 122880
    // bytes.
    const std::string captured = test::Looped(loop_, 30 * kBlock);
    for (const Output& o : c.outputs) {
      SCOPED_TRACE(o.name);
      const std::string wavPath = dir_.File(std::string(o.name) + ".wav");
      const std::string mp3Path = dir_.File(std::string(o.name) + ".mp3");
      const WavContent wav = ReadWav(wavPath);
      EXPECT_EQ(wav.format.channels, o.channels);
      EXPECT_EQ(wav.format.sampleRate, 44100u);
      EXPECT_EQ(wav.format.BlockAlign(), 2 * o.channels);
      const std::string expected =
          o.sourceChannel < 0 ? captured : Channel(captured, o.sourceChannel);
      ASSERT_TRUE(wav.data == expected) << wav.data.size() << " bytes, " << expected.size()
                                        << " expected";
      // The header matches a RIFF layout with an 18-byte fmt chunk: 12 + (8 + 18) + 8 = 46 bytes.
      EXPECT_EQ(test::ReadFile(wavPath).size(), 46 + wav.data.size());

      const auto probe = test::Probe(mp3Path);
      EXPECT_EQ(probe.at("codec_long_name"), "MP3 (MPEG audio layer 3)");
      EXPECT_EQ(probe.at("sample_rate"), "44100");
      EXPECT_EQ(probe.at("channels"), std::to_string(o.channels));
      EXPECT_EQ(probe.at("bit_rate"), "128000");
      const size_t frames = wav.data.size() / (2 * o.channels);
      // The duration is measured from start_time and may differ by up to one frame of padding.
      const double seconds = std::stod(probe.at("duration")) - std::stod(probe.at("start_time"));
      EXPECT_NEAR(seconds, frames / 44100.0, kFramesPerChunk / 44100.0);
      EXPECT_EQ(test::Mpg123StreamLine(mp3Path),
                std::string("MPEG 1.0 L III cbr128 44100 ") + o.mpg123Mode);

      // Every captured frame is in the MP3, the last partial chunk completed with silence.
      const auto decoded = test::Decode(mp3Path, o.channels);
      // Mono: 61440 frames over 1152 is 53.3, so 54 chunks and 62208 decoded samples; modes 1 and
      // 2 have 30720 frames per output, 27 chunks.
      const size_t chunks = (frames + kFramesPerChunk - 1) / kFramesPerChunk;
      EXPECT_NE(frames % kFramesPerChunk, 0u);
      EXPECT_EQ(decoded.size(), chunks * kFramesPerChunk * o.channels);
      for (uint16_t channel = 0; channel < o.channels; ++channel)
        EXPECT_GT(test::SnrDb(Samples(wav.data), decoded, o.channels, channel), 20.0) << channel;
    }
    // Destroys the engine, finalising its files, before the next Make replaces the wave system and
    // view it was built on.
    engine_.reset();
  }
}

TEST_F(CAutoRecordTest, SplitModeWithOnlyTheRightBoxWritesOnlySlotOneAndDrawsOnlyTheLowerHalf) {
  Make(2);
  Begin(2, {{1, "record_right"}});
  // Lets some buffers arrive so the view has a signal to draw.
  test::PumpFor(30);
  const auto [upper, lower] = GreenPixels();
  EXPECT_EQ(upper, 0);
  EXPECT_GT(lower, 50);
  RecordBlocks(10);
  EXPECT_FALSE(Exists(dir_.File("record_Left.wav")));
  EXPECT_FALSE(Exists(dir_.File("record_Left.mp3")));
  EXPECT_FALSE(Exists(dir_.File("record.wav")));
  // WavBytes reports the data bytes written to a slot, matching what the file holds.
  EXPECT_EQ(ReadWav(dir_.File("record_right.wav")).data.size(), engine_->WavBytes(1));
  EXPECT_GT(engine_->WavBytes(1), 0u);
  EXPECT_EQ(test::Probe(dir_.File("record_right.mp3")).at("channels"), "1");
  EXPECT_TRUE(prompts_.Messages().empty());
}

TEST_F(CAutoRecordTest, StartingOutsideTheReadyStateIsAStatusErrorThatChangesNothing) {
  Make(1);
  const std::string take = dir_.File("take.wav");
  test::WriteWav(take, kMono, test::Looped(loop_, 20 * kBlock));
  // Each refused call adds one copy of this message.
  const std::vector<std::string> error{"Class status error"};

  // While playing, and while a playback is stopping.
  ASSERT_TRUE(engine_->BeginPlay(take));
  EXPECT_EQ(engine_->GetState(), State::kPlaying);
  EXPECT_FALSE(engine_->BeginRecord(0, 44100, 16));
  EXPECT_EQ(prompts_.Messages(), error);
  EXPECT_FALSE(engine_->Core().IsRecording());
  engine_->StopCurrent();
  EXPECT_EQ(engine_->GetState(), State::kStopping);
  EXPECT_FALSE(engine_->BeginRecord(0, 44100, 16));
  EXPECT_FALSE(engine_->BeginPlay(take));
  // One message while playing and two while stopping.
  EXPECT_EQ(prompts_.Messages().size(), 3u);
  // The stopping state ends on its own once the device has finished.
  ASSERT_TRUE(PumpUntil([&] { return engine_->GetState() == State::kReady; }, 3000));
  EXPECT_FALSE(engine_->Core().HasOutputDevice());

  // While recording, and while a take is stopping: the take's files are still completed.
  Begin(0, {{0, "record"}});
  test::PumpFor(30);
  EXPECT_FALSE(engine_->BeginPlay(take));
  engine_->StopCurrent();
  EXPECT_EQ(engine_->GetState(), State::kStopping);
  EXPECT_FALSE(engine_->BeginRecord(1, 44100, 16));
  // The encoder stays loaded while the take is stopping, so its last buffers can still be encoded.
  EXPECT_TRUE(engine_->IsEncoderLoaded());
  // Two more refusals bring the count to five.
  EXPECT_EQ(prompts_.Messages(), std::vector<std::string>(5, "Class status error"));
  ASSERT_TRUE(PumpUntil([&] { return engine_->GetState() == State::kReady; }, 3000));
  const WavContent wav = ReadWav(dir_.File("record.wav"));
  EXPECT_EQ(wav.format.channels, 1);
  ASSERT_GT(wav.data.size(), 0u);
  EXPECT_EQ(wav.data.size(), engine_->WavBytes(0));
  // Mono 16-bit: two bytes per frame, rounded up to whole MP3 chunks.
  const size_t chunks = (wav.data.size() / 2 + kFramesPerChunk - 1) / kFramesPerChunk;
  EXPECT_EQ(test::Decode(dir_.File("record.mp3"), 1).size(), chunks * kFramesPerChunk);
}

TEST_F(CAutoRecordTest, AnOutputThatCannotBeOpenedIsToldAndTheTakeGoesOnIntoTheOthers) {
  struct Case {
    const char* what;
    uint16_t bits;
    std::string library;
    std::string path;
    std::string message;
  };
  // A path inside a directory that does not exist, so neither file can be created there.
  const std::string missingFolder = dir_.File("no folder/record");
  const Case cases[] = {
      {"8 bits", 8, std::string(kDefaultMp3EncoderLibrary), dir_.File("record.mp3"),
       "Cannot record 8 bits mp3"},
      {"no library", 16, dir_.File("missing/libmp3lame.so.0"), dir_.File("record.mp3"),
       "Error loading lame_enc.DLL"},
      {"mp3 folder missing", 16, std::string(kDefaultMp3EncoderLibrary), missingFolder + ".mp3",
       "Error creating file " + missingFolder + ".mp3"},
      {"wav folder missing", 16, std::string(kDefaultMp3EncoderLibrary), missingFolder + ".wav",
       "Open wave file failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removed so the Exists checks see only what this case made.
    std::filesystem::remove(dir_.File("record.mp3"));
    Make(1, c.library);
    ASSERT_TRUE(engine_->BeginRecord(0, 44100, c.bits));
    // Slot 0's MP3 or WAV output fails for the case's reason and shows exactly one message.
    EXPECT_FALSE(engine_->OpenOutput(0, c.path));
    EXPECT_EQ(prompts_.Messages(), std::vector<std::string>{c.message});
    EXPECT_FALSE(Exists(c.path));
    // Capture keeps its buffers and records into what could be opened.
    ASSERT_TRUE(engine_->OpenOutput(1, dir_.File("other.wav")));
    RecordBlocks(5);
    const WavContent wav = ReadWav(dir_.File("other.wav"));
    // The WAV keeps the requested bit depth even where the MP3 was refused for it.
    EXPECT_EQ(wav.format.bitsPerSample, c.bits);
    // Five buffers of 4096 bytes each, whatever the depth.
    EXPECT_EQ(wav.data.size(), 5 * kBlock);
    EXPECT_FALSE(Exists(dir_.File("record.mp3")));
    // Destroyed before the next Make, and the prompts cleared so each case sees only its own
    // message.
    engine_.reset();
    prompts_ = {};
  }
}

TEST_F(CAutoRecordTest, PlaybackPlaysTheWholeFileAndOnlyFromTheReadyStateWithSlotZeroFree) {
  Make(2);
  Begin(1, {{0, "record"}});
  // A stereo take of 25 buffers, 102400 bytes, to play back.
  RecordBlocks(25);
  ASSERT_TRUE(engine_->BeginPlay(dir_.File("record.wav")));
  EXPECT_TRUE(engine_->Core().IsPlaying());
  ASSERT_TRUE(PumpUntil([&] { return engine_->GetState() == State::kReady; }, 3000));
  EXPECT_FALSE(engine_->Core().HasOutputDevice());
  // The virtual card writes what it plays to out.wav.
  const WavContent played = ReadWav(dir_.File("out.wav"));
  EXPECT_EQ(played.format.channels, 2);
  EXPECT_TRUE(played.data == ReadWav(dir_.File("record.wav")).data);

  // A file open on slot 0 is refused without a word.
  ASSERT_TRUE(engine_->OpenOutput(0, dir_.File("open.wav")));
  EXPECT_FALSE(engine_->BeginPlay(dir_.File("record.wav")));
  EXPECT_TRUE(prompts_.Messages().empty());
}

TEST_F(CAutoRecordTest, AFileThatCannotBePlayedIsToldAndLeavesTheEngineReady) {
  Make(1);
  // Three failures at different stages follow: no file, no RIFF structure, and a valid header with
  // no samples.
  test::WriteFile(dir_.File("text.wav"), "not a sound file at all, just text");
  test::WriteWav(dir_.File("empty.wav"), kMono, "");
  // Ten bytes past three buffers, so the take ends in a partial buffer, which must still play in
  // full.
  test::WriteWav(dir_.File("good.wav"), kMono, test::Looped(loop_, 3 * kBlock + 10));
  const std::pair<std::string, std::string> cases[] = {
      {"missing.wav", "Open wave file failed"},
      {"text.wav", "Error descending into file"},
      {"empty.wav", "Read sound data from file failed"},
  };
  for (const auto& [name, message] : cases) {
    SCOPED_TRACE(name);
    // Cleared so each case expects exactly its own message.
    prompts_ = {};
    EXPECT_FALSE(engine_->BeginPlay(dir_.File(name)));
    EXPECT_EQ(prompts_.Messages(), std::vector<std::string>{message});
    EXPECT_EQ(engine_->GetState(), State::kReady);
    EXPECT_FALSE(engine_->Core().HasOutputDevice());
    EXPECT_FALSE(engine_->HasWavFile(0));
  }
  ASSERT_TRUE(engine_->BeginPlay(dir_.File("good.wav")));
  ASSERT_TRUE(PumpUntil([&] { return engine_->GetState() == State::kReady; }, 3000));
  EXPECT_EQ(ReadWav(dir_.File("out.wav")).data.size(), 3 * kBlock + 10);
}

TEST_F(CAutoRecordTest, DestroyingTheEngineMidTakeCompletesItsFiles) {
  Make(2);
  Begin(2, {{0, "record_Left"}, {1, "record_right"}});
  ASSERT_TRUE(PumpUntil([&] { return engine_->WavBytes(1) >= 10 * kBlock; }));
  engine_.reset();
  for (const char* name : {"record_Left", "record_right"}) {
    SCOPED_TRACE(name);
    const std::string wavBytes = test::ReadFile(dir_.File(std::string(name) + ".wav"));
    const WavContent wav = ReadWav(dir_.File(std::string(name) + ".wav"));
    EXPECT_GE(wav.data.size(), 10 * kBlock);
    // The header sizes are completed on destruction, so the file is exactly header plus data.
    EXPECT_EQ(wavBytes.size(), 46 + wav.data.size());
    const size_t chunks = (wav.data.size() / 2 + kFramesPerChunk - 1) / kFramesPerChunk;
    // The MP3 is flushed too: its decoded length is the WAV's frames rounded up to whole chunks.
    EXPECT_EQ(test::Decode(dir_.File(std::string(name) + ".mp3"), 1).size(),
              chunks * kFramesPerChunk);
  }
}

// The real backend, on a private ALSA configuration whose default device reads and writes
// files.
class CAutoRecordAlsaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::EnsureWidgetsApplication();
    // Two loops of the stereo tone, 88200 frames or 352800 bytes, written raw as the file plugin's
    // input.
    input_ = Bytes(test::Tone(2, 2 * kLoopFrames, {kLeftHz, kRightHz}));
    test::WriteFile(alsa_.File("in.raw"), input_);
    // The default PCM writes playback to out.raw and reads capture from in.raw, with the null
    // device as its slave.
    test::WriteFile(alsa_.File("asound.conf"),
                    "pcm.!default {\n  type file\n  slave.pcm { type null }\n  file \"" +
                        alsa_.File("out.raw") + "\"\n  infile \"" + alsa_.File("in.raw") +
                        "\"\n  format \"raw\"\n}\n");
    // Set for this process so the ALSA library reads this configuration instead of the system's.
    setenv("ALSA_CONFIG_PATH", alsa_.File("asound.conf").c_str(), 1);
    engine_ = std::make_unique<CAutoRecord>(waves_, *mixers_, prompts_, &owner_,
                                            std::string(kDefaultMp3EncoderLibrary));
    ASSERT_TRUE(engine_->Init(-1, kBlock, nullptr));
  }

  int buffers_ = 0;
  // The file device runs unpaced: the take is stopped from the notice of its 20th buffer, well
  // before the input runs out.
  RecordNoticeFunction owner_{[this](WaveNotice notice) {
    if (notice == WaveNotice::kCaptureData && engine_->GetState() == State::kRecording &&
        ++buffers_ == 20)
      engine_->StopCurrent();
  }};
  test::TempDir alsa_{"auto-alsa"};  // ALSA_CONFIG_PATH splits at spaces
  std::string input_;
  test::ScriptedPrompts prompts_;
  std::unique_ptr<MixerSystem> mixers_ = CreateMixerSystem(AudioBackend::kVirtual);
  AlsaWaveSystem waves_;
  std::unique_ptr<CAutoRecord> engine_;
};

TEST_F(CAutoRecordAlsaTest, SplitsWhatTheDeviceCapturesAndPlaysATakeBack) {
  ASSERT_TRUE(engine_->BeginRecord(2, 44100, 16));
  for (const char* extension : {".mp3", ".wav"}) {
    ASSERT_TRUE(engine_->OpenOutput(0, alsa_.File(std::string("record_Left") + extension)));
    ASSERT_TRUE(engine_->OpenOutput(1, alsa_.File(std::string("record_right") + extension)));
  }
  ASSERT_TRUE(PumpUntil([&] { return engine_->GetState() == State::kReady; }, 3000));
  for (int channel : {0, 1}) {
    const std::string name = alsa_.File(channel == 0 ? "record_Left" : "record_right");
    const WavContent wav = ReadWav(name + ".wav");
    // 20 stereo buffers of 4096 bytes split into two mono halves: 20 x 4096 / 2 = 10 x 4096 bytes
    // each.
    ASSERT_EQ(wav.data.size(), 10 * kBlock);
    // Capture starts at the beginning of in.raw, so each file is the start of its channel.
    EXPECT_TRUE(wav.data == Channel(input_, channel).substr(0, wav.data.size())) << channel;
    EXPECT_GT(test::SnrDb(Samples(wav.data), test::Decode(name + ".mp3", 1), 1, 0), 20.0);
  }

  ASSERT_TRUE(engine_->BeginPlay(alsa_.File("record_right.wav")));
  ASSERT_TRUE(PumpUntil([&] { return engine_->GetState() == State::kReady; }, 3000));
  // The file plugin writes raw bytes, so out.raw equals the WAV's data exactly.
  EXPECT_TRUE(test::ReadFile(alsa_.File("out.raw")) ==
              ReadWav(alsa_.File("record_right.wav")).data);
  EXPECT_TRUE(prompts_.Messages().empty());
}

}  // namespace
}  // namespace mervo
