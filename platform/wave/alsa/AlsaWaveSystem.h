#pragma once

#include "platform/wave/WaveSystem.h"

#include <string>
#include <vector>

namespace mervo {

// One PCM device of a card, as the wave layer numbers them.
struct AlsaPcmDevice {
  std::string pcmName;      // what snd_pcm_open is given
  std::string productName;  // what the user sees
  int mixerId = -1;
};

// Capture and output devices over alsa-lib: each PCM device of each card, opened through the
// "plughw" plugin so that every format the engines ask for converts; index -1 is ALSA's
// "default" device, which belongs to the first card's mixer.
class AlsaWaveSystem final : public WaveSystem {
 public:
  AlsaWaveSystem();

  int CaptureDeviceCount() override { return static_cast<int>(capture_.size()); }
  int OutputDeviceCount() override { return static_cast<int>(output_.size()); }
  bool CaptureDeviceName(int index, std::string* name) override;
  bool OutputDeviceName(int index, std::string* name) override;
  WaveResult OpenCapture(int index, const PcmFormat& format, WaveNoticeSink* sink,
                         std::unique_ptr<WaveInDevice>* device) override;
  WaveResult OpenOutput(int index, const PcmFormat& format, WaveNoticeSink* sink,
                        std::unique_ptr<WaveOutDevice>* device) override;

 private:
  const AlsaPcmDevice* Find(const std::vector<AlsaPcmDevice>& devices, int index) const;

  std::vector<AlsaPcmDevice> capture_;
  std::vector<AlsaPcmDevice> output_;
  AlsaPcmDevice default_;
};

}  // namespace mervo
