#pragma once

#include "shell/CPageContainer.h"

namespace mervo {

class CToolPraRecord;
class CToolVedioPlay;
struct PageContext;

// The professional recording mode: a video playlist page drawn from the skin section
// "PraPlay" and the professional recording page, which starts and stops the video with its
// takes. The mode's work is the recording page's.
class CToolMainPra final : public CPageContainer {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 193;

  CToolMainPra(QWidget* parent, const PageContext& context);

  CToolVedioPlay& Player() const { return *player_; }
  CToolPraRecord& Recorder() const { return *recorder_; }

 private:
  CToolVedioPlay* player_;
  CToolPraRecord* recorder_;
};

}  // namespace mervo
