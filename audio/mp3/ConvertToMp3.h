#pragma once

#include "core/WavFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace mervo {

class Prompts;

// What a conversion of a finished take needs from its engine.
struct Mp3Conversion {
  std::string libraryName;       // the encoder library to load for this conversion
  PcmFormat format;              // the engine's current format; the take's header is not asked
  size_t accumulationBytes = 0;  // the engine's buffer-set size
  std::string takePath;          // the WAV take to convert
  // Called after each block with the sound bytes read so far and the take's sound bytes, on
  // the converting thread; false abandons the conversion. None: the take is converted whole.
  std::function<bool(uint64_t done, uint64_t total)> progress;
};

// The take's samples read in blocks of this size.
inline constexpr size_t kConvertBlockBytes = 4096;

// Converts the take into an MP3 file at `destination`, loading the encoder library for this
// conversion only. A take that cannot be read gives false before anything is created; every
// encoder failure is told through `prompts` and gives false. An abandoned conversion removes
// the unfinished file and gives false without a message. Runs on any thread; `prompts` is
// called on that thread.
bool ConvertToMp3(const Mp3Conversion& conversion, const std::string& destination,
                  Prompts& prompts);

}  // namespace mervo
