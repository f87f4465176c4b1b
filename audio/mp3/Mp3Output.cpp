/*
 * Feeds 16-bit PCM into one encoder stream and writes the MP3 bytes to a file. OpenEncoder starts
 * the stream, replaces the file and sizes the buffers. FeedPcm gathers bytes into whole chunks for
 * EncodeChunk. CloseEncoder pads and encodes what is left, flushes, closes the stream and has the
 * tag written into the finished file. A failure sets failed_ or goes through Abandon, which
 * releases the stream, file and buffers; the library must stay loaded from open to close.
 */
#include "audio/mp3/Mp3Output.h"

#include "audio/mp3/LameBeAdapter.h"
#include "audio/mp3/Mp3EncoderLibrary.h"
#include "core/Prompts.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>

namespace mervo {
namespace {

constexpr uint32_t kRecordingBitRateKbps = 128;

std::string WithCode(std::string_view text, uint32_t code) {
  return std::string(text) + " (" + std::to_string(code) + ")";
}

}  // namespace

// 128 kbps constant rate on the r3mix preset, one channel as mono and more as joint stereo, with a
// tag frame reserved.
BeConfig MakeRecordingConfig(uint32_t sampleRate, uint16_t channels) {
  BeConfig config;
  config.configKind = kBeConfigLame;
  config.structVersion = kLameConfigVersion;
  config.structSizeBytes = kLameConfigSizeBytes;
  config.sampleRate = sampleRate;
  config.resampleRate = 0;
  config.mode = channels == 1 ? kBeModeMono : kBeModeJointStereo;
  config.bitRateKbps = kRecordingBitRateKbps;
  config.maxBitRateKbps = 0;
  config.qualityPreset = kBePresetR3mix;
  config.mpegVersion = kBeMpeg1;
  config.original = true;
  config.writeVbrHeader = true;
  config.noBitReservoir = true;
  return config;
}

bool CanEncodeMp3(const PcmFormat& format, Prompts& prompts) {
  // Only 16-bit samples pass, matching the int16_t chunks that EncodeChunk hands the encoder.
  if (format.bitsPerSample != 16) {
    prompts.ShowMessage("Cannot record 8 bits mp3", PromptIcon::kError);
    return false;
  }
  constexpr uint32_t kMp3RatesHz[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
  if (std::find(std::begin(kMp3RatesHz), std::end(kMp3RatesHz), format.sampleRate) ==
      std::end(kMp3RatesHz)) {
    prompts.ShowMessage("Cannot encode mp3 at " + std::to_string(format.sampleRate) + " Hz",
                        PromptIcon::kError);
    return false;
  }
  return true;
}

Mp3Output::Mp3Output(Mp3EncoderLibrary& library, Prompts& prompts)
    : library_(library), prompts_(prompts) {}

Mp3Output::~Mp3Output() { CloseEncoder(); }

bool Mp3Output::OpenEncoder(const std::string& path, const PcmFormat& format,
                            size_t accumulationBytes) {
  if (!library_.IsLoaded()) return false;
  // An open output keeps its file: a second open, even with another path, just returns true.
  if (IsOpen()) return true;
  fileName_ = path;
  failed_ = false;
  LameBeAdapter& be = library_.EntryPoints();
  uint32_t samplesPerChunk = 0;
  uint32_t outputBytes = 0;
  const uint32_t result = be.beInitStream(MakeRecordingConfig(format.sampleRate, format.channels),
                                          &samplesPerChunk, &outputBytes, &stream_);
  if (result != kBeErrSuccessful) {
    prompts_.ShowMessage(WithCode("Error opening encoding stream", result), PromptIcon::kError);
    return false;
  }
  // Marked open before the file exists, so that Abandon in the later failure paths closes the
  // stream.
  streamOpen_ = true;
  // samplesPerChunk counts 16-bit values, so 2304 values make 2 × 2304 = 4608 bytes.
  chunkBytes_ = format.bitsPerSample / 8 * samplesPerChunk;

  // Replace a file, never a device or folder that happens to bear the name.
  std::error_code error;
  // symlink_status does not follow links, so a link is removed itself rather than its target.
  const auto status = std::filesystem::symlink_status(path, error);
  if (std::filesystem::is_regular_file(status) || std::filesystem::is_symlink(status))
    std::filesystem::remove(path, error);
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    Abandon();
    prompts_.ShowMessage("Error creating file " + path, PromptIcon::kError);
    return false;
  }
  try {
    // For example, accumulationBytes 4096 with 4608-byte chunks gives a 9216-byte buffer.
    output_.assign(outputBytes, 0);
    // Room for a whole chunk behind one held, so that a block of any size is taken in steps and
    // never cut.
    accumulation_.assign(std::max(accumulationBytes, 2 * chunkBytes_), 0);
  } catch (const std::bad_alloc&) {
    Abandon();
    prompts_.ShowMessage("Out of memory", PromptIcon::kError);
    return false;
  }
  fill_ = 0;
  return true;
}

bool Mp3Output::FeedPcm(const void* block, size_t bytes) {
  if (!IsOpen() || failed_ || !library_.IsLoaded()) return false;
  const auto* in = static_cast<const uint8_t*>(block);
  while (bytes > 0) {
    // take is bounded by the free room, so a large block is copied over several passes of the
    // outer loop.
    const size_t take = std::min(bytes, accumulation_.size() - fill_);
    std::memcpy(accumulation_.data() + fill_, in, take);
    fill_ += take;
    in += take;
    bytes -= take;
    // One chunk always stays behind between blocks.
    while (fill_ > chunkBytes_) {
      // Encoding stops once fill_ is down to chunkBytes_. With 9216 bytes of room and 4096-byte
      // blocks, the second block brings fill_ to 8192; one 4608-byte chunk is encoded and 3584
      // bytes remain.
      if (!EncodeChunk(accumulation_.data(), chunkBytes_)) return false;
      fill_ -= chunkBytes_;
      // memmove, because the remaining bytes and their new place overlap.
      std::memmove(accumulation_.data(), accumulation_.data() + chunkBytes_, fill_);
    }
  }
  return true;
}

bool Mp3Output::EncodeChunk(const uint8_t* pcm, size_t bytes) {
  LameBeAdapter& be = library_.EntryPoints();
  uint32_t encoded = 0;
  // bytes / 2 is the count of 16-bit values. On an encoding error the stream is closed here, and
  // failed_ makes later feeds fail and the close abandon.
  const uint32_t result =
      be.beEncodeChunk(stream_, static_cast<uint32_t>(bytes / 2),
                       reinterpret_cast<const int16_t*>(pcm), output_.data(), &encoded);
  if (result != kBeErrSuccessful) {
    be.beCloseStream(stream_);
    streamOpen_ = false;
    failed_ = true;
    prompts_.ShowMessage(WithCode("m_ForMp3_Proc_hEncodeChunk() failed", result),
                         PromptIcon::kError);
    return false;
  }
  // A write error leaves the stream open; failed_ sends the next CloseEncoder to Abandon.
  if (std::fwrite(output_.data(), 1, encoded, file_) != encoded) {
    failed_ = true;
    prompts_.ShowMessage("Output file write error", PromptIcon::kError);
    return false;
  }
  return true;
}

bool Mp3Output::CloseEncoder() {
  if (!IsOpen()) return false;
  // After a failure nothing more is encoded; stream and file are dropped as they are.
  if (failed_ || !library_.IsLoaded()) {
    Abandon();
    return false;
  }
  LameBeAdapter& be = library_.EntryPoints();
  if (fill_ > 0) {
    // The held bytes are padded with silence to a whole chunk: with 3000 of 4608 bytes held, bytes
    // 3000 to 4607 become zero.
    std::fill(accumulation_.begin() + static_cast<std::ptrdiff_t>(fill_),
              accumulation_.begin() + static_cast<std::ptrdiff_t>(chunkBytes_), 0);
    fill_ = 0;
    if (!EncodeChunk(accumulation_.data(), chunkBytes_)) {
      Abandon();
      return false;
    }
  }
  uint32_t encoded = 0;
  // Flushes into the same output buffer, whose size the stream reported at init.
  const uint32_t result = be.beDeinitStream(stream_, output_.data(), &encoded);
  if (result != kBeErrSuccessful) {
    Abandon();
    prompts_.ShowMessage(WithCode("beExitStream failed", result), PromptIcon::kError);
    return false;
  }
  const bool written = std::fwrite(output_.data(), 1, encoded, file_) == encoded;
  // The stream is closed before the tag is written, since both tag writers work only on a closed
  // stream.
  be.beCloseStream(stream_);
  streamOpen_ = false;
  output_ = {};
  accumulation_ = {};
  // Buffered bytes reach the disk at the close: a failure there is a short write too.
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!written || !closed) {
    prompts_.ShowMessage("Output file write error", PromptIcon::kError);
    return false;
  }
  // The info tag is preferred. Otherwise the VBR header entry finds the stream just closed as the
  // most recently closed one.
  if (be.Has(BeEntry::kWriteInfoTag))
    be.beWriteInfoTag(stream_, fileName_);
  else
    be.beWriteVBRHeader(fileName_);
  return true;
}

void Mp3Output::Abandon() {
  // Each step checks its own state, so Abandon works after any partial open or close, and when
  // called twice.
  if (streamOpen_ && library_.IsLoaded()) library_.EntryPoints().beCloseStream(stream_);
  streamOpen_ = false;
  if (file_) std::fclose(file_);
  file_ = nullptr;
  output_ = {};
  accumulation_ = {};
  fill_ = 0;
}

}  // namespace mervo
