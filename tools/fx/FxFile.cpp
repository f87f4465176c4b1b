/*
 * Turns the parsed options into a processed WAV file. ApplyEffectsToFile gets a temporary path
 * beside the output from CreateReplacement, and Convert streams the input through a CPraEffects
 * chain into that file. Only a complete, flushed result is renamed over the target. Convert checks
 * the header with CheckFormat, configures the chain for the input's sample rate before applying
 * the options, and gives the writer the input's format unchanged. Once the temporary exists, each
 * failure removes it and leaves a message in `error`.
 */
#include "tools/fx/FxFile.h"

#include "core/FileIo.h"
#include "core/WavFile.h"
#include "effects/CPraEffects.h"
#include "tools/fx/FxOptions.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace mervo {
namespace {

// Rates the chain is made for: whole kilohertz for the echo, and bands that fit below half the
// rate.
constexpr uint32_t kMinRateHz = 1000;
constexpr uint32_t kMaxRateHz = 384000;
constexpr size_t kChunkValues = 32768;

// Rejects, in this order, a non-PCM or non-16-bit format, a rate outside the chain's range, a data
// size smaller than the header claims, and a size that is not whole frames. The first failing
// check sets the message.
bool CheckFormat(const WavInfo& info, const std::string& path, std::string* error) {
  const PcmFormat& f = info.format;
  if (info.formatTag != 1 || f.bitsPerSample != 16) {
    *error = path + ": not 16-bit PCM (format " + std::to_string(info.formatTag) + ", " +
             std::to_string(f.bitsPerSample) + " bits)";
    return false;
  }
  if (f.sampleRate < kMinRateHz || f.sampleRate > kMaxRateHz) {
    *error = path + ": sample rate " + std::to_string(f.sampleRate) + " Hz is outside " +
             std::to_string(kMinRateHz) + " … " + std::to_string(kMaxRateHz) + " Hz";
    return false;
  }
  if (info.statedDataSize > info.dataSize) {
    *error = path + ": truncated (the header states " + std::to_string(info.statedDataSize) +
             " bytes of sound, the file holds " + std::to_string(info.dataSize) + ")";
    return false;
  }
  // The reader has made sure the frame size is neither 0 nor wrapped.
  if (info.dataSize % f.BlockAlign() != 0) {
    *error = path + ": " + std::to_string(info.dataSize) + " bytes of sound are not a whole " +
             "number of " + std::to_string(f.BlockAlign()) + "-byte frames";
    return false;
  }
  return true;
}

// Reopens the finished file and fsyncs it, so its bytes reach the disk before the rename makes
// them visible. Once open succeeds, close is always called, and a failure of either fsync or close
// gives false.
bool SyncFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0;
  return close(fd) == 0 && ok;
}

bool Convert(const FxOptions& options, const std::string& temporary, std::string* error) {
  WavReader reader;
  if (!reader.Open(options.input)) {
    *error = reader.Error();
    return false;
  }
  const WavInfo& info = reader.Info();
  if (!CheckFormat(info, options.input, error)) return false;

  CPraEffects fx;
  // The rate is set before ApplyTo, since ApplyTo leaves it to the caller.
  fx.Configure(static_cast<int32_t>(info.format.sampleRate));
  options.ApplyTo(fx);

  WavWriter writer;
  if (!writer.Open(temporary, info.format)) {
    *error = writer.Error();
    return false;
  }
  std::vector<int16_t> chunk(kChunkValues);
  uint64_t left = info.dataSize;
  while (left > 0) {
    // `want` counts bytes, at most 32768 values times 2 = 65536. With 100000 bytes left, the
    // passes take 65536 and then 34464, and want / 2 gives the 16-bit value count for Process.
    const size_t want = static_cast<size_t>(std::min<uint64_t>(left, chunk.size() * 2));
    if (reader.Read(chunk.data(), want) != want) {
      *error = options.input + ": read error";
      return false;
    }
    fx.Process(chunk.data(), want / 2);
    if (!writer.Write(chunk.data(), want)) {
      *error = options.output + ": " + writer.Error();
      return false;
    }
    left -= want;
  }
  // writer.Error() can be empty when only SyncFile failed, hence the fallback text.
  if (!writer.Finalize() || !SyncFile(temporary)) {
    *error = options.output + ": " + (writer.Error().empty() ? "cannot write" : writer.Error());
    return false;
  }
  return true;
}

}  // namespace

bool ApplyEffectsToFile(const FxOptions& options, std::string* error) {
  const auto replacement = CreateReplacement(options.output, error);
  if (!replacement) return false;
  if (!Convert(options, replacement->temporary, error)) {
    std::remove(replacement->temporary.c_str());
    return false;
  }
  // Renames to replacement->target, which CreateReplacement chose and which need not be
  // options.output as typed.
  if (std::rename(replacement->temporary.c_str(), replacement->target.c_str()) != 0) {
    *error = options.output + ": " + std::strerror(errno);
    std::remove(replacement->temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace mervo
