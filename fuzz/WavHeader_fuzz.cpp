// The WAV reader's chunk walk over any bytes: the tools, the virtual card and MP3 conversion read
// files this program did not write.
#include "core/WavFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  std::string error;
  const auto info = mervo::ParseWavHeader(bytes, bytes.size(), &error);
  if (!info) {
    if (error.empty()) std::abort();
    return 0;
  }
  // What every reader relies on: the data lies inside the file and a frame is never empty.
  if (info->dataOffset > size || info->dataSize > size - info->dataOffset ||
      info->format.BlockAlign() == 0 || info->format.sampleRate == 0)
    std::abort();
  return 0;
}
