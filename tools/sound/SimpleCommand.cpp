/*
 * Runs the simple recording engine from the command line as the simple page does. The options pick
 * the channel mode and the slots, the default record line is selected, and the microphone can be
 * unmuted to the speakers. The take goes to an MP3 and a WAV output for each slot. A notice
 * callback counts captured bytes, stops the engine once the wanted length is reached, and quits
 * the event loop when capture closes. RecordSimple then reports the length from the engine's WAV
 * byte count.
 */
#include "tools/sound/SimpleCommand.h"

#include "audio/engine/CAutoRecord.h"
#include "audio/mp3/Mp3EncoderLibrary.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "mixer/CMixerMute.h"
#include "mixer/EnumRecordLines.h"
#include "mixer/RecordLineControl.h"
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
  bool left = false;        // split mode: record_Left on slot 0
  bool right = false;       // split mode: record_right on slot 1
  bool microphone = false;  // the microphone is heard through the speakers during the take
};

// Any option other than --microphone or --stereo switches to split mode and succeeds only for the
// three split options, so "--foo" returns false.
bool ParseOption(const QString& option, SimpleOptions* options) {
  if (option == "--microphone") {
    options->microphone = true;
    return true;
  }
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
  // For example, --split-both gives slot 0 "record_Left" and slot 1 "record_right"; mono and
  // stereo give the single slot 0 "record".
  if (options.channelMode != kChannelModeSplit) return {{0, "record"}};
  std::vector<std::pair<int, std::string>> outputs;
  if (options.left) outputs.emplace_back(0, "record_Left");
  if (options.right) outputs.emplace_back(1, "record_right");
  return outputs;
}

// Opens the outputs for one extension in the page's order; a failure skips the rest.
bool OpenOutputs(CAutoRecord& engine, const std::string& dir,
                 const std::vector<std::pair<int, std::string>>& outputs, const char* extension) {
  // Stops at the first slot that cannot be opened, leaving any later slots unopened for this
  // extension.
  for (const auto& [slot, name] : outputs)
    if (!engine.OpenOutput(slot, ResolvePath(dir, name + extension))) return false;
  return true;
}

// Makes the default recording line (the last "Stereo Mix" / "混音" line, else line 0) the
// source, as the simple page does when it starts.
void SelectDefaultRecordLine(WaveSystem& waves, MixerSystem& mixers) {
  std::vector<std::string> names;
  EnumRecordLines(waves, mixers, -1, [&](uint32_t, const MixerLine& line) {
    names.push_back(line.name);
    return 1;
  });
  if (names.empty()) return;
  const int line = DefaultRecordLine(names);
  RecordLineControl control(waves, mixers);
  control.GetRecordLine(line, nullptr, nullptr);
  std::printf("Recording line: %d %s\n", line, names[line].c_str());
}

}  // namespace

int RecordSimple(QCoreApplication& app, WaveSystem& waves, MixerSystem& mixers,
                 const QStringList& args) {
  SimpleOptions options;
  // args holds the program, "simple", DIR and SECONDS; with fewer the result is 2, which main
  // turns into the usage text.
  if (args.size() < 4) return 2;
  int channelOptions = 0;
  for (qsizetype i = 4; i < args.size(); ++i) {
    if (!ParseOption(args[i], &options)) return 2;
    // Only one channel option is allowed: "--stereo --split-left" is refused, and both split
    // channels need --split-both.
    channelOptions += args[i] != "--microphone";
  }
  if (channelOptions > 1) return 2;
  const std::string dir = args[2].toStdString();
  const auto parsed = ParseSeconds(args[3].toStdString());
  if (!parsed) return 2;
  const double seconds = *parsed;

  const PcmFormat capture = MakeEngineFormat(options.channelMode, kRateHz, 16);
  // For a mono format with 2-byte frames, 1.5 s gives 66150 × 2 = 132300 bytes.
  const auto wantedBytes = static_cast<uint64_t>(seconds * kRateHz) * capture.BlockAlign();
  StderrPrompts prompts;
  uint64_t capturedBytes = 0;
  bool complete = false;
  bool closed = false;
  CAutoRecord* running = nullptr;
  // running is set right after the engine is built, before Init or BeginRecord can produce a
  // notice.
  RecordNoticeFunction owner([&](WaveNotice notice) {
    if (notice == WaveNotice::kCaptureData &&
        running->GetState() == CAutoRecord::State::kRecording) {
      // Each data notice counts a full buffer, so 88200 wanted bytes complete on the 22nd notice
      // (21 × 4096 = 86016, 22 × 4096 = 90112).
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
  SelectDefaultRecordLine(waves, mixers);
  CMixerMute microphone(mixers, prompts);
  // The microphone is unmuted only when it was asked for and its speaker control opens; if it does
  // not open, recording goes on without it.
  if (options.microphone && microphone.Open(nullptr, kMixerDstSpeakers, kMixerSrcMicrophone))
    microphone.SetMute(0);
  if (!engine.BeginRecord(options.channelMode, kRateHz, 16)) return 1;
  const auto outputs = Outputs(options);
  const bool opened = OpenOutputs(engine, dir, outputs, ".mp3") &&
                      OpenOutputs(engine, dir, outputs, ".wav");
  // When the files cannot be opened the engine is stopped, so the capture close notice still
  // arrives and ends the loop.
  if (!opened) engine.StopCurrent();
  // If capture already closed during the calls above, its quit has already happened and the loop
  // is skipped.
  if (!closed) app.exec();
  if (!opened) {
    std::fprintf(stderr, "mervo-sound: the take's files could not be opened in %s\n", dir.c_str());
    return 1;
  }
  // The engine has told why it stopped before the time was up (a write that failed).
  if (!complete) return 1;
  // A stereo slot holds both channels; a mono or split slot holds one 16-bit channel, 44100 × 2 =
  // 88200 bytes per second. The length is read from the first output's slot.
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
