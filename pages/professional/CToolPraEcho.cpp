/*
 * Sets up the echo panel's two sliders and, on each release, passes the value to the page's
 * settings and shows it in the slider's label. With no settings set, a release changes nothing,
 * not even the label.
 */
#include "pages/professional/CToolPraEcho.h"

#include "pages/professional/PraEffectSettings.h"
#include "skin/CProSliderCtrl.h"

namespace mervo {

CToolPraEcho::CToolPraEcho(QWidget* parent, const SkinTable& skin)
    : CPraEffectPanel(parent, kDialogId, skin, "EffectEcho") {
  // The start text matches the start position 100.
  connect(AddSlider(kDelay, "100ms"), &QSlider::sliderReleased, this,
          &CToolPraEcho::OnDelayReleased);
  // Position 4 shown as tenths gives the start text 0.4.
  connect(AddSlider(kDecay, "0.4"), &QSlider::sliderReleased, this,
          &CToolPraEcho::OnDecayReleased);
}

void CToolPraEcho::OnDelayReleased() {
  if (!Settings()) return;
  const int delay = Slider(kDelay.sliderId)->value();
  Settings()->SetDelay(delay);
  SetLabel(kDelay.labelId, QString::asprintf("%dms", delay));
}

void CToolPraEcho::OnDecayReleased() {
  if (!Settings()) return;
  // For example, position 7 becomes 0.7f and the label shows "0.7".
  const float decay = Tenths(Slider(kDecay.sliderId)->value());
  Settings()->SetDecay(decay);
  SetLabel(kDecay.labelId, QString::asprintf("%0.1f", static_cast<double>(decay)));
}

}  // namespace mervo
