#pragma once

#include "platform/media/MediaSystem.h"

#include <memory>

namespace mervo {

class MediaSoundFile;

// Graphs that play on this machine: sound to the system's output, pictures to the view the
// engine attaches. With a sound file, sound goes there instead; on a virtual sound card it is
// taken in real time and dropped, as the card would.
class GstMediaSystem final : public MediaSystem {
 public:
  GstMediaSystem(bool virtualSoundCard, std::shared_ptr<MediaSoundFile> soundFile);
  std::shared_ptr<MediaGraph> CreateGraph() override;

 private:
  const bool virtualSoundCard_;
  std::shared_ptr<MediaSoundFile> soundFile_;
};

}  // namespace mervo
