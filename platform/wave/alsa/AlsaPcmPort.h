#pragma once

#include "core/UniqueFd.h"
#include "core/WavFile.h"
#include "platform/wave/PcmPort.h"
#include "platform/wave/WaveTypes.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

typedef struct _snd_pcm snd_pcm_t;
struct pollfd;

namespace mervo {

// One ALSA PCM stream, non-blocking: Transfer waits in poll() on the stream's descriptors and an
// eventfd that Interrupt writes. Overruns and underruns are recovered on the spot and the frames
// they cost are counted.
class AlsaPcmPort final : public PcmPort {
 public:
  static WaveResult Open(const std::string& pcmName, bool capture, const PcmFormat& format,
                         int mixerId, std::unique_ptr<AlsaPcmPort>* port);
  ~AlsaPcmPort() override;

  bool Start() override;
  void Stop() override;
  void Drain() override;
  long Transfer(uint8_t* data, size_t bytes) override;
  void Interrupt() override;
  uint64_t LostFrames() const override { return lost_.load(std::memory_order_relaxed); }
  int MixerId() const override { return mixerId_; }

 private:
  AlsaPcmPort(snd_pcm_t* pcm, bool capture, const PcmFormat& format, int mixerId);
  bool Recover(long error);

  snd_pcm_t* pcm_;
  const bool capture_;
  const PcmFormat format_;
  const int mixerId_;
  UniqueFd wakeFd_;
  std::vector<pollfd> fds_;  // the stream's descriptors, then the eventfd
  std::atomic<uint64_t> lost_{0};
};

}  // namespace mervo
