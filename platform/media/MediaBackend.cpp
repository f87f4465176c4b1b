/*
 * Names the media backends and picks one by the shared backend-choice rule for MERVO_VIDEO.
 * GStreamer's verdict comes either from the caller or from this machine's playback check.
 */
#include "platform/media/MediaBackend.h"

#include "platform/media/PlaybinGraph.h"

namespace mervo {
namespace {

constexpr BackendName<MediaBackend> kBackends[] = {
    {MediaBackend::kGstreamer, "gstreamer"},
    {MediaBackend::kVirtual, "virtual"},
};

}  // namespace

std::string_view MediaBackendName(MediaBackend backend) {
  return NameOfBackend<MediaBackend>(kBackends, backend);
}

BackendChoice<MediaBackend> ChooseMediaBackend(std::string_view requested, bool gstreamerWorks) {
  return ChooseBackend<MediaBackend>("MERVO_VIDEO", requested, kBackends,
                                     [&](MediaBackend) { return gstreamerWorks; });
}

// The predicate answers the same for every backend it is asked about.
BackendChoice<MediaBackend> ChooseMediaBackendFromEnvironment() {
  return ChooseBackend<MediaBackend>("MERVO_VIDEO", EnvironmentValue("MERVO_VIDEO"), kBackends,
                                     [](MediaBackend) { return GstreamerPlaybackAvailable(); });
}

}  // namespace mervo
