#pragma once

#include <cstdint>

namespace mervo {

// The encoder library's stream interface as the MP3 stage calls it: seven entry points that take
// a configuration record, hand out a stream handle and report every failure as a non-zero code.

using BeStream = uint64_t;

inline constexpr uint32_t kBeErrSuccessful = 0;
inline constexpr uint32_t kBeErrInvalidFormat = 1;
inline constexpr uint32_t kBeErrInvalidFormatParameters = 2;
inline constexpr uint32_t kBeErrNoMoreHandles = 3;
inline constexpr uint32_t kBeErrInvalidHandle = 4;
inline constexpr uint32_t kBeErrBufferTooSmall = 5;

inline constexpr uint32_t kBeConfigLame = 256;
inline constexpr uint32_t kLameConfigVersion = 1;
inline constexpr uint32_t kLameConfigSizeBytes = 331;

inline constexpr int32_t kBeModeStereo = 0;
inline constexpr int32_t kBeModeJointStereo = 1;
inline constexpr int32_t kBeModeDualChannel = 2;
inline constexpr int32_t kBeModeMono = 3;

inline constexpr int32_t kBePresetNone = -1;
inline constexpr int32_t kBePresetNormal = 0;
inline constexpr int32_t kBePresetR3mix = 4;

inline constexpr uint32_t kBeMpeg1 = 1;

// The LAME configuration record, field by field; a zero record is the starting point.
struct BeConfig {
  uint32_t configKind = 0;
  uint32_t structVersion = 0;
  uint32_t structSizeBytes = 0;
  uint32_t sampleRate = 0;
  uint32_t resampleRate = 0;  // 0: the encoder's choice
  int32_t mode = kBeModeStereo;
  uint32_t bitRateKbps = 0;
  uint32_t maxBitRateKbps = 0;
  int32_t qualityPreset = kBePresetNormal;
  uint32_t mpegVersion = 0;
  uint32_t psychoacousticModel = 0;
  uint32_t emphasis = 0;
  bool privateFlag = false;
  bool crc = false;
  bool copyright = false;
  bool original = false;
  bool writeVbrHeader = false;
  bool enableVbr = false;
  int32_t vbrQuality = 0;
  uint32_t abrBitRateKbps = 0;
  int32_t vbrMethod = 0;
  bool noBitReservoir = false;
  bool strictIso = false;
  uint16_t quality = 0;  // 0: the encoder's default
};

// What beVersion reports; the stage asks for it once and does not use the answer.
struct BeVersion {
  uint8_t engineMajor = 0;
  uint8_t engineMinor = 0;
};

enum class BeEntry {
  kInitStream,
  kEncodeChunk,
  kDeinitStream,
  kCloseStream,
  kVersion,
  kWriteVbrHeader,
  kWriteInfoTag,
};

}  // namespace mervo
