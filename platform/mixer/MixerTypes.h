#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mervo {

// Result of a mixer call: 0 for success.
using MixerResult = uint32_t;
inline constexpr MixerResult kMixerOk = 0;
inline constexpr MixerResult kMixerError = 1;
inline constexpr MixerResult kMixerBadDeviceId = 2;
inline constexpr MixerResult kMixerInvalidParam = 11;
inline constexpr MixerResult kMixerInvalidLine = 1024;
inline constexpr MixerResult kMixerInvalidControl = 1025;
inline constexpr MixerResult kMixerInvalidValue = 1026;

// Component types of lines.
inline constexpr uint32_t kMixerDstSpeakers = 4;
inline constexpr uint32_t kMixerDstWaveIn = 7;
inline constexpr uint32_t kMixerSrcUndefined = 0x1000;
inline constexpr uint32_t kMixerSrcLine = 0x1002;
inline constexpr uint32_t kMixerSrcMicrophone = 0x1003;
inline constexpr uint32_t kMixerSrcWaveOut = 0x1008;
inline constexpr uint32_t kMixerSrcAnalog = 0x100A;

// Control types, and the bits of a type and of a control's flags that the callers test.
inline constexpr uint32_t kMixerControlVolume = 0x50030001;
inline constexpr uint32_t kMixerControlMute = 0x20010002;
inline constexpr uint32_t kMixerControlMux = 0x70010001;
inline constexpr uint32_t kMixerUnitsMask = 0x000F0000;
inline constexpr uint32_t kMixerUnitsBoolean = 0x00010000;
inline constexpr uint32_t kMixerFlagUniform = 0x1;
inline constexpr uint32_t kMixerFlagMultiple = 0x2;
inline constexpr uint32_t kMixerFlagDisabled = 0x80000000;

// Source number of a line that is a destination itself.
inline constexpr uint32_t kMixerNoSource = 0xFFFFFFFF;

struct MixerCaps {
  std::string name;
  uint32_t destinations = 0;
};

struct MixerLine {
  uint32_t destination = 0;
  uint32_t source = kMixerNoSource;
  uint32_t lineId = 0;
  uint32_t componentType = 0;
  uint32_t channels = 0;
  uint32_t connections = 0;  // sources of a destination
  uint32_t controls = 0;
  std::string shortName;
  std::string name;
};

struct MixerControl {
  uint32_t id = 0;
  uint32_t type = 0;
  uint32_t flags = 0;
  uint32_t multipleItems = 0;  // items of a multiple-item control, 0 otherwise
  std::string shortName;
  std::string name;
  uint32_t minimum = 0;
  uint32_t maximum = 0;
  uint32_t steps = 0;
};

// Number of items a control's values hold per channel.
inline uint32_t MixerItemCount(const MixerControl& control) {
  return (control.flags & kMixerFlagMultiple) ? control.multipleItems : 1;
}

}  // namespace mervo
