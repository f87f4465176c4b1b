#include "tools/sound/SimpleCommand.h"

#include "audio/engine/CAutoRecord.h"
#include "audio/mp3/Mp3EncoderLibrary.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "tools/sound/Seconds.h"
#include "tools/sound/StderrPrompts.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace mervo {
namespace {

constexpr size_t kBufferBytes = 4096;
constexpr uint32_t kRateHz = 44100;

struct SimpleOptions {
  int channelMode = kChannelModeMono;
  bool left = false;   // split mode: record_Left on slot 0
  bool right = false;  // split mode: record_right on slot 1
};

bool ParseChannelOption(const QString& option, SimpleOptions* options) {
  if (option == "--stereo") {
    options->channelMode = kChannelModeStereo;
    return true;
  }
  options->channelMode = kChannelModeSplit;
  options->left = option == "--split-left" || option == "--split-both";
  options->right = option == "--split-right" || option == "--split-both";
  return options->left || options->right;
}

// The slots and file names (without extension) the page opens for these options.
std::vector<std::pair<int, std::string>> Outputs(const SimpleOptions& options) {
  if (options.channelMode != kChannelModeSplit) return {{0, "record"}};
  std::vector<std::pair<int, std::string>> outputs;
  if (options.left) outputs.emplace_back(0, "record_Left");
  if (options.right) outputs.emplace_back(1, "record_right");
  return outputs;
}

// Opens the outputs for one extension in the page's order; a failure skips the rest.
bool OpenOutputs(CAutoRecord& engine, const std::string& dir,
                 const std::vector<std::pair<int, std::string>>& outputs, const char* extension) {
  for (const auto& [slot, name] : outputs)
    if (!engine.OpenOutput(slot, ResolvePath(dir, name + extension))) return false;
  return true;
}

}  // namespace

int RecordSimple(QCoreApplication& app, WaveSystem& waves, MixerSystem& mixers,
                 const QStringList& args) {
  SimpleOptions options;
  if (args.size() < 4 || args.size() > 5 ||
      (args.size() == 5 && !ParseChannelOption(args[4], &options)))
    return 2;
  const std::string dir = args[2].toStdString();
  const auto parsed = ParseSeconds(args[3].toStdString());
  if (!parsed) return 2;
  const double seconds = *parsed;

  const PcmFormat capture = MakeEngineFormat(options.channelMode, kRateHz, 16);
  const auto wantedBytes = static_cast<uint64_t>(seconds * kRateHz) * capture.BlockAlign();
  StderrPrompts prompts;
  uint64_t capturedBytes = 0;
  bool complete = false;
  bool closed = false;
  CAutoRecord* running = nullptr;
  RecordNoticeFunction owner([&](WaveNotice notice) {
    if (notice == WaveNotice::kCaptureData &&
        running->GetState() == CAutoRecord::State::kRecording) {
      capturedBytes += kBufferBytes;
      complete = capturedBytes >= wantedBytes;
      if (complete) running->StopCurrent();
    } else if (notice == WaveNotice::kCaptureClose) {
      closed = true;
      app.quit();
    }
  });
  CAutoRecord engine(waves, mixers, prompts, &owner, ReadMp3EncoderLibraryName(ConfigFilePath()));
  running = &engine;
  if (!engine.Init(-1, kBufferBytes, nullptr)) return 1;
  if (!engine.BeginRecord(options.channelMode, kRateHz, 16)) return 1;
  const auto outputs = Outputs(options);
  const bool opened = OpenOutputs(engine, dir, outputs, ".mp3") &&
                      OpenOutputs(engine, dir, outputs, ".wav");
  if (!opened) engine.StopCurrent();
  if (!closed) app.exec();
  if (!opened) {
    std::fprintf(stderr, "mervo-sound: the take's files could not be opened in %s\n", dir.c_str());
    return 1;
  }
  // The engine has told why it stopped before the time was up (a write that failed).
  if (!complete) return 1;
  const uint32_t slotBytesPerSecond =
      options.channelMode == kChannelModeStereo ? capture.BytesPerSecond() : kRateHz * 2;
  std::printf("Recorded %.2f s of 44100 Hz 16-bit into",
              static_cast<double>(engine.WavBytes(outputs.front().first)) / slotBytesPerSecond);
  for (const auto& [slot, name] : outputs)
    std::printf(" %s.wav %s.mp3", name.c_str(), name.c_str());
  std::printf(" in %s\n", dir.c_str());
  return 0;
}

}  // namespace mervo
