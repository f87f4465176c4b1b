#pragma once

#include "pages/WorkingPage.h"
#include "shell/CPageContainer.h"

namespace mervo {

class CToolPlayer;
struct PageContext;

// The simple recording mode: the audio playlist page on the left, the simple recording page
// on the right. The mode's work is the recording page's;
// leaving it running also stops the accompaniment.
class CToolAuto final : public CPageContainer, public WorkingPage {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 181;

  CToolAuto(QWidget* parent, const PageContext& context);

  CToolPlayer& Player() const { return *player_; }
  // The simple recording page's work, once the page holds one.
  void SetRecordingWork(WorkingPage* recording) { recording_ = recording; }

  bool IsWorking() const override;
  void StopWork() override;

 private:
  CToolPlayer* player_;
  WorkingPage* recording_ = nullptr;
};

}  // namespace mervo
