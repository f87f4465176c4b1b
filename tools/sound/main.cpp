// mervo-sound: checks a machine's sound set-up with the backend the program would use.
#include "audio/mp3/ConvertToMp3.h"
#include "audio/mp3/Mp3EncoderLibrary.h"
#include "core/Settings.h"
#include "mixer/CRecordLine.h"
#include "mixer/EnumRecordLines.h"
#include "platform/DeviceSystems.h"
#include "tools/sound/FilePlayer.h"
#include "tools/sound/FileRecorder.h"
#include "tools/sound/Seconds.h"
#include "tools/sound/SimpleCommand.h"
#include "tools/sound/StderrPrompts.h"
#include "tools/sound/TakeCommands.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace mervo {
namespace {

// The fixed format of the record command, matching its success message.
constexpr PcmFormat kRecordFormat{2, 44100, 16};

// Returns 2, the same status that simple's bad arguments turn into.
int Usage() {
  std::fprintf(stderr,
               "usage: mervo-sound devices\n"
               "       mervo-sound record FILE.wav SECONDS\n"
               "       mervo-sound play FILE.wav\n"
               "       mervo-sound mp3 IN.wav OUT.mp3\n"
               "       mervo-sound take FILE.wav SECONDS [effect options of mervo-fx] [--stereo]\n"
               "       mervo-sound take-play FILE.wav\n"
               "       mervo-sound simple DIR SECONDS [--stereo | --split-left | --split-right |\n"
               "                                       --split-both] [--microphone]\n"
               "The backend is chosen by MERVO_AUDIO (pulse, alsa or virtual); the virtual card reads\n"
               "MERVO_AUDIO_IN, MERVO_AUDIO_OUT and MERVO_AUDIO_FAST. The MP3 encoder library is\n"
               "the key Mp3EncoderLibrary of section Mervo in config.ini (libmp3lame.so.0).\n");
  return 2;
}

void ListRecordLines(WaveSystem& waves, MixerSystem& mixers, int device) {
  // The selected line's index is marked with '*' in the listing below.
  const int selected = SelectedRecordLine(waves, mixers, device);
  const int ran = EnumRecordLines(waves, mixers, device, [&](uint32_t source, const MixerLine& line) {
    // A CRecordLine is built for each source to read its volume and range; a line without one
    // prints "no volume control".
    CRecordLine record(waves, mixers, static_cast<int>(source), device);
    std::printf("      %c %u %-24s", static_cast<int>(source) == selected ? '*' : ' ', source,
                line.name.c_str());
    if (record.IsValid())
      std::printf(" volume %lld of %lld..%lld\n", static_cast<long long>(record.GetVolume()),
                  static_cast<long long>(record.GetMin()), static_cast<long long>(record.GetMax()));
    else
      std::printf(" no volume control\n");
    return 1;
  });
  if (!ran) std::printf("      no mixer lines (the device does not open at 22050 Hz stereo 16-bit or has no mixer)\n");
}

int Devices(WaveSystem& waves, MixerSystem& mixers) {
  std::printf("Capture devices:\n");
  // Index -1 is the default device, followed by 0 to count-1; two capture devices list -1, 0 and
  // 1.
  for (int i = -1; i < waves.CaptureDeviceCount(); ++i) {
    std::string name;
    waves.CaptureDeviceName(i, &name);
    std::printf("  %2d %s%s\n", i, name.c_str(), i == -1 ? " (default)" : "");
    std::printf("    recording lines (* = selected source):\n");
    ListRecordLines(waves, mixers, i);
  }
  std::printf("Output devices:\n");
  for (int i = -1; i < waves.OutputDeviceCount(); ++i) {
    std::string name;
    waves.OutputDeviceName(i, &name);
    std::printf("  %2d %s%s\n", i, name.c_str(), i == -1 ? " (default)" : "");
  }
  return 0;
}

int Record(QCoreApplication& app, WaveSystem& waves, const std::string& path, const char* text) {
  const auto parsed = ParseSeconds(text);
  if (!parsed) return 2;
  const double seconds = *parsed;
  bool ok = false;
  // done stores the result and ends the event loop; the recorder calls it once the device has
  // closed.
  FileRecorder recorder(waves, [&](bool result) {
    ok = result;
    app.quit();
  });
  // Device -1 is the default. A failed start prints the error and returns without entering the
  // loop.
  if (!recorder.Start(-1, kRecordFormat, path, seconds)) {
    std::fprintf(stderr, "mervo-sound: %s\n", recorder.Error().c_str());
    return 1;
  }
  app.exec();
  if (!ok) {
    std::fprintf(stderr, "mervo-sound: recording failed: %s\n", recorder.Error().c_str());
    return 1;
  }
  // The requested length is printed, not a measured one, with the device's lost-frame count.
  std::printf("Recorded %.2f s of 44100 Hz stereo 16-bit into %s (%llu frames lost)\n", seconds,
              path.c_str(), static_cast<unsigned long long>(recorder.LostFrames()));
  return 0;
}

int Play(QCoreApplication& app, WaveSystem& waves, const std::string& path) {
  bool ok = false;
  // ok receives the player's result, true only when no error was set.
  FilePlayer player(waves, [&](bool result) {
    ok = result;
    app.quit();
  });
  if (!player.Start(-1, path)) {
    std::fprintf(stderr, "mervo-sound: %s\n", player.Error().c_str());
    return 1;
  }
  std::printf("Playing %s (%u Hz, %u channels, %u-bit)\n", path.c_str(),
              player.Format().sampleRate, player.Format().channels,
              player.Format().bitsPerSample);
  app.exec();
  // The player's error is printed only when playback did not end cleanly.
  if (!ok) std::fprintf(stderr, "mervo-sound: %s\n", player.Error().c_str());
  return ok ? 0 : 1;
}

// Converts a 16-bit PCM WAV file as the professional engine converts its take, with the file's
// own format as the take's format.
int ConvertToMp3File(const std::string& in, const std::string& out) {
  // The reader is opened only to check the header; it is closed straight away and the path is
  // passed on to the conversion.
  WavReader reader;
  if (!reader.Open(in)) {
    std::fprintf(stderr, "mervo-sound: %s\n", reader.Error().c_str());
    return 1;
  }
  const WavInfo info = reader.Info();
  reader.Close();
  // Format tag 1 is PCM; only one or two channels are accepted.
  if (info.formatTag != 1 || info.format.channels < 1 || info.format.channels > 2) {
    std::fprintf(stderr, "mervo-sound: %s: only mono or stereo PCM converts to MP3\n", in.c_str());
    return 1;
  }
  // A take cut off by a crash converts with what it holds; a file holding none of its sound
  // would give an MP3 of nothing.
  if (info.dataSize == 0) {
    std::fprintf(stderr, "mervo-sound: %s: holds no sound (its header states %llu bytes)\n",
                 in.c_str(), static_cast<unsigned long long>(info.statedDataSize));
    return 1;
  }
  StderrPrompts prompts;
  // No engine, so no buffer set: the stage's own minimum accumulation.
  const Mp3Conversion conversion{ReadMp3EncoderLibraryName(ConfigFilePath()), info.format, 0, in};
  if (!ConvertToMp3(conversion, out, prompts)) {
    std::fprintf(stderr, "mervo-sound: %s was not converted\n", in.c_str());
    return 1;
  }
  std::printf("Converted %s (%u Hz, %u channels) into %s\n", in.c_str(), info.format.sampleRate,
              info.format.channels, out.c_str());
  return 0;
}

}  // namespace
}  // namespace mervo

int main(int argc, char** argv) {
  using namespace mervo;
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  // With no arguments the command is empty and falls through to Usage.
  const std::string command = args.size() > 1 ? args[1].toStdString() : "";
  // Converting needs no sound device.
  if (command == "mp3" && args.size() == 4)
    return ConvertToMp3File(args[2].toStdString(), args[3].toStdString());
  // Reports from the device layer go to stderr behind the tool's prefix.
  DeviceSystems devices([](std::string_view report) {
    std::fprintf(stderr, "mervo-sound: %.*s\n", static_cast<int>(report.size()), report.data());
  });
  // The backend is printed first, so the output of every device command names it.
  std::printf("Sound backend: %s\n", std::string(AudioBackendName(devices.Audio())).c_str());
  WaveSystem* const waves = &devices.Waves();
  MixerSystem* const mixers = &devices.Mixers();

  // Each command is taken only with its exact argument count; any other count falls through to
  // Usage.
  if (command == "devices" && args.size() == 2) return Devices(*waves, *mixers);
  // The raw argv text is handed to ParseSeconds.
  if (command == "record" && args.size() == 4)
    return Record(app, *waves, args[2].toStdString(), argv[3]);
  if (command == "play" && args.size() == 3) return Play(app, *waves, args[2].toStdString());
  if (command == "take" && args.size() >= 4) return RecordTake(app, *waves, *mixers, args);
  if (command == "take-play" && args.size() == 3) return PlayTake(app, *waves, *mixers, args);
  // simple checks its own arguments; its status 2 becomes the usage text.
  if (command == "simple") {
    const int result = RecordSimple(app, *waves, *mixers, args);
    return result == 2 ? Usage() : result;
  }
  return Usage();
}
