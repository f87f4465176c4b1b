#pragma once

#include "platform/AudioBackend.h"
#include "platform/mixer/MixerSystem.h"
#include "platform/wave/WaveSystem.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace mervo {

// The device layers one program shares, each made the first time it is asked for with the
// backend its MERVO_* variable chooses, and kept until the program ends. Nothing is probed at
// start-up: a program that never records never opens the sound system.
class DeviceSystems {
 public:
  // `report` hears why a choice is not plainly what was asked for (see BackendChoice.h).
  explicit DeviceSystems(std::function<void(std::string_view)> report);
  ~DeviceSystems();
  DeviceSystems(const DeviceSystems&) = delete;
  DeviceSystems& operator=(const DeviceSystems&) = delete;

  AudioBackend Audio();
  WaveSystem& Waves();
  MixerSystem& Mixers();

 private:
  std::function<void(std::string_view)> report_;
  std::optional<AudioBackend> audio_;
  std::unique_ptr<WaveSystem> waves_;
  std::unique_ptr<MixerSystem> mixers_;
};

}  // namespace mervo
