#pragma once

#include <memory>

namespace mervo {

class MediaGraph;
class MediaSoundFile;

// Where a graph's sound goes.
enum class MediaSoundOut {
  kSystem,   // the system's sound output
  kDiscard,  // a sink that takes the sound in real time and drops it
  kFile,     // appended to a MediaSoundFile, in real time
};

// Whether GStreamer starts and has the elements every graph is built from (playbin, appsink).
// Initialises GStreamer on the first call.
bool GstreamerPlaybackAvailable();

// A graph on GStreamer's playbin: the file's pictures go to the graph's video sink (in BGRx,
// whatever the platform draws with), its sound to `sound` (`file` only for kFile). Both
// backends of the media layer build their graphs here; they differ in where the sound goes.
// Null when GStreamer cannot make the graph.
std::unique_ptr<MediaGraph> MakePlaybinGraph(MediaSoundOut sound,
                                             std::shared_ptr<MediaSoundFile> file);

}  // namespace mervo
