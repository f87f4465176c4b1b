#pragma once

#include "pages/playlist/CPlaylistPage.h"

namespace mervo {

// The audio playlist page of the simple mode (dialog 186, skin section "AutoPlay"): the
// accompaniment of simple-mode recording. At the end of an item it plays the next one.
class CToolPlayer final : public CPlaylistPage {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 186;
  static constexpr int kSliderId = 1087;
  static constexpr int kTimerId = 100;
  static constexpr std::string_view kFilter =
      "多媒体文件(All)|*.mp3;*.mpg;*.mpeg;*.avi;*.wmv;*.Wav;*.asf|";

  CToolPlayer(QWidget* parent, const PageContext& context);
};

}  // namespace mervo
