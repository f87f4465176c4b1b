#pragma once

#include "shell/CPageContainer.h"

namespace mervo {

class CToolVedioPlay;
struct PageContext;

// The video mode: a video playlist page drawn from the skin section "VideoPlay" and the video
// recording page.
class CToolMainVedio final : public CPageContainer {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 190;
  static constexpr int kSecondChildId = 192;

  CToolMainVedio(QWidget* parent, const PageContext& context);

  CToolVedioPlay& Player() const { return *player_; }

 private:
  CToolVedioPlay* player_;
};

}  // namespace mervo
