/*
 * Presents one sound server as a wave system. It offers a single capture device, which uses the
 * source selected when a stream starts, and one output device per sink from a snapshot taken at
 * construction. The snapshot puts the default sink first, so index 0 and -1 name the same sink
 * until the user changes the default. Each open checks the index, makes a PulsePcmPort for the
 * chosen sink and wraps it in a WaveStream.
 */
#include "platform/wave/pulse/PulseWaveSystem.h"

#include "platform/wave/WaveStream.h"
#include "platform/wave/pulse/PulsePcmPort.h"

#include <algorithm>

namespace mervo {

PulseWaveSystem::PulseWaveSystem(std::shared_ptr<PulseServer> server) : server_(std::move(server)) {
  PulseSnapshot snapshot;
  // With no server or a failed snapshot, no sinks are listed and the server name stays empty.
  if (!server_ || !server_->Snapshot(&snapshot)) return;
  serverName_ = "Sound server (" + snapshot.serverName + ")";
  sinks_ = std::move(snapshot.sinks);
  // Moves the default sink to the front and keeps the other sinks in the server's order.
  std::stable_partition(sinks_.begin(), sinks_.end(), [&](const PulseDevice& sink) {
    return sink.name == snapshot.defaultSink;
  });
}

bool PulseWaveSystem::CaptureDeviceName(int index, std::string* name) {
  // Capture offers exactly one device, so only 0 and the default -1 are valid.
  if (!server_ || (index != -1 && index != 0)) return false;
  *name = serverName_;
  return true;
}

bool PulseWaveSystem::OutputDeviceName(int index, std::string* name) {
  if (index == -1 && server_) {
    *name = sinks_.empty() ? serverName_ : sinks_.front().description;
    return true;
  }
  if (index < 0 || index >= OutputDeviceCount()) return false;
  *name = sinks_[index].description;
  return true;
}

WaveResult PulseWaveSystem::OpenCapture(int index, const PcmFormat& format, WaveNoticeSink* sink,
                                        std::unique_ptr<WaveInDevice>* device) {
  if (!server_) return kWaveNoDriver;
  if (index != -1 && index != 0) return kWaveBadDeviceId;
  std::unique_ptr<PulsePcmPort> port;
  // The port gets no source name; Start reads the selected source itself.
  const WaveResult result = PulsePcmPort::Open(server_, true, format, {}, &port);
  if (result != kWaveOk) return result;
  std::unique_ptr<WaveStream> stream;
  const WaveResult opened =
      WaveStream::Open(WaveStream::Direction::kCapture, std::move(port), format, sink, &stream);
  *device = std::move(stream);
  return opened;
}

WaveResult PulseWaveSystem::OpenOutput(int index, const PcmFormat& format, WaveNoticeSink* sink,
                                       std::unique_ptr<WaveOutDevice>* device) {
  if (!server_) return kWaveNoDriver;
  // -1 passes this check and gets the empty sink name below.
  if (index < -1 || index >= OutputDeviceCount()) return kWaveBadDeviceId;
  // The default device follows the server's default sink, wherever the user moves it.
  const std::string sinkName = index == -1 ? std::string() : sinks_[index].name;
  std::unique_ptr<PulsePcmPort> port;
  const WaveResult result = PulsePcmPort::Open(server_, false, format, sinkName, &port);
  if (result != kWaveOk) return result;
  std::unique_ptr<WaveStream> stream;
  const WaveResult opened =
      WaveStream::Open(WaveStream::Direction::kOutput, std::move(port), format, sink, &stream);
  *device = std::move(stream);
  return opened;
}

}  // namespace mervo
