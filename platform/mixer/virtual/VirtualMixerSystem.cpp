/*
 * Implements an in-process mixer with a fixed layout and no sound hardware behind it. Model()
 * builds the numbered model, and a single shared value table keyed by control id is built from it
 * on first use. Every device opened forwards its reads and writes to that table under one mutex,
 * so a value written through one device is read back through any other.
 */
#include "platform/mixer/virtual/VirtualMixerSystem.h"

#include <map>
#include <mutex>

namespace mervo {
namespace {

constexpr uint32_t kInitialVolume = 49152;

MixerControl Volume(const std::string& lineName) {
  return MixerVolumeControl(lineName, VirtualMixerSystem::kVolumeMax);
}

MixerModelLine Line(uint32_t type, uint32_t channels, const std::string& shortName,
                    const std::string& name, std::vector<MixerControl> controls) {
  MixerModelLine line;
  line.line.componentType = type;
  line.line.channels = channels;
  line.line.shortName = shortName;
  line.line.name = name;
  line.controls = std::move(controls);
  return line;
}

// The values every open device shares, made from the model's defaults on first use.
class VirtualMixerState {
 public:
  static VirtualMixerState& Instance() {
    // A function-local static builds the table once, on the first Read or Write, and its
    // construction is thread-safe under C++11.
    static VirtualMixerState state;
    return state;
  }
  MixerResult Read(uint32_t id, std::vector<uint32_t>* values) {
    std::lock_guard lock(mutex_);
    auto found = values_.find(id);
    // An id outside the model yields kMixerInvalidControl and leaves values untouched.
    if (found == values_.end()) return kMixerInvalidControl;
    *values = found->second;
    return kMixerOk;
  }
  MixerResult Write(uint32_t id, const std::vector<uint32_t>& values) {
    std::lock_guard lock(mutex_);
    auto found = values_.find(id);
    if (found == values_.end()) return kMixerInvalidControl;
    // The whole stored vector is replaced by the written one.
    found->second = values;
    return kMixerOk;
  }

 private:
  VirtualMixerState() {
    const MixerModel model = VirtualMixerSystem::Model();
    auto initialise = [&](const MixerModelLine& line) {
      for (const MixerControl& control : line.controls) {
        const uint32_t items = MixerItemCount(control);
        std::vector<uint32_t> values(MixerStoredChannels(control, line.line) * items);
        // Volumes start at kInitialVolume and mutes at 0. A selector sets only the last item
        // within each run of items values, so with three items a run is {0, 0, 1}, which in the
        // reversed listing is the first recording line, Microphone.
        for (size_t i = 0; i < values.size(); ++i)
          values[i] = control.type == kMixerControlVolume ? kInitialVolume
                      : control.type == kMixerControlMux  ? (i % items == items - 1)
                                                          : 0;
        values_[control.id] = values;
      }
    };
    // Walks each destination line and then its source lines, so every control in the model gets an
    // entry.
    for (const MixerModelDestination& dest : model.destinations) {
      initialise(dest.line);
      for (const MixerModelLine& source : dest.sources) initialise(source);
    }
  }

  std::mutex mutex_;
  std::map<uint32_t, std::vector<uint32_t>> values_;
};

class VirtualMixerDevice final : public MixerModelDevice {
 public:
  explicit VirtualMixerDevice(MixerNotifySink* sink)
      : MixerModelDevice(VirtualMixerSystem::Model(), sink) {}

 protected:
  MixerResult ReadValues(const MixerControl& control, std::vector<uint32_t>* values) override {
    // Reads and writes go straight to the shared table, whichever device they come through.
    return VirtualMixerState::Instance().Read(control.id, values);
  }
  MixerResult WriteValues(const MixerControl& control,
                          const std::vector<uint32_t>& values) override {
    return VirtualMixerState::Instance().Write(control.id, values);
  }
};

}  // namespace

// The model is rebuilt on each call. The shared table and each device take their ids from their
// own copies, so they agree only while this layout and its order stay the same.
MixerModel VirtualMixerSystem::Model() {
  MixerModel model;
  model.name = "Virtual Sound Card Mixer";

  MixerModelDestination speakers;
  speakers.line = Line(kMixerDstSpeakers, 2, "Volume", "Volume Control",
                       {Volume("Volume Control"), MixerMuteControl("Volume Control")});
  speakers.sources.push_back(
      Line(kMixerSrcWaveOut, 2, "Wave", "Wave", {Volume("Wave"), MixerMuteControl("Wave")}));
  speakers.sources.push_back(Line(kMixerSrcMicrophone, 1, "Microphone", "Microphone",
                                  {Volume("Microphone"), MixerMuteControl("Microphone")}));
  model.destinations.push_back(std::move(speakers));

  // The selector lists its items in the reverse order of the source lines, as the recording
  // lines' selection expects.
  MixerControl selector;
  selector.type = kMixerControlMux;
  selector.flags = kMixerFlagUniform | kMixerFlagMultiple;
  // Three items, one per recording source line below; the maximum of 2 and the three steps follow
  // from that count.
  selector.multipleItems = 3;
  selector.shortName = "Mux";
  selector.name = "Recording Source";
  selector.maximum = 2;
  selector.steps = 3;
  MixerModelDestination recording;
  // The selector is the only control on the recording destination's own line.
  recording.line = Line(kMixerDstWaveIn, 2, "Recording", "Recording Control", {selector});
  recording.sources.push_back(Line(kMixerSrcMicrophone, 1, "Microphone", "Microphone",
                                   {Volume("Microphone")}));
  recording.sources.push_back(Line(kMixerSrcLine, 2, "Line In", "Line In", {Volume("Line In")}));
  recording.sources.push_back(
      Line(kMixerSrcAnalog, 2, "Stereo Mix", "Stereo Mix", {Volume("Stereo Mix")}));
  model.destinations.push_back(std::move(recording));

  model.Finish();
  return model;
}

MixerResult VirtualMixerSystem::Open(uint32_t id, MixerNotifySink* sink,
                                     std::unique_ptr<MixerDevice>* device) {
  // Any id but 0 fails; the sink is handed to the device as given.
  if (id != 0) return kMixerBadDeviceId;
  *device = std::make_unique<VirtualMixerDevice>(sink);
  return kMixerOk;
}

}  // namespace mervo
