#pragma once

#include "shell/CPageContainer.h"

namespace mervo {

struct PageContext;

// The simple recording mode: the audio playlist page on the left, the simple recording page
// on the right. Until those pages come, each shows its skin background and outline.
class CToolAuto final : public CPageContainer {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 181;
  static constexpr int kFirstChildId = 186;
  static constexpr int kSecondChildId = 187;

  CToolAuto(QWidget* parent, const PageContext& context);
};

}  // namespace mervo
