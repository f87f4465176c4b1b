/*
 * Holds the program's device layers and builds each one lazily. The sound and video backend
 * choices are each made once and cached, with any report passed to the callback, and every system
 * is created from those cached choices. Asking for MediaGraphs settles both the video and the
 * sound choice, since it is built from both.
 */
#include "platform/DeviceSystems.h"

#include "platform/camera/CameraFactory.h"
#include "platform/media/MediaFactory.h"
#include "platform/mixer/MixerFactory.h"
#include "platform/wave/WaveFactory.h"

namespace mervo {

DeviceSystems::DeviceSystems(std::function<void(std::string_view)> report)
    : report_(std::move(report)) {}

DeviceSystems::~DeviceSystems() = default;

AudioBackend DeviceSystems::Audio() {
  if (!audio_) {
    const BackendChoice<AudioBackend> choice = ChooseAudioBackendFromEnvironment();
    // An empty report means the choice needs no explanation, and the callback may itself be empty,
    // so both are checked.
    if (!choice.report.empty() && report_) report_(choice.report);
    audio_ = choice.kind;
  }
  return *audio_;
}

WaveSystem& DeviceSystems::Waves() {
  if (!waves_) waves_ = CreateWaveSystem(Audio());
  return *waves_;
}

MixerSystem& DeviceSystems::Mixers() {
  if (!mixers_) mixers_ = CreateMixerSystem(Audio());
  return *mixers_;
}

MediaBackend DeviceSystems::Media() {
  if (!media_) {
    const BackendChoice<MediaBackend> choice = ChooseMediaBackendFromEnvironment();
    if (!choice.report.empty() && report_) report_(choice.report);
    media_ = choice.kind;
  }
  return *media_;
}

MediaSystem& DeviceSystems::MediaGraphs() {
  if (!mediaGraphs_) mediaGraphs_ = CreateMediaSystem(Media(), Audio());
  return *mediaGraphs_;
}

CameraSystem& DeviceSystems::Cameras() {
  if (!cameras_) cameras_ = CreateCameraSystem(Media());
  return *cameras_;
}

}  // namespace mervo
