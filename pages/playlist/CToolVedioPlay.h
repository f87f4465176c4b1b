#pragma once

#include "pages/playlist/CPlaylistPage.h"

namespace mervo {

// The video playlist page (dialog 191) beside the professional and the video recording pages,
// drawn from the skin section its container names. A double click on the picture shows the
// video full screen; Enter or Escape brings it back. At the end of an item it stops, the
// slider left at the end.
class CToolVedioPlay final : public CPlaylistPage {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 191;
  static constexpr int kSliderId = 1080;
  static constexpr int kTimerId = 101;
  static constexpr std::string_view kFilter =
      "多媒体文件(All)|*.mp3;*.mpg;*.mpeg;*.wav;*.avi;*.wmv;*.asf|";

  // The skin sections a container hands over.
  enum class Section { kVideoPlay, kPraPlay };

  CToolVedioPlay(QWidget* parent, const PageContext& context, Section section);
};

}  // namespace mervo
