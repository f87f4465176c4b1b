/*
 * Runs one PulseAudio stream behind the PcmPort interface, using a PulseServer's threaded main
 * loop and its lock. Open only checks the format and the connection. Start creates and connects
 * the stream, and Disconnect tears it down from Stop, Drain or the destructor, always with the
 * lock held. Transfer holds the lock and loops: it returns at once after Interrupt or when the
 * stream is dead; otherwise it moves what Read or Write can, and when nothing moves it waits for a
 * callback to signal the loop. Lost frames are counted from holes in capture and from output
 * underflows.
 */
#include "platform/wave/pulse/PulsePcmPort.h"

#include <pulse/stream.h>

#include <algorithm>
#include <cstring>

namespace mervo {
namespace {

// Stream callbacks only signal the main loop, which wakes a thread in pa_threaded_mainloop_wait;
// that thread then checks the stream's state itself.
void Signal(pa_stream*, void* loop) {
  pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}
void SignalSize(pa_stream*, size_t, void* loop) {
  pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

}  // namespace

WaveResult PulsePcmPort::Open(std::shared_ptr<PulseServer> server, bool capture,
                              const PcmFormat& format, const std::string& device,
                              std::unique_ptr<PulsePcmPort>* port) {
  if (!server) return kWaveNoDriver;
  // Rejects formats the server cannot describe before any stream exists.
  if (format.channels == 0 || format.channels > PA_CHANNELS_MAX || format.sampleRate == 0 ||
      format.sampleRate > PA_RATE_MAX ||
      (format.bitsPerSample != 8 && format.bitsPerSample != 16))
    return kWaveBadFormat;
  {
    // Connected is read under the lock because the main-loop thread changes the connection.
    PulseServer::Lock lock(*server);
    if (!server->Connected()) return kWaveNoDriver;
  }
  port->reset(new PulsePcmPort(std::move(server), capture, format, device));
  return kWaveOk;
}

PulsePcmPort::PulsePcmPort(std::shared_ptr<PulseServer> server, bool capture,
                           const PcmFormat& format, std::string device)
    : server_(std::move(server)), capture_(capture), format_(format), device_(std::move(device)) {}

PulsePcmPort::~PulsePcmPort() {
  PulseServer::Lock lock(*server_);
  Disconnect();
}

bool PulsePcmPort::StreamWorks() const {
  return stream_ && server_->Connected() && pa_stream_get_state(stream_) == PA_STREAM_READY;
}

void PulsePcmPort::Disconnect() {
  if (!stream_) return;
  fragment_.clear();
  fragmentUsed_ = 0;
  // The callbacks are removed before the unref so that the main-loop thread stops calling into
  // this port.
  pa_stream_set_state_callback(stream_, nullptr, nullptr);
  pa_stream_set_read_callback(stream_, nullptr, nullptr);
  pa_stream_set_write_callback(stream_, nullptr, nullptr);
  pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
  // Only a ready stream is disconnected; one that failed or was still connecting is just released.
  if (pa_stream_get_state(stream_) == PA_STREAM_READY) pa_stream_disconnect(stream_);
  pa_stream_unref(stream_);
  stream_ = nullptr;
  starved_ = false;
}

bool PulsePcmPort::Start() {
  const std::string source = capture_ ? server_->SelectedSource() : std::string();
  PulseServer::Lock lock(*server_);
  // A repeated Start on an existing stream only reports whether that stream still works.
  if (stream_) return StreamWorks();
  if (!server_->Connected()) return false;
  const pa_sample_spec spec{format_.bitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE,
                            format_.sampleRate, static_cast<uint8_t>(format_.channels)};
  stream_ = pa_stream_new(server_->Context(), capture_ ? "MervoTape recording" : "MervoTape playback",
                          &spec, nullptr);
  if (!stream_) return false;
  pa_threaded_mainloop* loop = server_->Loop();
  pa_stream_set_state_callback(stream_, Signal, loop);
  pa_stream_set_read_callback(stream_, SignalSize, loop);
  pa_stream_set_write_callback(stream_, SignalSize, loop);
  // The underflow callback runs on the main-loop thread. It records only the start of a dry spell,
  // and Write later turns the gap into lost frames.
  pa_stream_set_underflow_callback(
      stream_,
      [](pa_stream*, void* self) {
        auto* port = static_cast<PulsePcmPort*>(self);
        if (port->starved_) return;
        port->starved_ = true;
        port->starvedSince_ = std::chrono::steady_clock::now();
      },
      this);
  const auto bytesOf = [&](uint32_t ms) {
    return static_cast<uint32_t>(pa_usec_to_bytes(static_cast<pa_usec_t>(ms) * 1000, &spec));
  };
  pa_buffer_attr attr;
  // -1 lets the server choose. Capture caps the server-side buffer at 2 s and asks for 10 ms
  // fragments; output sets only the 60 ms target length. For example, 10 ms of 44100 Hz 16-bit
  // stereo is 1764 bytes.
  attr.maxlength = capture_ ? bytesOf(kCaptureBufferMs) : static_cast<uint32_t>(-1);
  attr.tlength = capture_ ? static_cast<uint32_t>(-1) : bytesOf(kOutputLatencyMs);
  attr.prebuf = static_cast<uint32_t>(-1);
  attr.minreq = static_cast<uint32_t>(-1);
  attr.fragsize = capture_ ? bytesOf(kCaptureFragmentMs) : static_cast<uint32_t>(-1);
  const auto flags = PA_STREAM_ADJUST_LATENCY;
  const int connected =
      capture_ ? pa_stream_connect_record(stream_, source.empty() ? nullptr : source.c_str(),
                                          &attr, flags)
               : pa_stream_connect_playback(stream_, device_.empty() ? nullptr : device_.c_str(),
                                            &attr, flags, nullptr, nullptr);
  if (connected < 0) {
    Disconnect();
    return false;
  }
  // Connecting is asynchronous: the state callback signals the loop, and the loop here waits until
  // the stream is ready, fails, or the connection drops.
  for (;;) {
    const pa_stream_state_t state = pa_stream_get_state(stream_);
    if (state == PA_STREAM_READY) return true;
    if (!PA_STREAM_IS_GOOD(state) || !server_->Connected()) {
      Disconnect();
      return false;
    }
    pa_threaded_mainloop_wait(loop);
  }
}

void PulsePcmPort::Stop() {
  PulseServer::Lock lock(*server_);
  Disconnect();
}

void PulsePcmPort::Drain() {
  PulseServer::Lock lock(*server_);
  // Queued sound is played out only on a working stream. Either way the stream is removed
  // afterwards, so the next Start creates a new one.
  if (StreamWorks()) server_->Await(pa_stream_drain(stream_, nullptr, nullptr));
  Disconnect();
}

void PulsePcmPort::Interrupt() {
  PulseServer::Lock lock(*server_);
  // If no Transfer is waiting, the flag stays set and the next Transfer returns 0 at once.
  interrupted_ = true;
  pa_threaded_mainloop_signal(server_->Loop(), 0);
}

long PulsePcmPort::Transfer(uint8_t* data, size_t bytes) {
  const size_t frame = format_.BlockAlign();
  // Rounds down to whole frames: 1001 bytes with 4-byte frames becomes 1000.
  bytes -= bytes % frame;
  PulseServer::Lock lock(*server_);
  for (;;) {
    if (interrupted_) {
      interrupted_ = false;
      return 0;
    }
    if (!StreamWorks()) return -1;
    const long moved = capture_ ? Read(data, bytes) : Write(data, bytes);
    // A non-zero result is either bytes moved or -1 from a failed peek or write.
    if (moved != 0) return moved;
    pa_threaded_mainloop_wait(server_->Loop());
  }
}

long PulsePcmPort::Read(uint8_t* data, size_t bytes) {
  // A new fragment is fetched only once the copy is used up; one fragment can be handed out over
  // several calls.
  if (fragmentUsed_ >= fragment_.size()) {
    if (pa_stream_readable_size(stream_) == 0) return 0;
    const void* peeked = nullptr;
    size_t n = 0;
    if (pa_stream_peek(stream_, &peeked, &n) < 0) return -1;
    if (n == 0) return 0;
    if (peeked) {
      const auto* first = static_cast<const uint8_t*>(peeked);
      fragment_.assign(first, first + n);
    } else {
      // A hole is sound the server could not deliver: it becomes silence and counts as lost.
      fragment_.assign(n, format_.bitsPerSample == 8 ? 0x80 : 0);
      lost_.fetch_add(n / format_.BlockAlign(), std::memory_order_relaxed);
    }
    fragmentUsed_ = 0;
    pa_stream_drop(stream_);
  }
  // Example: a 1764-byte fragment read in 1000-byte requests yields 1000, then 764, and then a new
  // fragment.
  const size_t n = std::min(bytes, fragment_.size() - fragmentUsed_);
  std::memcpy(data, fragment_.data() + fragmentUsed_, n);
  fragmentUsed_ += n;
  return static_cast<long>(n);
}

long PulsePcmPort::Write(const uint8_t* data, size_t bytes) {
  size_t n = std::min(bytes, pa_stream_writable_size(stream_));
  // Only whole frames are written: with 4-byte frames, 6 writable bytes become 4.
  n -= n % format_.BlockAlign();
  if (n == 0) return 0;
  // The loss is charged when writing resumes: a dry spell of 0.25 s at 44100 Hz adds 11025 frames.
  if (starved_) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - starvedSince_).count();
    lost_.fetch_add(static_cast<uint64_t>(seconds * format_.sampleRate), std::memory_order_relaxed);
    starved_ = false;
  }
  // With no free callback given, libpulse copies the data, and the relative seek appends it after
  // the previous write.
  if (pa_stream_write(stream_, data, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) return -1;
  return static_cast<long>(n);
}

}  // namespace mervo
