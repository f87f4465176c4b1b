#pragma once

#include "pages/professional/CPraEffectPanel.h"

namespace mervo {

// The echo panel: delay in milliseconds and decay in tenths, each set when its slider is
// released.
class CToolPraEcho final : public CPraEffectPanel {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 199;
  static constexpr SliderLayout kDelay{1164, 1, 1000, 100, 1165, "srEchoLength", "srEchoLengthST"};
  static constexpr SliderLayout kDecay{1161, 1, 9, 4, 1166, "srEchoAmp", "srEchoAmpST"};

  CToolPraEcho(QWidget* parent, const SkinTable& skin);

  void OnDelayReleased();
  void OnDecayReleased();
};

}  // namespace mervo
