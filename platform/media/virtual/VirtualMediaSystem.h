#pragma once

#include "platform/media/MediaSystem.h"

#include <memory>

namespace mervo {

class MediaSoundFile;

// Graphs for machines without a sound card: every file GStreamer decodes plays in real time,
// its sound recorded into the sound file when there is one and dropped otherwise, its pictures
// handed to the attached view as on the GStreamer backend (the view draws off screen too).
// Nothing of the system's sound is ever opened.
class VirtualMediaSystem final : public MediaSystem {
 public:
  explicit VirtualMediaSystem(std::shared_ptr<MediaSoundFile> soundFile);
  std::shared_ptr<MediaGraph> CreateGraph() override;

 private:
  std::shared_ptr<MediaSoundFile> soundFile_;
};

}  // namespace mervo
