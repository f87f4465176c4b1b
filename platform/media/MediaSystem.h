#pragma once

#include <memory>

namespace mervo {

class MediaGraph;

// The media layer of one program: makes playback graphs for the backend chosen at start.
class MediaSystem {
 public:
  virtual ~MediaSystem() = default;
  // A new, empty graph; null when the backend cannot make one.
  virtual std::shared_ptr<MediaGraph> CreateGraph() = 0;
};

}  // namespace mervo
