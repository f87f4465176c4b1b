#pragma once

#include "audio/mp3/BeInterface.h"
#include "core/WavFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace mervo {

class Mp3EncoderLibrary;
class Prompts;

// The record the recording engines encode with: MPEG-1, 128 kbit/s constant bit rate, mono or
// joint stereo by `channels`, original flag, info tag, no bit reservoir, the r3mix preset.
BeConfig MakeRecordingConfig(uint32_t sampleRate, uint16_t channels);

// Only 16-bit sound at one of the sample rates MP3 itself has (8000 … 48000 Hz, nine of them) is
// encoded: at any other rate the encoder would resample, or for 0 silently assume 44100 Hz, so
// the MP3 would not be the take. Anything else is told through `prompts` and gives false.
bool CanEncodeMp3(const PcmFormat& format, Prompts& prompts);

// One MP3 file being written: its encoder stream, output buffer and the accumulation buffer that
// cuts incoming PCM blocks of any size into the chunks the encoder takes. An engine has one per
// output (the simple engine two, for its slots); all share the engine's library, which must
// outlive them.
class Mp3Output {
 public:
  Mp3Output(Mp3EncoderLibrary& library, Prompts& prompts);
  // An output still open is closed as by CloseEncoder.
  ~Mp3Output();
  Mp3Output(const Mp3Output&) = delete;
  Mp3Output& operator=(const Mp3Output&) = delete;

  // Starts a stream for 16-bit PCM of `format` and creates the file at `path` (an existing file
  // is replaced). `accumulationBytes` is the engine's buffer-set size (buffer count × buffer
  // size). False, told through the prompts, when the library is not loaded or anything fails;
  // true at once when already open.
  bool OpenEncoder(const std::string& path, const PcmFormat& format, size_t accumulationBytes);
  bool IsOpen() const { return file_ != nullptr; }

  // Takes the next block of PCM and encodes every whole chunk but the last one held. False once
  // encoding has failed; the rest of the input is then not encoded.
  bool FeedPcm(const void* block, size_t bytes);

  // Encodes what is held (padded with silence to a whole chunk), ends the stream, closes the file
  // and writes the info tag into it. False when the file is not complete.
  bool CloseEncoder();

  // Bytes of one encoder call.
  size_t ChunkBytes() const { return chunkBytes_; }

 private:
  bool EncodeChunk(const uint8_t* pcm, size_t bytes);
  // Ends the stream without its last frames and closes the file; the tag is not written.
  void Abandon();

  Mp3EncoderLibrary& library_;
  Prompts& prompts_;
  std::FILE* file_ = nullptr;
  std::string fileName_;
  BeStream stream_ = 0;
  bool streamOpen_ = false;
  bool failed_ = false;
  size_t chunkBytes_ = 0;
  std::vector<uint8_t> output_;
  std::vector<uint8_t> accumulation_;
  size_t fill_ = 0;
};

}  // namespace mervo
