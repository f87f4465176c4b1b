#pragma once

#include <string>

namespace mervo {

// What other pages ask of a playlist page: the recording pages start and stop the
// accompaniment with their takes, the video recording page adds the copies it saves, the main
// window stops the audio page when a simple-mode recording is left. A container hands its
// playlist page to its recording page as this interface.
class PlaylistPage {
 public:
  virtual ~PlaylistPage() = default;
  // The play button's command: the selected item (or the paused one) plays; nothing without
  // a selection.
  virtual void OnPlay() = 0;
  // The stop button's command.
  virtual void OnStop() = 0;
  // Adds a full path to the list, sorted in; the selection and the buttons stay as they are.
  virtual void AddListItem(const std::string& path) = 0;
};

}  // namespace mervo
