/*
 * Exposes the sound server as one mixer device whose layout comes from MapPulseMixer at open time
 * and whose values are read from and written to the server on each call. Each control id is looked
 * up in the binding list to choose the server call: sink or source volume and mute, the microphone
 * loopback, or the process-wide recording selection. When a notify sink is given, server change
 * events arriving on the connection's thread are matched against the bindings and posted as change
 * notices to the thread that built the device. The layout stays fixed for the device's lifetime,
 * so sinks or sources added later appear only after a new Open.
 */
#include "platform/mixer/pulse/PulseMixerSystem.h"

#include "platform/mixer/pulse/PulseMixerMap.h"

#include <QObject>
#include <QPointer>

#include <pulse/subscribe.h>

#include <cstdlib>
#include <string_view>

namespace mervo {
namespace {

// The first of LC_ALL, LC_MESSAGES and LANG that is set and non-empty decides alone. With
// LC_MESSAGES="en_US.UTF-8" and LANG="zh_CN.UTF-8" the result is false, because LANG is never
// reached.
bool ChineseMessages() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return std::string_view(value).substr(0, 2) == "zh";
  }
  return false;
}

class PulseMixerDevice final : public MixerModelDevice {
 public:
  PulseMixerDevice(std::shared_ptr<PulseServer> server, PulseMixerMap map, MixerNotifySink* sink)
      : MixerModelDevice(std::move(map.model), sink),
        server_(std::move(server)),
        bindings_(std::move(map.bindings)),
        recordSources_(std::move(map.recordSources)),
        sink_(sink),
        receiver_(std::make_unique<QObject>()) {
    // Without a sink nothing listens, and listener_ stays 0 so the destructor removes nothing.
    if (!sink_) return;
    // The listener runs on the connection's thread: it only posts to this thread's receiver,
    // whose destruction drops what is still posted.
    QObject* receiver = receiver_.get();
    listener_ = server_->AddListener([this, receiver](uint32_t facility, uint32_t index) {
      // One event can post several notices. A change on the default sink, for example, posts the
      // ids of both the speakers' and the Wave line's volume and mute controls.
      for (const PulseBinding& binding : bindings_) {
        if (!Concerns(binding, facility, index)) continue;
        const uint32_t controlId = binding.controlId;
        // The queued call captures the sink pointer and the id by value, not the device.
        MixerNotifySink* sink = sink_;
        QMetaObject::invokeMethod(
            receiver, [sink, controlId] { sink->OnMixerControlChange(controlId); },
            Qt::QueuedConnection);
      }
    });
  }
  // RemoveListener takes the loop lock, so once it returns no listener call is running with this
  // device's pointer. receiver_ is destroyed afterwards and drops the posts still queued.
  ~PulseMixerDevice() override {
    if (listener_) server_->RemoveListener(listener_);
  }

 protected:
  MixerResult ReadValues(const MixerControl& control, std::vector<uint32_t>* values) override {
    const PulseBinding* binding = Find(control.id);
    if (!binding) return kMixerInvalidControl;
    // Volume reads are fitted to the number of values the model stores for this control, not to
    // the server's channel count.
    const size_t stored = Stored(control);
    PulseLevels levels;
    switch (binding->kind) {
      case PulseBinding::Kind::kSinkVolume:
      case PulseBinding::Kind::kSourceVolume: {
        const bool ok = binding->kind == PulseBinding::Kind::kSinkVolume
                            ? server_->SinkLevels(binding->object, &levels)
                            : server_->SourceLevels(binding->object, &levels);
        if (!ok || levels.volumes.empty()) return kMixerError;
        *values = Fit(levels.volumes, stored);
        return kMixerOk;
      }
      case PulseBinding::Kind::kSinkMute:
        if (!server_->SinkLevels(binding->object, &levels)) return kMixerError;
        *values = {levels.muted ? 1u : 0u};
        return kMixerOk;
      case PulseBinding::Kind::kLoopbackVolume:
        *values = Fit(server_->LoopbackVolume(), stored);
        return kMixerOk;
      case PulseBinding::Kind::kLoopbackMute:
        *values = {server_->LoopbackOn() ? 0u : 1u};
        return kMixerOk;
      case PulseBinding::Kind::kSelector: {
        const std::string selected = server_->SelectedSource();
        // Items are reversed against recordSources_. With sources {mic, line, monitor} and line
        // selected, i is 1 and the values become {0,1,0}; with monitor selected they become
        // {1,0,0}. A selection that matches no line leaves every item at 0.
        values->assign(stored, 0);
        for (size_t i = 0; i < recordSources_.size() && i < stored; ++i)
          if (recordSources_[i] == selected) (*values)[stored - 1 - i] = 1;
        return kMixerOk;
      }
    }
    return kMixerError;
  }

  MixerResult WriteValues(const MixerControl& control,
                          const std::vector<uint32_t>& values) override {
    const PulseBinding* binding = Find(control.id);
    if (!binding) return kMixerInvalidControl;
    bool ok = false;
    switch (binding->kind) {
      case PulseBinding::Kind::kSinkVolume:
        ok = server_->SetSinkVolume(binding->object, values);
        break;
      case PulseBinding::Kind::kSourceVolume:
        ok = server_->SetSourceVolume(binding->object, values);
        break;
      case PulseBinding::Kind::kSinkMute:
        ok = server_->SetSinkMute(binding->object, values[0] != 0);
        break;
      case PulseBinding::Kind::kLoopbackVolume:
        ok = server_->SetLoopbackVolume(values);
        break;
      case PulseBinding::Kind::kLoopbackMute:
        // Writing a mute of 0 loads the loopback and writing 1 unloads it.
        ok = server_->SetLoopback(values[0] == 0);
        break;
      case PulseBinding::Kind::kSelector: {
        const size_t items = values.size();
        // Each set item selects its source in turn, so with several set the last call wins.
        // {1,0,1} over three sources selects recordSources_[2] and then recordSources_[0].
        for (size_t i = 0; i < items; ++i)
          if (values[i]) server_->SelectSource(recordSources_[items - 1 - i]);
        // Selection only changes a name held in this process, so it always reports success.
        ok = true;
        break;
      }
    }
    return ok ? kMixerOk : kMixerError;
  }

 private:
  // Whether a change event of the server touches the control's value.
  static bool Concerns(const PulseBinding& binding, uint32_t facility, uint32_t index) {
    // Sink and source bindings match on the event's object index. Loopback controls match any
    // sink-input event, because the module's input index is not kept in the binding.
    switch (binding.kind) {
      case PulseBinding::Kind::kSinkVolume:
      case PulseBinding::Kind::kSinkMute:
        return facility == PA_SUBSCRIPTION_EVENT_SINK && index == binding.index;
      case PulseBinding::Kind::kSourceVolume:
        return facility == PA_SUBSCRIPTION_EVENT_SOURCE && index == binding.index;
      case PulseBinding::Kind::kLoopbackVolume:
      case PulseBinding::Kind::kLoopbackMute:
        return facility == PA_SUBSCRIPTION_EVENT_SINK_INPUT;
      case PulseBinding::Kind::kSelector:
        return false;  // the selection is this process's own
    }
    return false;
  }

  // A server's channels as the line's: extra channels are left out, a missing one repeats the
  // last.
  static std::vector<uint32_t> Fit(std::vector<uint32_t> volumes, size_t channels) {
    // For a stereo line, server volumes {30000, 40000, 70000} give {30000, 40000}, and a single
    // {70000} gives {65536, 65536} after the cap at kPulseVolumeMax. An empty list gives zeros.
    if (volumes.empty()) volumes.push_back(0);
    volumes.resize(channels, volumes.back());
    for (uint32_t& volume : volumes) volume = std::min(volume, kPulseVolumeMax);
    return volumes;
  }

  const PulseBinding* Find(uint32_t controlId) const {
    for (const PulseBinding& binding : bindings_)
      if (binding.controlId == controlId) return &binding;
    return nullptr;
  }
  size_t Stored(const MixerControl& control) const {
    const MixerModelLine* line = nullptr;
    Model().FindControl(control.id, &line);
    // The stored count is the control's stored channels on its line times its item count, so a
    // selector holds one value per recording line.
    return MixerStoredChannels(control, line->line) * MixerItemCount(control);
  }

  std::shared_ptr<PulseServer> server_;
  std::vector<PulseBinding> bindings_;
  std::vector<std::string> recordSources_;
  MixerNotifySink* sink_;
  std::unique_ptr<QObject> receiver_;
  int listener_ = 0;
};

}  // namespace

MixerResult PulseMixerSystem::Open(uint32_t id, MixerNotifySink* sink,
                                   std::unique_ptr<MixerDevice>* device) {
  // Only id 0 exists, and only while a server connection was obtained.
  if (!server_ || id != 0) return kMixerBadDeviceId;
  PulseSnapshot snapshot;
  // A failed snapshot fails the open rather than building an empty layout.
  if (!server_->Snapshot(&snapshot)) return kMixerError;
  *device = std::make_unique<PulseMixerDevice>(server_, MapPulseMixer(snapshot, ChineseMessages()),
                                               sink);
  return kMixerOk;
}

}  // namespace mervo
