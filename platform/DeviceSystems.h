#pragma once

#include "platform/AudioBackend.h"
#include "platform/camera/CameraSystem.h"
#include "platform/media/MediaBackend.h"
#include "platform/media/MediaSystem.h"
#include "platform/mixer/MixerSystem.h"
#include "platform/wave/WaveSystem.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace mervo {

// The device layers one program shares, each made the first time it is asked for with the
// backend its MERVO_* variable chooses, and kept until the program ends. Nothing is probed at
// start-up: a program that never records never opens the sound system, one that plays
// nothing never starts GStreamer.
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
  MediaBackend Media();
  // The playback graphs' layer (MERVO_VIDEO); its sound follows the sound backend's choice.
  MediaSystem& MediaGraphs();
  // The cameras and microphones of the video backend (MERVO_VIDEO, the media layer's choice).
  CameraSystem& Cameras();

 private:
  std::function<void(std::string_view)> report_;
  std::optional<AudioBackend> audio_;
  std::unique_ptr<WaveSystem> waves_;
  std::unique_ptr<MixerSystem> mixers_;
  std::optional<MediaBackend> media_;
  std::unique_ptr<MediaSystem> mediaGraphs_;
  std::unique_ptr<CameraSystem> cameras_;
};

}  // namespace mervo
