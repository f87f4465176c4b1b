#pragma once

#include "audio/mp3/BeInterface.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace mervo {

// Finds a symbol of a loaded library by name; null when it has none.
using SymbolLookup = std::function<void*(const char* name)>;

// The seven stream entry points built on LAME's own API, whose functions are found through a
// lookup. An entry point whose LAME functions are missing is absent (Has is false) and answers
// kBeErrInvalidFormat. Streams stay with the adapter until their info tag is written or the
// adapter goes, so an unloaded library never leaves an encoder behind.
class LameBeAdapter {
 public:
  explicit LameBeAdapter(const SymbolLookup& lookup);
  ~LameBeAdapter();
  LameBeAdapter(const LameBeAdapter&) = delete;
  LameBeAdapter& operator=(const LameBeAdapter&) = delete;

  bool Has(BeEntry entry) const;

  // Configures an encoder; the outputs are the 16-bit values it takes per call and the output
  // buffer size each call may fill.
  uint32_t beInitStream(const BeConfig& config, uint32_t* samplesPerChunk,
                        uint32_t* outputBufferBytes, BeStream* stream);
  uint32_t beEncodeChunk(BeStream stream, uint32_t valueCount, const int16_t* pcm, uint8_t* output,
                         uint32_t* outputBytes);
  // The last frames, including the frame the info tag later replaces.
  uint32_t beDeinitStream(BeStream stream, uint8_t* output, uint32_t* outputBytes);
  uint32_t beCloseStream(BeStream stream);
  uint32_t beVersion(BeVersion* version);
  // Writes the tag frame of the most recently closed stream into the file by name.
  uint32_t beWriteVBRHeader(const std::string& fileName);
  // Writes the info tag of a closed stream over the first frame of the file.
  uint32_t beWriteInfoTag(BeStream stream, const std::string& fileName);

 private:
  struct Functions;
  struct Stream;

  Stream* Find(BeStream stream);
  void Forget(BeStream stream);

  std::unique_ptr<Functions> lame_;
  std::map<BeStream, Stream> streams_;
  BeStream lastClosed_ = 0;
};

}  // namespace mervo
