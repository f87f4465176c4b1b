#pragma once

#include "shell/CPageContainer.h"

namespace mervo {

class CToolVedioPlay;
class CToolVedioRecord;
struct PageContext;

// The video mode: a video playlist page drawn from the skin section "VideoPlay" and the video
// recording page, which starts and stops the playlist's video with its recordings and adds its
// saved copies to it.
class CToolMainVedio final : public CPageContainer {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 190;

  CToolMainVedio(QWidget* parent, const PageContext& context);

  CToolVedioPlay& Player() const { return *player_; }
  CToolVedioRecord& Recorder() const { return *recorder_; }

 private:
  CToolVedioPlay* player_;
  CToolVedioRecord* recorder_;
};

}  // namespace mervo
