/*
 * Runs the professional engine from the command line. RecordTake parses the length and mervo-fx
 * effect options, applies the effects, records a mono or stereo take into one WAV file and prints
 * its length. PlayTake opens a take and plays it. Both hand the engine a TakeOwner, which stops a
 * recording once the data after the header reaches the wanted byte count and quits the event loop
 * on the one notice that marks the device closed.
 */
#include "tools/sound/TakeCommands.h"

#include "core/Settings.h"

#include "audio/engine/CPraRecord.h"
#include "tools/fx/FxOptions.h"
#include "tools/sound/Seconds.h"
#include "tools/sound/StderrPrompts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace mervo {
namespace {

constexpr size_t kBufferBytes = 4096;
constexpr uint32_t kRateHz = 44100;

// Stops the engine once the take holds the bytes wanted (none wanted: a playback), and ends
// the event loop when the device it waits for has closed.
class TakeOwner final : public PraRecordOwner {
 public:
  // The engine is held through a reference to a pointer because the engine needs the owner when it
  // is built; the caller fills the pointer in afterwards.
  TakeOwner(QCoreApplication& app, CPraRecord*& engine, uint64_t wantedBytes, WaveNotice last)
      : app_(app), engine_(engine), wanted_(wantedBytes), last_(last) {}
  void Progress(uint32_t, uint32_t) override {
    // The bytes past kDataStart are the take's sound: 2 s mono wants 88200 × 2 = 176400. With
    // wanted_ at zero, as in playback, this never stops the engine.
    if (wanted_ > 0 && engine_ && engine_->GetState() == CPraRecord::State::kRecording &&
        engine_->EndOfData() - WavTakeFile::kDataStart >= wanted_)
      engine_->StopCurrent();
  }
  void EnableButtons(const PraTransportButtons&) override {}
  void RecordNotify(WaveNotice notice) override {
    // Every notice but last_ is ignored: kCaptureClose when recording, kOutputClose when playing.
    if (notice != last_) return;
    closed = true;
    app_.quit();
  }

  bool closed = false;

 private:
  QCoreApplication& app_;
  CPraRecord*& engine_;
  uint64_t wanted_;
  WaveNotice last_;
};

}  // namespace

int RecordTake(QCoreApplication& app, WaveSystem& waves, MixerSystem& mixers,
               const QStringList& args) {
  if (args.size() < 4) return 2;
  const std::string path = args[2].toStdString();
  const auto parsed = ParseSeconds(args[3].toStdString());
  if (!parsed) return 2;
  const double seconds = *parsed;
  // The effect options are those of mervo-fx, whose parser wants an input and an output file.
  std::vector<std::string> fxArgs{"-", "-"};
  bool stereo = false;
  for (qsizetype i = 4; i < args.size(); ++i) {
    // --stereo is taken out wherever it appears; the rest reach the effect parser in their order.
    if (args[i] == "--stereo") stereo = true;
    else fxArgs.push_back(args[i].toStdString());
  }
  std::string error;
  const auto fx = ParseFxArguments(fxArgs, &error);
  if (!fx) {
    std::fprintf(stderr, "mervo-sound: %s\n", error.c_str());
    return 2;
  }

  // This format is used only to turn SECONDS into bytes and to turn the recorded bytes back into
  // seconds.
  const PcmFormat format{static_cast<uint16_t>(stereo ? 2 : 1), kRateHz, 16};
  const auto wanted = static_cast<uint64_t>(seconds * kRateHz) * format.BlockAlign();
  CPraRecord* running = nullptr;
  TakeOwner owner(app, running, wanted, WaveNotice::kCaptureClose);
  StderrPrompts prompts;
  CPraRecord engine(waves, mixers, prompts, &owner, ReadMp3EncoderLibraryName(ConfigFilePath()));
  running = &engine;
  if (!engine.Init(-1, kBufferBytes, nullptr)) return 1;
  fx->ApplyTo(engine.Effects());
  if (!engine.BeginRecord(stereo ? kChannelModeStereo : kChannelModeMono, kRateHz, 16)) return 1;
  if (!engine.OpenRecordFile(path)) {
    engine.StopCurrent();
    return 1;
  }
  // If the device has already closed, the owner's quit has already happened and the loop is
  // skipped.
  if (!owner.closed) app.exec();
  // The printed length is measured from the data the take holds, so it can differ from SECONDS.
  const double recorded =
      static_cast<double>(engine.EndOfData() - WavTakeFile::kDataStart) / format.BytesPerSecond();
  engine.CloseTake();
  std::printf("Recorded %.2f s of 44100 Hz %s 16-bit into %s\n", recorded,
              stereo ? "stereo" : "mono", path.c_str());
  return 0;
}

int PlayTake(QCoreApplication& app, WaveSystem& waves, MixerSystem& mixers,
             const QStringList& args) {
  // Exactly one argument, the take's path.
  if (args.size() != 3) return 2;
  const std::string path = args[2].toStdString();
  StderrPrompts prompts;
  CPraRecord* running = nullptr;
  TakeOwner owner(app, running, 0, WaveNotice::kOutputClose);
  CPraRecord engine(waves, mixers, prompts, &owner, ReadMp3EncoderLibraryName(ConfigFilePath()));
  running = &engine;
  if (!engine.Init(-1, kBufferBytes, nullptr)) return 1;
  if (!engine.OpenTakeForPlaying(path) || !engine.BeginPlay()) return 1;
  // The format printed is the take's own, as read from the file.
  const PcmFormat& format = engine.Core().Format();
  std::printf("Playing %s (%u Hz, %u channels, %u-bit)\n", path.c_str(), format.sampleRate,
              format.channels, format.bitsPerSample);
  if (!owner.closed) app.exec();
  return 0;
}

}  // namespace mervo
