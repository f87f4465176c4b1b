#pragma once

#include "pages/professional/CPraEffectPanel.h"

namespace mervo {

// The amplify panel: the gain in decibels. Unlike the other panels its label and the gain
// follow the thumb while it moves, not only when it is released.
class CToolPraAmplify final : public CPraEffectPanel {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 201;
  static constexpr SliderLayout kGain{1162, -12, 12, 3, 1163, "srAmplifyVol", "srAmplifyVolST"};

  CToolPraAmplify(QWidget* parent, const SkinTable& skin);

  void OnGainMoved();
};

}  // namespace mervo
