#pragma once

#include "shell/CPageContainer.h"

namespace mervo {

struct PageContext;

// The professional recording mode: a video playlist page drawn from the skin section
// "PraPlay" and the professional recording page.
class CToolMainPra final : public CPageContainer {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 193;
  static constexpr int kFirstChildId = 191;
  static constexpr int kSecondChildId = 198;

  CToolMainPra(QWidget* parent, const PageContext& context);
};

}  // namespace mervo
