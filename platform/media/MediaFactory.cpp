/*
 * Builds the media layer for the chosen backend. When MERVO_MEDIA_OUT is set, it hands the system
 * a WAV sound file.
 */
#include "platform/media/MediaFactory.h"

#include "platform/media/MediaSoundFile.h"
#include "platform/media/gstreamer/GstMediaSystem.h"
#include "platform/media/virtual/VirtualMediaSystem.h"

namespace mervo {

std::unique_ptr<MediaSystem> CreateMediaSystem(MediaBackend backend, AudioBackend audio) {
  const std::string out = EnvironmentValue("MERVO_MEDIA_OUT");
  // An empty or unset variable leaves file null, so no WAV file is created.
  auto file = out.empty() ? nullptr : std::make_shared<MediaSoundFile>(out);
  if (backend == MediaBackend::kGstreamer)
    return std::make_unique<GstMediaSystem>(audio == AudioBackend::kVirtual, std::move(file));
  return std::make_unique<VirtualMediaSystem>(std::move(file));
}

}  // namespace mervo
