#pragma once

#include <pulse/context.h>
#include <pulse/thread-mainloop.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mervo {

// A sink or source as the server describes it.
struct PulseDevice {
  uint32_t index = 0;
  std::string name;
  std::string description;
  uint32_t channels = 0;
  // Sources only: the sink this source is the monitor of (its description); empty otherwise.
  std::string monitorOf;
  // The active port's name ("analog-input-linein", …); empty when the device has none.
  std::string activePort;
};

struct PulseSnapshot {
  std::string serverName;  // "pulseaudio 16.1", "PulseAudio (on PipeWire 1.0.5) 15.0.0"
  std::string defaultSink;
  std::string defaultSource;
  std::vector<PulseDevice> sinks;
  std::vector<PulseDevice> sources;
};

// What the volume and mute of a sink, a source or the loopback are; volumes per channel in the
// server's units (PA_VOLUME_NORM is 100 %).
struct PulseLevels {
  std::vector<uint32_t> volumes;
  bool muted = false;
};

// One connection to the sound server that libpulse's own rules name (PULSE_SERVER, the user's
// runtime folder, …), shared by the wave and mixer layers of the process: made on first use and
// closed when its last user lets go. It never starts a server. It keeps the process's choice of
// recording source, and the loopback that plays the microphone through the speakers, which it
// removes when it closes.
//
// Threads: libpulse runs the connection on its own thread; every member here takes the
// connection's lock itself and may be called from any thread except that one (listeners run on
// it, with the lock held, and must only post work elsewhere).
class PulseServer {
 public:
  // How long a connection may take before the server counts as not answering.
  static constexpr int kConnectTimeoutMs = 1500;
  // What the loopback asks the server for: low enough to sing with.
  static constexpr uint32_t kLoopbackLatencyMs = 20;

  // The process's connection; null when no server answers.
  static std::shared_ptr<PulseServer> Shared();
  // Whether a server answers, without keeping a connection.
  static bool Answers();

  ~PulseServer();
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  // Holds the connection's lock: streams and callbacks of the connection are used under it.
  class Lock {
   public:
    explicit Lock(const PulseServer& server);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    pa_threaded_mainloop* loop_;
  };
  pa_threaded_mainloop* Loop() const { return loop_; }
  pa_context* Context() const { return context_; }
  // With the lock held: the connection still works.
  bool Connected() const;
  // With the lock held: waits until `operation` is done (and lets go of it); false when it could
  // not be started or the connection failed meanwhile.
  bool Await(pa_operation* operation);

  // The server's devices as they are now; false when the connection failed.
  bool Snapshot(PulseSnapshot* snapshot);

  // The source capture records from: the process's choice, at first the server's default source.
  std::string SelectedSource();
  void SelectSource(const std::string& name);
  // The microphone the loopback plays: the default source unless it is a monitor, else the first
  // source that is not one; empty when there is none.
  static std::string MicrophoneOf(const PulseSnapshot& snapshot);

  bool SinkLevels(const std::string& name, PulseLevels* levels);
  bool SetSinkVolume(const std::string& name, const std::vector<uint32_t>& volumes);
  bool SetSinkMute(const std::string& name, bool muted);
  bool SourceLevels(const std::string& name, PulseLevels* levels);
  bool SetSourceVolume(const std::string& name, const std::vector<uint32_t>& volumes);

  // The loopback from the microphone to the default output. Its volume is kept while it does not
  // exist and given to it when it is made.
  bool LoopbackOn();
  bool SetLoopback(bool on);
  std::vector<uint32_t> LoopbackVolume();
  bool SetLoopbackVolume(const std::vector<uint32_t>& volumes);

  // Hears the server's change events (a pa_subscription_event_type_t facility and the object's
  // index). Returns an id for RemoveListener.
  using Listener = std::function<void(uint32_t facility, uint32_t index)>;
  int AddListener(Listener listener);
  void RemoveListener(int id);

 private:
  PulseServer();
  bool Connect(int timeoutMs);
  // With the lock held.
  uint32_t LoopbackInput();
  bool ApplyLoopbackVolume();
  static void OnEvent(pa_context* context, pa_subscription_event_type_t type, uint32_t index,
                      void* self);

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  std::string selectedSource_;
  uint32_t loopbackModule_;
  std::vector<uint32_t> loopbackVolume_;
  std::map<int, Listener> listeners_;
  int nextListener_ = 1;
};

}  // namespace mervo
