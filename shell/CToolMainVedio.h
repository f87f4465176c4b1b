#pragma once

#include "shell/CPageContainer.h"

namespace mervo {

struct PageContext;

// The video mode: a video playlist page drawn from the skin section "VideoPlay" and the video
// recording page.
class CToolMainVedio final : public CPageContainer {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 190;
  static constexpr int kFirstChildId = 191;
  static constexpr int kSecondChildId = 192;

  CToolMainVedio(QWidget* parent, const PageContext& context);
};

}  // namespace mervo
