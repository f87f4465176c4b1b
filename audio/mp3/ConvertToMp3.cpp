/*
 * Converts a finished WAV take to MP3. It checks the format, opens the take, loads the encoder
 * library and an output, then feeds the take block by block until it is read out, a block fails or
 * the progress callback says stop.
 */
#include "audio/mp3/ConvertToMp3.h"

#include "audio/mp3/Mp3EncoderLibrary.h"
#include "audio/mp3/Mp3Output.h"

#include <array>
#include <cstdio>

namespace mervo {

bool ConvertToMp3(const Mp3Conversion& conversion, const std::string& destination,
                  Prompts& prompts) {
  if (!CanEncodeMp3(conversion.format, prompts)) return false;
  WavReader take;
  if (!take.Open(conversion.takePath)) return false;

  Mp3EncoderLibrary library(conversion.libraryName);
  if (!library.LoadEncoder(prompts)) return false;
  Mp3Output output(library, prompts);
  if (!output.OpenEncoder(destination, conversion.format, conversion.accumulationBytes))
    return false;
  std::array<uint8_t, kConvertBlockBytes> block;
  const uint64_t total = take.Info().dataSize;
  uint64_t done = 0;
  bool encoded = true;
  bool abandoned = false;
  while (const size_t n = take.Read(block.data(), block.size())) {
    encoded = output.FeedPcm(block.data(), n);
    if (!encoded) break;
    done += n;
    if (conversion.progress && !conversion.progress(done, total)) {
      abandoned = true;
      break;
    }
  }
  take.Close();
  // The encoder is closed even on abandon, so its stream and file are let go before the unfinished
  // file is removed.
  const bool closed = output.CloseEncoder();
  if (abandoned) {
    std::remove(destination.c_str());
    return false;
  }
  return closed && encoded;
}

}  // namespace mervo
