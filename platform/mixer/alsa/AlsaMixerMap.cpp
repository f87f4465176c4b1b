/*
 * Turns the ALSA simple-mixer elements of one card into a MixerModel plus bindings telling the
 * device which element and raw range each control uses. A Builder makes each line and records a
 * pending binding per control in the order the model will number them; after Finish assigns IDs,
 * Bindings pairs the two lists by position. The volume converters scale an element's raw range to
 * and from 0…kAlsaVolumeMax.
 */
#include "platform/mixer/alsa/AlsaMixerMap.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace mervo {
namespace {

// Index of the first element with exactly that name that also passes `wanted`; nullopt otherwise.
std::optional<size_t> Find(const std::vector<AlsaElementInfo>& elements, const std::string& name,
                           bool (*wanted)(const AlsaElementInfo&)) {
  for (size_t i = 0; i < elements.size(); ++i)
    if (elements[i].name == name && wanted(elements[i])) return i;
  return std::nullopt;
}

bool HasPlaybackVolume(const AlsaElementInfo& e) { return e.playbackVolume; }
bool HasCaptureVolume(const AlsaElementInfo& e) { return e.captureVolume; }

// Tests run in this order, so a name containing both "Mic" and "Line" counts as a microphone.
uint32_t SourceType(const std::string& name) {
  if (name.find("Mic") != std::string::npos) return kMixerSrcMicrophone;
  if (name.find("Line") != std::string::npos) return kMixerSrcLine;
  if (name.find("Mix") != std::string::npos) return kMixerSrcAnalog;
  return kMixerSrcUndefined;
}

// Any type other than the volume type yields a 0…1 control named as a mute.
MixerControl Control(uint32_t type, const std::string& lineName, uint32_t flags) {
  MixerControl control;
  control.type = type;
  control.flags = flags;
  const bool volume = type == kMixerControlVolume;
  control.shortName = volume ? "Volume" : "Mute";
  control.name = lineName + (volume ? " Volume" : " Mute");
  control.maximum = volume ? kAlsaVolumeMax : 1;
  control.steps = volume ? kAlsaVolumeMax : 1;
  return control;
}

class Builder {
 public:
  explicit Builder(const std::vector<AlsaElementInfo>& elements) : elements_(elements) {}

  // A line with the playback volume and switch of `element`.
  MixerModelLine PlaybackLine(uint32_t type, const std::string& name, size_t element) {
    // Stereo unless the element's playback side is mono; volume is added before mute, matching the
    // order the pending bindings are recorded in.
    const AlsaElementInfo& e = elements_[element];
    MixerModelLine line;
    line.line.componentType = type;
    line.line.channels = e.playbackMono ? 1 : 2;
    line.line.shortName = line.line.name = name;
    if (e.playbackVolume) {
      line.controls.push_back(Control(kMixerControlVolume, name, 0));
      pending_.push_back({0, AlsaBinding::Kind::kPlaybackVolume, element, e.playbackMin,
                          e.playbackMax, {}});
    }
    if (e.playbackSwitch) {
      line.controls.push_back(Control(kMixerControlMute, name, kMixerFlagUniform));
      pending_.push_back({0, AlsaBinding::Kind::kPlaybackMute, element, 0, 1, {}});
    }
    return line;
  }

  // Capture lines get at most a volume, never a mute; without a volume element they report 2
  // channels and no controls.
  MixerModelLine CaptureLine(const std::string& name, std::optional<size_t> volume) {
    MixerModelLine line;
    line.line.componentType = SourceType(name);
    line.line.shortName = line.line.name = name;
    line.line.channels = 2;
    if (volume) {
      const AlsaElementInfo& e = elements_[*volume];
      line.line.channels = e.captureMono ? 1 : 2;
      line.controls.push_back(Control(kMixerControlVolume, name, 0));
      pending_.push_back(
          {0, AlsaBinding::Kind::kCaptureVolume, *volume, e.captureMin, e.captureMax, {}});
    }
    return line;
  }

  MixerControl Selector(uint32_t items, AlsaBinding binding) {
    MixerControl control;
    control.type = kMixerControlMux;
    control.flags = kMixerFlagUniform | kMixerFlagMultiple;
    control.multipleItems = items;
    control.shortName = "Mux";
    control.name = "Recording Source";
    // Items are indexes 0…items − 1; an empty list gives maximum 0.
    control.maximum = items ? items - 1 : 0;
    control.steps = items;
    pending_.push_back(std::move(binding));
    return control;
  }

  // The model is built in the order Finish numbers its controls (each destination's own
  // controls, then its sources'), so the bindings made pair up with the controls in turn.
  std::vector<AlsaBinding> Bindings(const MixerModel& model) {
    // Gathered in Finish's numbering order, so position i here matches pending binding i.
    std::vector<const MixerControl*> controls;
    for (const MixerModelDestination& dest : model.destinations) {
      for (const MixerControl& c : dest.line.controls) controls.push_back(&c);
      for (const MixerModelLine& source : dest.sources)
        for (const MixerControl& c : source.controls) controls.push_back(&c);
    }
    std::vector<AlsaBinding> out;
    // Pairing stops at the shorter list; bindings carry controlId 0 until this point.
    for (size_t i = 0; i < controls.size() && i < pending_.size(); ++i) {
      AlsaBinding b = pending_[i];
      b.controlId = controls[i]->id;
      out.push_back(std::move(b));
    }
    return out;
  }

 private:
  const std::vector<AlsaElementInfo>& elements_;
  std::vector<AlsaBinding> pending_;
};

}  // namespace

uint32_t AlsaToMixerVolume(long raw, long rawMin, long rawMax) {
  // An empty or inverted range reads as 0. Example: raw 50 on 0…100 is share 0.5, and 0.5 × 65535
  // = 32767.5 rounds to 32768.
  if (rawMax <= rawMin) return 0;
  const double share = static_cast<double>(raw - rawMin) / static_cast<double>(rawMax - rawMin);
  return static_cast<uint32_t>(std::lround(std::clamp(share, 0.0, 1.0) * kAlsaVolumeMax));
}

long MixerToAlsaVolume(uint32_t value, long rawMin, long rawMax) {
  // The inverse: 32768 on 0…100 gives 32768 / 65535 × 100 ≈ 50.0008, rounded to raw 50, so the
  // round trip returns the original raw value.
  if (rawMax <= rawMin) return rawMin;
  return rawMin + std::lround(static_cast<double>(value) / kAlsaVolumeMax *
                              static_cast<double>(rawMax - rawMin));
}

AlsaMixerMap MapAlsaMixer(const std::string& cardName,
                          const std::vector<AlsaElementInfo>& elements) {
  Builder b(elements);
  AlsaMixerMap map;
  map.model.name = cardName;

  MixerModelDestination speakers;
  // Without a "Master" playback volume the speakers destination still exists, with two channels
  // and no controls.
  const auto master = Find(elements, "Master", HasPlaybackVolume);
  if (master) {
    speakers.line = b.PlaybackLine(kMixerDstSpeakers, "Master", *master);
  } else {
    speakers.line.line.componentType = kMixerDstSpeakers;
    speakers.line.line.channels = 2;
    speakers.line.line.shortName = speakers.line.line.name = "Master";
  }
  const auto wave = Find(elements, "PCM", HasPlaybackVolume);
  // The wave source uses "PCM" when present, else the Master element itself, so two controls then
  // drive one volume; with neither there is no wave source.
  if (wave || master) {
    speakers.sources.push_back(b.PlaybackLine(kMixerSrcWaveOut, "Wave", wave ? *wave : *master));
  }
  for (const auto& [name, type] : {std::pair<std::string, uint32_t>{"Mic", kMixerSrcMicrophone},
                                   {"Line", kMixerSrcLine}}) {
    // Mic and Line are taken with a playback volume or a switch and get whichever of those
    // controls the element has.
    auto found = Find(elements, name, [](const AlsaElementInfo& e) {
      return e.playbackVolume || e.playbackSwitch;
    });
    if (!found) continue;
    speakers.sources.push_back(b.PlaybackLine(type, type == kMixerSrcMicrophone ? "Microphone" : "Line In", *found));
  }
  map.model.destinations.push_back(std::move(speakers));

  MixerModelDestination recording;
  recording.line.line.componentType = kMixerDstWaveIn;
  recording.line.line.channels = 2;
  recording.line.line.shortName = "Recording";
  recording.line.line.name = "Recording Control";
  std::optional<size_t> sourceEnum;
  // Only the first element offering a capture-source enumeration is used.
  for (size_t i = 0; i < elements.size() && !sourceEnum; ++i)
    if (!elements[i].captureItems.empty()) sourceEnum = i;
  const auto capture = Find(elements, "Capture", HasCaptureVolume);
  if (sourceEnum) {
    const std::vector<std::string>& items = elements[*sourceEnum].captureItems;
    recording.line.controls.push_back(b.Selector(
        static_cast<uint32_t>(items.size()),
        {0, AlsaBinding::Kind::kSourceEnum, *sourceEnum, 0, 0, {}}));
    // Each item looks for a same-named element with a capture volume, else falls back to
    // "Capture", else gets no volume; sources sharing "Capture" act on one hardware value.
    for (const std::string& item : items) {
      auto own = Find(elements, item, HasCaptureVolume);
      recording.sources.push_back(b.CaptureLine(item, own ? own : capture));
    }
  } else {
    // Each element with a capture switch becomes a source, except "Capture" itself; with none, the
    // recording destination has neither sources nor selector.
    std::vector<size_t> switches;
    for (size_t i = 0; i < elements.size(); ++i)
      if (elements[i].captureSwitch && elements[i].name != "Capture") switches.push_back(i);
    if (!switches.empty()) {
      recording.line.controls.push_back(b.Selector(
          static_cast<uint32_t>(switches.size()),
          {0, AlsaBinding::Kind::kSourceSwitches, 0, 0, 0, switches}));
      for (size_t i : switches) {
        recording.sources.push_back(b.CaptureLine(elements[i].name,
                          elements[i].captureVolume ? std::optional<size_t>(i) : capture));
      }
    }
  }
  map.model.destinations.push_back(std::move(recording));
  // Finish must come before Bindings, which reads the IDs it assigns.
  map.model.Finish();
  map.bindings = b.Bindings(map.model);
  return map;
}

}  // namespace mervo
