#pragma once

#include "platform/pulse/PulseServer.h"
#include "platform/wave/WaveSystem.h"

#include <memory>
#include <string>
#include <vector>

namespace mervo {

// The sound server's devices: one capture device, which records from the source its mixer's
// selected recording line names, and one output device per sink, the default sink first. Index
// -1 is the capture device and the default sink. Every device belongs to mixer 0, the server's.
// The sinks are listed when the system is made; without a server there are no devices.
class PulseWaveSystem final : public WaveSystem {
 public:
  explicit PulseWaveSystem(std::shared_ptr<PulseServer> server);

  int CaptureDeviceCount() override { return server_ ? 1 : 0; }
  int OutputDeviceCount() override { return static_cast<int>(sinks_.size()); }
  bool CaptureDeviceName(int index, std::string* name) override;
  bool OutputDeviceName(int index, std::string* name) override;
  WaveResult OpenCapture(int index, const PcmFormat& format, WaveNoticeSink* sink,
                         std::unique_ptr<WaveInDevice>* device) override;
  WaveResult OpenOutput(int index, const PcmFormat& format, WaveNoticeSink* sink,
                        std::unique_ptr<WaveOutDevice>* device) override;

 private:
  std::shared_ptr<PulseServer> server_;
  std::string serverName_;
  std::vector<PulseDevice> sinks_;
};

}  // namespace mervo
