#pragma once

#include "platform/mixer/MixerModel.h"

#include <string>
#include <vector>

namespace mervo {

// What the mixer needs to know of one ALSA simple-mixer element.
struct AlsaElementInfo {
  std::string name;
  bool playbackVolume = false;
  bool playbackSwitch = false;
  bool playbackMono = false;
  long playbackMin = 0, playbackMax = 0;
  bool captureVolume = false;
  bool captureSwitch = false;
  bool captureMono = false;
  long captureMin = 0, captureMax = 0;
  std::vector<std::string> captureItems;  // items of a capture-source enumeration
};

// How one model control reads and writes the card.
struct AlsaBinding {
  enum class Kind { kPlaybackVolume, kPlaybackMute, kCaptureVolume, kSourceEnum, kSourceSwitches };
  uint32_t controlId = 0;
  Kind kind = Kind::kPlaybackVolume;
  size_t element = 0;            // the element it acts on (for kSourceSwitches unused)
  long rawMin = 0, rawMax = 0;   // the element's range, shown as 0…kVolumeMax
  std::vector<size_t> switches;  // kSourceSwitches: the capture-switch element of each source
};

struct AlsaMixerMap {
  MixerModel model;
  std::vector<AlsaBinding> bindings;
};

inline constexpr uint32_t kAlsaVolumeMax = 65535;

// Lays a card's elements out as the mixer model: the speakers with "Master" on the destination,
// "PCM" (or "Master") as the wave output, "Mic" and "Line" as microphone and line in; the
// recording destination with one source per item of the capture-source enumeration (the item's
// own capture volume, else "Capture"), or else one per element with a capture switch; its
// selector lists the sources in reverse order.
AlsaMixerMap MapAlsaMixer(const std::string& cardName, const std::vector<AlsaElementInfo>& elements);

// The element's raw value as 0…kAlsaVolumeMax and back.
uint32_t AlsaToMixerVolume(long raw, long rawMin, long rawMax);
long MixerToAlsaVolume(uint32_t value, long rawMin, long rawMax);

}  // namespace mervo
