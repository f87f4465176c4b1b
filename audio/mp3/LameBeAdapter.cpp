/*
 * Maps the seven stream entry points onto LAME calls found by name at construction. Each entry
 * point first checks with Has that its LAME functions were found, then looks its handle up in the
 * map of streams. A stream goes through init, any number of encode calls, deinit and close. When
 * it asked for a tag, close only marks it closed and records it as the last one; beWriteInfoTag or
 * beWriteVBRHeader later writes the tag and forgets it. Without a tag, close forgets it at once,
 * and the destructor closes every LAME encoder still held.
 */
#include "audio/mp3/LameBeAdapter.h"

#include <lame/lame.h>

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace mervo {
namespace {

// Stream handles are never reused in a process, so a handle kept past an unload or reload of the
// library is refused instead of reaching another encoder.
std::atomic<BeStream> nextStream{1};

// LAME asks for 1.25 × samples + 7200 bytes of output room per call.
uint32_t OutputBufferBytes(uint32_t samplesPerChunk) { return samplesPerChunk * 5 / 4 + 7200; }

}  // namespace

// Every LAME function the adapter calls, named once; the list expands both into the pointer
// members and into their lookups, so a name added here is declared and looked up together.
#define MERVO_LAME_FUNCTIONS(X)   \
  X(lame_init)                    \
  X(lame_close)                   \
  X(lame_set_in_samplerate)       \
  X(lame_set_out_samplerate)      \
  X(lame_set_num_channels)        \
  X(lame_set_mode)                \
  X(lame_set_brate)               \
  X(lame_set_VBR)                 \
  X(lame_set_preset)              \
  X(lame_set_quality)             \
  X(lame_set_original)            \
  X(lame_set_copyright)           \
  X(lame_set_error_protection)    \
  X(lame_set_extension)           \
  X(lame_set_emphasis)            \
  X(lame_set_bWriteVbrTag)        \
  X(lame_set_disable_reservoir)   \
  X(lame_set_strict_ISO)          \
  X(lame_init_params)             \
  X(lame_get_framesize)           \
  X(lame_encode_buffer)           \
  X(lame_encode_buffer_interleaved) \
  X(lame_encode_flush)            \
  X(lame_get_lametag_frame)       \
  X(lame_mp3_tags_fid)            \
  X(get_lame_version)

struct LameBeAdapter::Functions {
// Each pointer takes the exact type of the LAME declaration, so calls through it are type-checked
// like direct calls; it stays null until found.
#define MERVO_LAME_MEMBER(name) decltype(&::name) name = nullptr;
  MERVO_LAME_FUNCTIONS(MERVO_LAME_MEMBER)
#undef MERVO_LAME_MEMBER
};

struct LameBeAdapter::Stream {
  // The LAME encoder this stream owns, released by Forget or by the destructor.
  lame_t flags = nullptr;
  int channels = 1;
  uint32_t outputBufferBytes = 0;
  // Copied from writeVbrHeader; decides whether beCloseStream keeps the stream for a later tag.
  bool writesTag = false;
  // Set when encoding has ended but the stream is kept for its tag; encode, deinit and close then
  // refuse the handle.
  bool closed = false;
};

LameBeAdapter::LameBeAdapter(const SymbolLookup& lookup) : lame_(std::make_unique<Functions>()) {
// A name the library lacks leaves its pointer null, which Has reports later instead of failing
// here.
#define MERVO_LAME_LOOKUP(name) lame_->name = reinterpret_cast<decltype(&::name)>(lookup(#name));
  MERVO_LAME_FUNCTIONS(MERVO_LAME_LOOKUP)
#undef MERVO_LAME_LOOKUP
}

LameBeAdapter::~LameBeAdapter() {
  // Streams never closed, or closed but still waiting for their tag, are released here.
  for (auto& [handle, stream] : streams_) lame_->lame_close(stream.flags);
}

bool LameBeAdapter::Has(BeEntry entry) const {
  const Functions& f = *lame_;
  switch (entry) {
    case BeEntry::kInitStream:
      // lame_close is required too, because a failed lame_init_params closes the new encoder.
      return f.lame_init && f.lame_close && f.lame_set_in_samplerate && f.lame_set_out_samplerate &&
             f.lame_set_num_channels && f.lame_set_mode && f.lame_set_brate && f.lame_set_VBR &&
             f.lame_set_preset && f.lame_set_quality && f.lame_set_original &&
             f.lame_set_copyright && f.lame_set_error_protection && f.lame_set_extension &&
             f.lame_set_emphasis && f.lame_set_bWriteVbrTag && f.lame_set_disable_reservoir &&
             f.lame_set_strict_ISO && f.lame_init_params && f.lame_get_framesize;
    case BeEntry::kEncodeChunk:
      return f.lame_encode_buffer && f.lame_encode_buffer_interleaved;
    case BeEntry::kDeinitStream:
      return f.lame_encode_flush != nullptr;
    case BeEntry::kCloseStream:
      return f.lame_close != nullptr;
    case BeEntry::kVersion:
      return f.get_lame_version != nullptr;
    case BeEntry::kWriteVbrHeader:
      // Both tag entries need lame_close as well, since writing a tag forgets the stream.
      return f.lame_mp3_tags_fid && f.lame_close;
    case BeEntry::kWriteInfoTag:
      return f.lame_get_lametag_frame && f.lame_close;
  }
  // Reached only for a value outside the enumeration.
  return false;
}

LameBeAdapter::Stream* LameBeAdapter::Find(BeStream stream) {
  const auto it = streams_.find(stream);
  return it == streams_.end() ? nullptr : &it->second;
}

// Clearing lastClosed_ to 0 makes beWriteVBRHeader find nothing afterwards, because handles start
// at 1.
void LameBeAdapter::Forget(BeStream stream) {
  if (Stream* s = Find(stream)) lame_->lame_close(s->flags);
  streams_.erase(stream);
  if (lastClosed_ == stream) lastClosed_ = 0;
}

uint32_t LameBeAdapter::beInitStream(const BeConfig& config, uint32_t* samplesPerChunk,
                                     uint32_t* outputBufferBytes, BeStream* stream) {
  if (!Has(BeEntry::kInitStream)) return kBeErrInvalidFormat;
  // A missing function and a non-LAME record are both reported as an invalid format, before any
  // encoder exists.
  if (config.configKind != kBeConfigLame) return kBeErrInvalidFormat;
  // Only constant bit rate is mapped; the presets are none, normal and r3mix.
  const bool knownPreset = config.qualityPreset == kBePresetNone ||
                           config.qualityPreset == kBePresetNormal ||
                           config.qualityPreset == kBePresetR3mix;
  // A mode outside 0 (stereo) to 3 (mono) or a zero sample rate is refused here, so no encoder is
  // created for it.
  if (config.enableVbr || !knownPreset || config.mode < kBeModeStereo ||
      config.mode > kBeModeMono || config.sampleRate == 0)
    return kBeErrInvalidFormatParameters;

  const Functions& f = *lame_;
  lame_t flags = f.lame_init();
  // A null from lame_init is reported as out of handles.
  if (!flags) return kBeErrNoMoreHandles;
  // Every mode but mono takes two channels, joint stereo and dual channel included.
  const int channels = config.mode == kBeModeMono ? 1 : 2;
  // The preset goes first so that every explicit value below overrides what it set.
  if (config.qualityPreset == kBePresetR3mix) f.lame_set_preset(flags, R3MIX);
  f.lame_set_in_samplerate(flags, static_cast<int>(config.sampleRate));
  f.lame_set_out_samplerate(flags, static_cast<int>(config.resampleRate));
  f.lame_set_num_channels(flags, channels);
  // The cast keeps the number, so the kBeMode values must equal LAME's MPEG_mode values.
  f.lame_set_mode(flags, static_cast<MPEG_mode>(config.mode));
  f.lame_set_VBR(flags, vbr_off);
  f.lame_set_brate(flags, static_cast<int>(config.bitRateKbps));
  // With r3mix, a zero quality leaves the preset's setting in place.
  if (config.quality != 0) f.lame_set_quality(flags, config.quality);
  f.lame_set_emphasis(flags, static_cast<int>(config.emphasis));
  f.lame_set_extension(flags, config.privateFlag);
  f.lame_set_error_protection(flags, config.crc);
  f.lame_set_copyright(flags, config.copyright);
  f.lame_set_original(flags, config.original);
  f.lame_set_bWriteVbrTag(flags, config.writeVbrHeader);
  f.lame_set_disable_reservoir(flags, config.noBitReservoir);
  f.lame_set_strict_ISO(flags, config.strictIso);
  // A negative result means LAME refused the settings; the new encoder is closed so nothing is
  // left behind.
  if (f.lame_init_params(flags) < 0) {
    f.lame_close(flags);
    return kBeErrInvalidFormatParameters;
  }

  Stream s;
  s.flags = flags;
  s.channels = channels;
  // LAME's frame size counts samples per channel, so a chunk is frames times channels values: 1152
  // stereo frames give 2304 values and 2304 × 5 / 4 + 7200 = 10080 bytes of room.
  const uint32_t samples = static_cast<uint32_t>(f.lame_get_framesize(flags) * channels);
  s.outputBufferBytes = OutputBufferBytes(samples);
  s.writesTag = config.writeVbrHeader;
  // fetch_add gives handles unique across adapters and threads; the first is 1, so 0 never names a
  // stream.
  const BeStream handle = nextStream.fetch_add(1);
  streams_.emplace(handle, s);
  *samplesPerChunk = samples;
  *outputBufferBytes = s.outputBufferBytes;
  *stream = handle;
  return kBeErrSuccessful;
}

uint32_t LameBeAdapter::beEncodeChunk(BeStream stream, uint32_t valueCount, const int16_t* pcm,
                                      uint8_t* output, uint32_t* outputBytes) {
  if (!Has(BeEntry::kEncodeChunk)) return kBeErrInvalidFormat;
  Stream* s = Find(stream);
  if (!s || s->closed) return kBeErrInvalidHandle;
  // A stereo chunk must hold whole left-right pairs: 2304 values give 1152 frames, while 2303 are
  // refused.
  if (valueCount % s->channels != 0) return kBeErrInvalidFormatParameters;
  const int frames = static_cast<int>(valueCount / s->channels);
  // `output` must hold the room beInitStream reported. For mono, the same samples are passed as
  // both of LAME's channel arrays, and LAME reads only one channel.
  const int room = static_cast<int>(s->outputBufferBytes);
  // LAME reads the samples only; its interleaved call is merely declared without const.
  const int n = s->channels == 2
                    ? lame_->lame_encode_buffer_interleaved(s->flags, const_cast<int16_t*>(pcm),
                                                            frames, output, room)
                    : lame_->lame_encode_buffer(s->flags, pcm, pcm, frames, output, room);
  // LAME returns -1 when the output room is too small; any other negative result is reported as
  // bad parameters.
  if (n < 0) return n == -1 ? kBeErrBufferTooSmall : kBeErrInvalidFormatParameters;
  *outputBytes = static_cast<uint32_t>(n);
  return kBeErrSuccessful;
}

uint32_t LameBeAdapter::beDeinitStream(BeStream stream, uint8_t* output, uint32_t* outputBytes) {
  if (!Has(BeEntry::kDeinitStream)) return kBeErrInvalidFormat;
  Stream* s = Find(stream);
  if (!s || s->closed) return kBeErrInvalidHandle;
  // Flushes the samples LAME still holds into at most the reported room; the stream stays open
  // until beCloseStream.
  const int n = lame_->lame_encode_flush(s->flags, output, static_cast<int>(s->outputBufferBytes));
  if (n < 0) return kBeErrBufferTooSmall;
  *outputBytes = static_cast<uint32_t>(n);
  return kBeErrSuccessful;
}

uint32_t LameBeAdapter::beCloseStream(BeStream stream) {
  Stream* s = Find(stream);
  if (!s || s->closed) return kBeErrInvalidHandle;
  // Without a tag nothing more is needed from the encoder, so it is released now.
  if (!s->writesTag) {
    Forget(stream);
    return kBeErrSuccessful;
  }
  // Only the latest stream closed this way is reachable through beWriteVBRHeader, which takes no
  // handle.
  s->closed = true;
  lastClosed_ = stream;
  return kBeErrSuccessful;
}

uint32_t LameBeAdapter::beVersion(BeVersion* version) {
  if (!Has(BeEntry::kVersion)) return kBeErrInvalidFormat;
  // "3.100" and the like.
  const std::string_view text = lame_->get_lame_version();
  // from_chars stops at the first non-digit, so "3.100" gives major 3 from the start and minor 100
  // from after the dot; text without a dot leaves minor 0.
  const size_t dot = text.find('.');
  unsigned major = 0, minor = 0;
  std::from_chars(text.data(), text.data() + text.size(), major);
  if (dot != std::string_view::npos)
    std::from_chars(text.data() + dot + 1, text.data() + text.size(), minor);
  version->engineMajor = static_cast<uint8_t>(major);
  version->engineMinor = static_cast<uint8_t>(minor);
  return kBeErrSuccessful;
}

uint32_t LameBeAdapter::beWriteVBRHeader(const std::string& fileName) {
  if (!Has(BeEntry::kWriteVbrHeader)) return kBeErrInvalidFormat;
  // The stream is the one beCloseStream recorded last; after it is forgotten, lastClosed_ is 0 and
  // nothing is found.
  const BeStream stream = lastClosed_;
  Stream* s = Find(stream);
  if (!s) return kBeErrInvalidHandle;
  uint32_t result = kBeErrInvalidFormatParameters;
  // r+b opens an existing file for update without truncating it; a file that cannot be opened
  // gives bad parameters.
  if (std::FILE* file = std::fopen(fileName.c_str(), "r+b")) {
    lame_->lame_mp3_tags_fid(s->flags, file);
    result = std::fclose(file) == 0 ? kBeErrSuccessful : kBeErrInvalidFormatParameters;
  }
  // The stream is forgotten whether or not the write worked, so each close allows one tag attempt.
  Forget(stream);
  return result;
}

uint32_t LameBeAdapter::beWriteInfoTag(BeStream stream, const std::string& fileName) {
  if (!Has(BeEntry::kWriteInfoTag)) return kBeErrInvalidFormat;
  Stream* s = Find(stream);
  if (!s || !s->closed) return kBeErrInvalidHandle;
  // The first call, with no buffer, reports the frame's size; a size of zero means there is no
  // tag, and the file is not touched.
  std::vector<uint8_t> frame(lame_->lame_get_lametag_frame(s->flags, nullptr, 0));
  uint32_t result = kBeErrInvalidFormatParameters;
  if (!frame.empty() &&
      lame_->lame_get_lametag_frame(s->flags, frame.data(), frame.size()) == frame.size()) {
    // The encoder left a frame of this size at the start of the stream for the tag.
    if (std::FILE* file = std::fopen(fileName.c_str(), "r+b")) {
      // The file opens positioned at its start, so the frame overwrites the frame the encoder
      // reserved there.
      const bool written = std::fwrite(frame.data(), 1, frame.size(), file) == frame.size();
      // fclose flushes buffered bytes, so its failure counts as a failed write.
      result = std::fclose(file) == 0 && written ? kBeErrSuccessful : kBeErrInvalidFormatParameters;
    }
  }
  // Forgotten on every path past the handle check, success or not.
  Forget(stream);
  return result;
}

}  // namespace mervo
