#pragma once

#include "platform/mixer/MixerSystem.h"
#include "platform/pulse/PulseServer.h"

#include <memory>

namespace mervo {

// The sound server's mixer (id 0; none without a server), laid out by MapPulseMixer when it is
// opened. Values are the server's own, so every program sees them. The server's change events
// reach an open device's sink as change notices on the thread that opened it, through its Qt
// event loop. The recording lines' "Stereo Mix" monitors are named "混音 (…)" when the
// messages' locale is Chinese.
class PulseMixerSystem final : public MixerSystem {
 public:
  explicit PulseMixerSystem(std::shared_ptr<PulseServer> server) : server_(std::move(server)) {}

  uint32_t Count() override { return server_ ? 1 : 0; }
  MixerResult Open(uint32_t id, MixerNotifySink* sink,
                   std::unique_ptr<MixerDevice>* device) override;

 private:
  std::shared_ptr<PulseServer> server_;
};

}  // namespace mervo
