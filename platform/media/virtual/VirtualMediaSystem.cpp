/*
 * Builds playbin graphs whose sound is written to the sound file when one was given and otherwise
 * consumed in real time and dropped; kSystem is never chosen.
 */
#include "platform/media/virtual/VirtualMediaSystem.h"

#include "platform/media/MediaGraph.h"
#include "platform/media/PlaybinGraph.h"

namespace mervo {

VirtualMediaSystem::VirtualMediaSystem(std::shared_ptr<MediaSoundFile> soundFile)
    : soundFile_(std::move(soundFile)) {}

std::shared_ptr<MediaGraph> VirtualMediaSystem::CreateGraph() {
  return MakePlaybinGraph(soundFile_ ? MediaSoundOut::kFile : MediaSoundOut::kDiscard,
                          soundFile_);
}

}  // namespace mervo
