/*
 * Picks where each new playbin graph's sound goes from the two settings given at construction,
 * then builds the graph through MakePlaybinGraph; a sound file outranks the virtual-card setting.
 */
#include "platform/media/gstreamer/GstMediaSystem.h"

#include "platform/media/MediaGraph.h"
#include "platform/media/PlaybinGraph.h"

namespace mervo {

GstMediaSystem::GstMediaSystem(bool virtualSoundCard, std::shared_ptr<MediaSoundFile> soundFile)
    : virtualSoundCard_(virtualSoundCard), soundFile_(std::move(soundFile)) {}

std::shared_ptr<MediaGraph> GstMediaSystem::CreateGraph() {
  // Example: with a sound file and virtualSoundCard true the result is kFile; sound reaches the
  // system output only when neither is set.
  const MediaSoundOut sound = soundFile_          ? MediaSoundOut::kFile
                              : virtualSoundCard_ ? MediaSoundOut::kDiscard
                                                  : MediaSoundOut::kSystem;
  return MakePlaybinGraph(sound, soundFile_);
}

}  // namespace mervo
