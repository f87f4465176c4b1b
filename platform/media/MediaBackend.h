#pragma once

#include "core/BackendChoice.h"

#include <string_view>

namespace mervo {

// The media backends, in order of preference; the names are what MERVO_VIDEO holds.
enum class MediaBackend { kGstreamer, kVirtual };

std::string_view MediaBackendName(MediaBackend backend);

// The family's rule (BackendChoice.h) for MERVO_VIDEO = `requested`: GStreamer works when it
// starts and has its playback elements.
BackendChoice<MediaBackend> ChooseMediaBackend(std::string_view requested, bool gstreamerWorks);

// ChooseMediaBackend with MERVO_VIDEO and this machine's GStreamer.
BackendChoice<MediaBackend> ChooseMediaBackendFromEnvironment();

}  // namespace mervo
