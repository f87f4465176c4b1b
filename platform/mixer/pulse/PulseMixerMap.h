#pragma once

#include "platform/mixer/MixerModel.h"
#include "platform/pulse/PulseServer.h"

#include <string>
#include <vector>

namespace mervo {

// How one model control reads and writes the server.
struct PulseBinding {
  enum class Kind { kSinkVolume, kSinkMute, kLoopbackVolume, kLoopbackMute, kSelector, kSourceVolume };
  uint32_t controlId = 0;
  Kind kind = Kind::kSinkVolume;
  std::string object;  // the sink's or the source's name
  uint32_t index = 0;  // the sink's or the source's index, as change events name it
};

struct PulseMixerMap {
  MixerModel model;
  std::vector<PulseBinding> bindings;
  // The recording lines' sources, in line order; the selector lists them in reverse.
  std::vector<std::string> recordSources;
};

// The server's volume units: PA_VOLUME_NORM (100 %) is the top of every volume control.
inline constexpr uint32_t kPulseVolumeMax = 0x10000U;

// Lays the server out as the mixer model. The speakers: the default sink's volume and mute on
// the destination and on its Wave line, and the Microphone line, which is the loopback of the
// microphone to the default sink. The recording destination: one line per source, the
// microphones and line inputs by their descriptions, then each sink's monitor named
// "混音 (sink)" (`chineseNames`) or "Stereo Mix (sink)", the default sink's last, so that the
// default-line rule picks what the speakers play; each line has its source's volume.
PulseMixerMap MapPulseMixer(const PulseSnapshot& snapshot, bool chineseNames);

}  // namespace mervo
