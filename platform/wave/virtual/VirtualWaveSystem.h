#pragma once

#include "platform/wave/WaveSystem.h"

#include <string>

namespace mervo {

struct VirtualWaveConfig {
  std::string input;   // "silence", "tone" or empty, or a WAV file captured in a loop
  std::string output;  // a WAV file that receives what is played; empty: discarded
  bool paced = true;   // false: as fast as the program takes and gives buffers
};

// The software sound card: one capture and one output device, both belonging to mixer 0.
class VirtualWaveSystem final : public WaveSystem {
 public:
  static constexpr const char* kDeviceName = "Virtual Sound Card";

  explicit VirtualWaveSystem(VirtualWaveConfig config) : config_(std::move(config)) {}

  int CaptureDeviceCount() override { return 1; }
  int OutputDeviceCount() override { return 1; }
  bool CaptureDeviceName(int index, std::string* name) override;
  bool OutputDeviceName(int index, std::string* name) override;
  WaveResult OpenCapture(int index, const PcmFormat& format, WaveNoticeSink* sink,
                         std::unique_ptr<WaveInDevice>* device) override;
  WaveResult OpenOutput(int index, const PcmFormat& format, WaveNoticeSink* sink,
                        std::unique_ptr<WaveOutDevice>* device) override;

  // Details of the last failed open (a WAV file that could not be read or written).
  const std::string& LastError() const { return lastError_; }

 private:
  VirtualWaveConfig config_;
  std::string lastError_;
};

}  // namespace mervo
