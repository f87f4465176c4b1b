#pragma once

#include "shell/CPageContainer.h"

namespace mervo {

class CToolVedioPlay;
struct PageContext;

// The professional recording mode: a video playlist page drawn from the skin section
// "PraPlay" and the professional recording page.
class CToolMainPra final : public CPageContainer {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 193;
  static constexpr int kSecondChildId = 198;

  CToolMainPra(QWidget* parent, const PageContext& context);

  CToolVedioPlay& Player() const { return *player_; }

 private:
  CToolVedioPlay* player_;
};

}  // namespace mervo
