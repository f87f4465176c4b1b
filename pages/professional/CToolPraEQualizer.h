#pragma once

#include "pages/professional/CPraEffectPanel.h"

#include <array>

namespace mervo {

// The equalizer panel: eight vertical band sliders (minimum at the top), each set when released
// or moved one step by its keys while the panel has the focus: A/Q band 1, S/W 2, D/E 3, F/R 4,
// G/T 5, H/Y 6, J/U 7, K/I 8 (the first up, the second down).
class CToolPraEQualizer final : public CPraEffectPanel {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 202;
  static constexpr int kBands = 8;
  static constexpr std::array<SliderLayout, kBands> kBandSliders{{
      {1179, -12, 12, 0, 1180, "srEQ1", "srEQ1ST"},
      {1081, -12, 12, 0, 1181, "srEQ2", "srEQ2ST"},
      {1082, -12, 12, 0, 1182, "srEQ3", "srEQ3ST"},
      {1083, -12, 12, 0, 1183, "srEQ4", "srEQ4ST"},
      {1084, -12, 12, 0, 1184, "srEQ5", "srEQ5ST"},
      {1085, -12, 12, 0, 1185, "srEQ6", "srEQ6ST"},
      {1086, -12, 12, 0, 1186, "srEQ7", "srEQ7ST"},
      {1087, -12, 12, 0, 1187, "srEQ8", "srEQ8ST"},
  }};

  CToolPraEQualizer(QWidget* parent, const SkinTable& skin);

  // Band 1 … 8: its slider's position goes to the page and to its label.
  void OnBandReleased(int band);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace mervo
