#pragma once

#include "platform/AudioBackend.h"
#include "platform/media/MediaBackend.h"
#include "platform/media/MediaSystem.h"

#include <memory>

namespace mervo {

// The media layer of `backend`. Sound goes to the WAV file MERVO_MEDIA_OUT names when it is
// set; otherwise the GStreamer backend plays it on the system's output unless the sound
// backend `audio` is the virtual card, and the virtual backend discards it.
std::unique_ptr<MediaSystem> CreateMediaSystem(MediaBackend backend, AudioBackend audio);

}  // namespace mervo
