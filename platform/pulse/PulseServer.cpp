/*
 * Wraps one PulseAudio client connection driven by a threaded main loop. Public calls take the
 * loop lock, start an operation and block in Await until the loop thread finishes it, so results
 * land in stack-held query structs that the library callbacks fill in. Shared() hands out one
 * connected instance per process through a weak pointer, and subscribed server events reach
 * registered listeners on the loop thread. The instance also keeps state of its own: the recording
 * source chosen by the mixer, the loaded loopback module's index, and the loopback volume to apply
 * whenever that module is loaded.
 */
#include "platform/pulse/PulseServer.h"

#include <pulse/introspect.h>
#include <pulse/subscribe.h>
#include <pulse/rtclock.h>
#include <pulse/timeval.h>
#include <pulse/volume.h>

#include <algorithm>
#include <chrono>
#include <mutex>

namespace mervo {
namespace {

constexpr char kClientName[] = "MervoTape";

// Guards sharedServer. The instance itself is destroyed once its last shared_ptr owner lets go.
std::mutex sharedMutex;
std::weak_ptr<PulseServer> sharedServer;

// A channel count of 0 is treated as 1, missing volumes repeat the last one, and no volumes at all
// mean PA_VOLUME_NORM. {30000} over two channels gives {30000, 30000}, and {10, 20, 30} over two
// gives {10, 20}.
pa_cvolume ToCvolume(const std::vector<uint32_t>& volumes, uint32_t channels) {
  pa_cvolume cv;
  pa_cvolume_init(&cv);
  cv.channels = static_cast<uint8_t>(channels ? channels : 1);
  for (uint32_t c = 0; c < cv.channels; ++c)
    cv.values[c] = volumes.empty() ? PA_VOLUME_NORM : volumes[std::min<size_t>(c, volumes.size() - 1)];
  return cv;
}

std::vector<uint32_t> FromCvolume(const pa_cvolume& cv) {
  return std::vector<uint32_t>(cv.values, cv.values + cv.channels);
}

void OnSuccess(pa_context*, int success, void* result) { *static_cast<bool*>(result) = success; }

template <typename Info>
struct LevelsQuery {
  PulseLevels* levels;
  bool found = false;
  // Called once per matching record and then once more with eol set. found stays false when no
  // record arrived, which the callers turn into failure.
  static void Callback(pa_context*, const Info* info, int eol, void* self) {
    auto* query = static_cast<LevelsQuery*>(self);
    if (eol || !info) return;
    query->levels->volumes = FromCvolume(info->volume);
    query->levels->muted = info->mute;
    query->found = true;
  }
};

// A sink or a source as the program lists it; both info records carry these fields alike.
template <typename Info>
PulseDevice DeviceOf(const Info& info) {
  PulseDevice device;
  device.index = info.index;
  device.name = info.name;
  // The description falls back to the name when the server gives none.
  device.description = info.description ? info.description : info.name;
  device.channels = info.channel_map.channels;
  if (info.active_port) device.activePort = info.active_port->name;
  return device;
}

}  // namespace

// Holds the main loop's lock for the scope. Callers must hold it around every context call and
// around Await, whose wait needs it.
PulseServer::Lock::Lock(const PulseServer& server) : loop_(server.loop_) {
  pa_threaded_mainloop_lock(loop_);
}
PulseServer::Lock::~Lock() { pa_threaded_mainloop_unlock(loop_); }

std::shared_ptr<PulseServer> PulseServer::Shared() {
  std::lock_guard guard(sharedMutex);
  // A live instance is reused only while it is still connected; a dropped connection leads to a
  // fresh instance rather than a repair of the old one.
  if (auto server = sharedServer.lock()) {
    Lock lock(*server);
    if (server->Connected()) return server;
  }
  std::shared_ptr<PulseServer> server(new PulseServer());
  // A failed connect returns null, and the half-built instance is destroyed at once.
  if (!server->Connect(kConnectTimeoutMs)) return nullptr;
  sharedServer = server;
  return server;
}

bool PulseServer::Answers() {
  std::lock_guard guard(sharedMutex);
  if (auto server = sharedServer.lock()) {
    Lock lock(*server);
    if (server->Connected()) return true;
  }
  // The probe is a throwaway connection, torn down when this function returns.
  PulseServer probe;
  return probe.Connect(kConnectTimeoutMs);
}

PulseServer::PulseServer() : loopbackModule_(PA_INVALID_INDEX) {
  loop_ = pa_threaded_mainloop_new();
}

bool PulseServer::Connect(int timeoutMs) {
  if (!loop_) return false;
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), kClientName);
  if (!context_) return false;
  // The state callback only wakes the waiting thread; the loop below reads the state itself.
  pa_context_set_state_callback(
      context_, [](pa_context*, void* loop) {
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
      },
      loop_);
  // The loop thread must run before the wait below, because it advances the connection and fires
  // the callbacks.
  if (pa_threaded_mainloop_start(loop_) < 0) return false;
  Lock lock(*this);
  // Never start a server: a desktop without one falls back to ALSA or the virtual card.
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
  // The deadline decides the timeout. The timer only makes sure a wakeup reaches the wait so that
  // the deadline gets checked.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // A timer wakes the wait below in case the server never answers at all.
  pa_time_event* timer = pa_context_rttime_new(
      context_, pa_rtclock_now() + static_cast<pa_usec_t>(timeoutMs) * 1000,
      [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* loop) {
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
      },
      loop_);
  for (;;) {
    const pa_context_state_t state = pa_context_get_state(context_);
    if (state == PA_CONTEXT_READY) break;
    // Failed or terminated states end the wait at once. The timer is freed on every exit so it
    // cannot fire into a later wait.
    if (!PA_CONTEXT_IS_GOOD(state) || std::chrono::steady_clock::now() >= deadline) {
      if (timer) pa_threaded_mainloop_get_api(loop_)->time_free(timer);
      return false;
    }
    pa_threaded_mainloop_wait(loop_);
  }
  if (timer) pa_threaded_mainloop_get_api(loop_)->time_free(timer);
  // The callback is registered before subscribing, so the first events already reach OnEvent.
  pa_context_set_subscribe_callback(context_, &PulseServer::OnEvent, this);
  pa_context_subscribe(
      context_,
      static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE |
                                          PA_SUBSCRIPTION_MASK_SINK_INPUT |
                                          PA_SUBSCRIPTION_MASK_SERVER),
      nullptr, nullptr);
  return true;
}

PulseServer::~PulseServer() {
  if (!loop_) return;
  if (context_) {
    {
      Lock lock(*this);
      // The loopback module this instance loaded is unloaded while the connection is still up,
      // since after disconnecting there is no context left to do it with.
      if (Connected() && loopbackModule_ != PA_INVALID_INDEX)
        Await(pa_context_unload_module(context_, loopbackModule_, nullptr, nullptr));
      // Callbacks are cleared before disconnecting so that none of them reaches this object while
      // it is torn down.
      pa_context_set_subscribe_callback(context_, nullptr, nullptr);
      pa_context_set_state_callback(context_, nullptr, nullptr);
      pa_context_disconnect(context_);
    }
  }
  // The loop is stopped outside the lock, as pa_threaded_mainloop_stop requires, and the context
  // is released only after the loop thread has ended.
  pa_threaded_mainloop_stop(loop_);
  if (context_) pa_context_unref(context_);
  pa_threaded_mainloop_free(loop_);
}

bool PulseServer::Connected() const {
  return context_ && pa_context_get_state(context_) == PA_CONTEXT_READY;
}

// Must be called with the loop lock held. It takes over the operation's reference and releases it;
// a null operation, a cancelled one, or a connection lost during the wait all yield false.
bool PulseServer::Await(pa_operation* operation) {
  if (!operation) return false;
  pa_operation_set_state_callback(
      operation,
      [](pa_operation*, void* loop) {
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
      },
      loop_);
  // Losing the connection also ends the wait, because the state callback set in Connect signals
  // the loop on every context state change.
  while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING && Connected())
    pa_threaded_mainloop_wait(loop_);
  const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
  pa_operation_unref(operation);
  return done && Connected();
}

void PulseServer::OnEvent(pa_context*, pa_subscription_event_type_t type, uint32_t index,
                          void* self) {
  auto* server = static_cast<PulseServer*>(self);
  // Only the facility is passed on, so new, change and remove events on the same object look alike
  // to listeners.
  const uint32_t facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
  // Runs on the loop thread with the loop lock held, which keeps listeners_ stable against
  // AddListener and RemoveListener.
  for (const auto& [id, listener] : server->listeners_) listener(facility, index);
}

int PulseServer::AddListener(Listener listener) {
  Lock lock(*this);
  // Ids come from a counter that rises by one per registration.
  const int id = nextListener_++;
  listeners_[id] = std::move(listener);
  return id;
}

void PulseServer::RemoveListener(int id) {
  Lock lock(*this);
  listeners_.erase(id);
}

bool PulseServer::Snapshot(PulseSnapshot* snapshot) {
  *snapshot = {};
  // Every callback below signals the loop through Await's operation; the data lands here.
  struct Query {
    PulseSnapshot* out;
    std::map<uint32_t, std::string> monitorOf;  // source index → owning sink name
  } query{snapshot, {}};
  Lock lock(*this);
  if (!Connected()) return false;
  // The three queries run one after another; once one fails, the && skips the rest and the
  // snapshot keeps what arrived so far.
  bool ok = Await(pa_context_get_server_info(
      context_,
      [](pa_context*, const pa_server_info* info, void* q) {
        auto* out = static_cast<Query*>(q)->out;
        if (!info) return;
        // A missing name or version leaves that part empty on its side of the space.
        out->serverName = std::string(info->server_name ? info->server_name : "") + " " +
                          (info->server_version ? info->server_version : "");
        out->defaultSink = info->default_sink_name ? info->default_sink_name : "";
        out->defaultSource = info->default_source_name ? info->default_source_name : "";
      },
      &query));
  ok = ok && Await(pa_context_get_sink_info_list(
                 context_,
                 [](pa_context*, const pa_sink_info* info, int eol, void* q) {
                   if (eol || !info) return;
                   static_cast<Query*>(q)->out->sinks.push_back(DeviceOf(*info));
                 },
                 &query));
  ok = ok && Await(pa_context_get_source_info_list(
                 context_,
                 [](pa_context*, const pa_source_info* info, int eol, void* q) {
                   if (eol || !info) return;
                   PulseDevice device = DeviceOf(*info);
                   // A monitor whose sink has no name is recorded as "?", which still marks it as
                   // a monitor.
                   if (info->monitor_of_sink != PA_INVALID_INDEX)
                     static_cast<Query*>(q)->monitorOf[info->index] =
                         info->monitor_of_sink_name ? info->monitor_of_sink_name : "?";
                   static_cast<Query*>(q)->out->sources.push_back(std::move(device));
                 },
                 &query));
  // A monitor is labelled with its sink's description when a sink of that name is listed, and
  // keeps the sink's name otherwise. MapPulseMixer compares this label with the default sink's
  // description to put that monitor last.
  for (PulseDevice& source : snapshot->sources) {
    auto found = query.monitorOf.find(source.index);
    if (found == query.monitorOf.end()) continue;
    source.monitorOf = found->second;
    for (const PulseDevice& sink : snapshot->sinks)
      if (sink.name == found->second) source.monitorOf = sink.description;
  }
  return ok;
}

std::string PulseServer::SelectedSource() {
  {
    Lock lock(*this);
    // The lock is released before Snapshot and taken again afterwards, so the emptiness check is
    // repeated in case another thread chose a source in between.
    if (!selectedSource_.empty()) return selectedSource_;
  }
  PulseSnapshot snapshot;
  if (!Snapshot(&snapshot)) return {};
  Lock lock(*this);
  if (selectedSource_.empty()) {
    // With no default source the first listed source is chosen, which may be a monitor.
    selectedSource_ = snapshot.defaultSource;
    if (selectedSource_.empty() && !snapshot.sources.empty())
      selectedSource_ = snapshot.sources.front().name;
  }
  return selectedSource_;
}

void PulseServer::SelectSource(const std::string& name) {
  Lock lock(*this);
  // Only this process's choice changes; the server's default source stays as it was.
  selectedSource_ = name;
}

// Prefers the default source when it is not a monitor, otherwise the first non-monitor. With
// sources {monitor, micA, micB} and default micB it returns micB; with the monitor as default it
// returns micA; with only monitors it returns an empty name.
std::string PulseServer::MicrophoneOf(const PulseSnapshot& snapshot) {
  const PulseDevice* first = nullptr;
  for (const PulseDevice& source : snapshot.sources) {
    if (!source.monitorOf.empty()) continue;
    if (source.name == snapshot.defaultSource) return source.name;
    if (!first) first = &source;
  }
  return first ? first->name : std::string();
}

bool PulseServer::SinkLevels(const std::string& name, PulseLevels* levels) {
  LevelsQuery<pa_sink_info> query{levels};
  Lock lock(*this);
  return Connected() &&
         Await(pa_context_get_sink_info_by_name(context_, name.c_str(),
                                                &LevelsQuery<pa_sink_info>::Callback, &query)) &&
         query.found;
}

bool PulseServer::SourceLevels(const std::string& name, PulseLevels* levels) {
  LevelsQuery<pa_source_info> query{levels};
  Lock lock(*this);
  return Connected() &&
         Await(pa_context_get_source_info_by_name(context_, name.c_str(),
                                                  &LevelsQuery<pa_source_info>::Callback, &query)) &&
         query.found;
}

bool PulseServer::SetSinkVolume(const std::string& name, const std::vector<uint32_t>& volumes) {
  PulseLevels now;
  // The sink is read first to learn its channel count, so the written volume covers every channel:
  // two values on a six-channel sink give the third to sixth channels the second value.
  if (!SinkLevels(name, &now)) return false;
  const pa_cvolume cv = ToCvolume(volumes, static_cast<uint32_t>(now.volumes.size()));
  bool success = false;
  Lock lock(*this);
  return Await(pa_context_set_sink_volume_by_name(context_, name.c_str(), &cv, OnSuccess,
                                                  &success)) &&
         success;
}

bool PulseServer::SetSinkMute(const std::string& name, bool muted) {
  bool success = false;
  Lock lock(*this);
  return Connected() &&
         Await(pa_context_set_sink_mute_by_name(context_, name.c_str(), muted, OnSuccess,
                                                &success)) &&
         success;
}

bool PulseServer::SetSourceVolume(const std::string& name, const std::vector<uint32_t>& volumes) {
  PulseLevels now;
  // As with sinks, the source's current channel count shapes the written volume.
  if (!SourceLevels(name, &now)) return false;
  const pa_cvolume cv = ToCvolume(volumes, static_cast<uint32_t>(now.volumes.size()));
  bool success = false;
  Lock lock(*this);
  return Await(pa_context_set_source_volume_by_name(context_, name.c_str(), &cv, OnSuccess,
                                                    &success)) &&
         success;
}

// Caller must hold the lock. Finds the sink input owned by the loopback module, and returns
// PA_INVALID_INDEX when no module is loaded or none of the listed inputs belongs to it.
uint32_t PulseServer::LoopbackInput() {
  struct Query {
    uint32_t module;
    uint32_t input = PA_INVALID_INDEX;
  } query{loopbackModule_};
  if (loopbackModule_ == PA_INVALID_INDEX) return PA_INVALID_INDEX;
  Await(pa_context_get_sink_input_info_list(
      context_,
      [](pa_context*, const pa_sink_input_info* info, int eol, void* q) {
        auto* query = static_cast<Query*>(q);
        if (!eol && info && info->owner_module == query->module) query->input = info->index;
      },
      &query));
  return query.input;
}

bool PulseServer::ApplyLoopbackVolume() {
  const uint32_t input = LoopbackInput();
  if (input == PA_INVALID_INDEX) return false;
  // The stored volume sets the channel count, with at least one channel.
  const pa_cvolume cv =
      ToCvolume(loopbackVolume_, static_cast<uint32_t>(std::max<size_t>(loopbackVolume_.size(), 1)));
  bool success = false;
  return Await(pa_context_set_sink_input_volume(context_, input, &cv, OnSuccess, &success)) &&
         success;
}

bool PulseServer::LoopbackOn() {
  Lock lock(*this);
  return loopbackModule_ != PA_INVALID_INDEX;
}

bool PulseServer::SetLoopback(bool on) {
  if (!on) {
    Lock lock(*this);
    // Turning the loopback off when nothing is loaded counts as success.
    if (loopbackModule_ == PA_INVALID_INDEX) return true;
    bool success = false;
    const bool done =
        Await(pa_context_unload_module(context_, loopbackModule_, OnSuccess, &success));
    // The index is forgotten whatever the unload's outcome, so LoopbackOn reads false afterwards.
    loopbackModule_ = PA_INVALID_INDEX;
    return done && success;
  }
  // The early check skips the snapshot when the module is already loaded. The lock is not held
  // across Snapshot, so the check is repeated under the lock before loading.
  if (LoopbackOn()) return true;
  PulseSnapshot snapshot;
  if (!Snapshot(&snapshot)) return false;
  const std::string microphone = MicrophoneOf(snapshot);
  // Both a non-monitor source and a default sink are needed; without either, nothing is loaded.
  if (microphone.empty() || snapshot.defaultSink.empty()) return false;
  // Names come from the server itself; quoting keeps any space in them one argument.
  const std::string arguments = "source=\"" + microphone + "\" sink=\"" + snapshot.defaultSink +
                                "\" latency_msec=" + std::to_string(kLoopbackLatencyMs) +
                                " source_dont_move=true sink_dont_move=true";
  struct Loaded {
    uint32_t index = PA_INVALID_INDEX;
  } loaded;
  Lock lock(*this);
  if (loopbackModule_ != PA_INVALID_INDEX) return true;
  if (!Await(pa_context_load_module(
          context_, "module-loopback", arguments.c_str(),
          [](pa_context*, uint32_t index, void* l) { static_cast<Loaded*>(l)->index = index; },
          &loaded)) ||
      loaded.index == PA_INVALID_INDEX)
    return false;
  // LoopbackOn, LoopbackInput and the destructor all key on this index.
  loopbackModule_ = loaded.index;
  // A volume set while the module was unloaded is applied to the new input; whether that succeeds
  // does not change the return value.
  if (!loopbackVolume_.empty()) ApplyLoopbackVolume();
  return true;
}

std::vector<uint32_t> PulseServer::LoopbackVolume() {
  Lock lock(*this);
  const uint32_t input = LoopbackInput();
  // When the module's input is found, the cached volume is refreshed from the server, which picks
  // up changes made by other programs.
  if (input != PA_INVALID_INDEX) {
    struct Query {
      std::vector<uint32_t> volumes;
    } query;
    if (Await(pa_context_get_sink_input_info(
            context_, input,
            [](pa_context*, const pa_sink_input_info* info, int eol, void* q) {
              if (!eol && info) static_cast<Query*>(q)->volumes = FromCvolume(info->volume);
            },
            &query)) &&
        !query.volumes.empty())
      loopbackVolume_ = query.volumes;
  }
  // Before any volume is known, this reads as full volume on one channel.
  return loopbackVolume_.empty() ? std::vector<uint32_t>{PA_VOLUME_NORM} : loopbackVolume_;
}

bool PulseServer::SetLoopbackVolume(const std::vector<uint32_t>& volumes) {
  Lock lock(*this);
  loopbackVolume_ = volumes;
  // With no module loaded the value is only remembered, for SetLoopback(true) to apply later, and
  // the call succeeds.
  return loopbackModule_ == PA_INVALID_INDEX || ApplyLoopbackVolume();
}

}  // namespace mervo
