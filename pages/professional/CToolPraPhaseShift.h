#pragma once

#include "pages/professional/CPraEffectPanel.h"

namespace mervo {

// The phase-shift panel: dry, wet, feedback, sweep rate and depth in tenths, and the base
// frequency in hertz, each set when its slider is released.
class CToolPraPhaseShift final : public CPraEffectPanel {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 200;
  static constexpr SliderLayout kDry{1167, -10, 10, 10, 1173, "srPhaseShiftDry", "srPhaseShiftDryST"};
  static constexpr SliderLayout kWet{1168, -10, 10, 10, 1174, "srPhaseShiftWet", "srPhaseShiftWetST"};
  static constexpr SliderLayout kFeedback{1169, -9, 9, 5, 1175, "srPhaseShiftFeedback",
                                        "srPhaseShiftFeedbackST"};
  static constexpr SliderLayout kSweepRate{1170, 1, 15, 10, 1176, "srPhaseShiftSweepRate",
                                         "srPhaseShiftSweepRateST"};
  static constexpr SliderLayout kDepth{1171, 30, 60, 40, 1177, "srPhaseShiftSweepRange",
                                     "srPhaseShiftSweepRangeST"};
  static constexpr SliderLayout kBaseFrequency{1172, -10, 150, 100, 1178, "srPhaseShiftFreq",
                                             "srPhaseShiftFreqST"};

  CToolPraPhaseShift(QWidget* parent, const SkinTable& skin);

  // The release of slider `id`.
  void OnReleased(int id);
};

}  // namespace mervo
