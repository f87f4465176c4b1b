#include "pages/professional/CToolPraAmplify.h"

#include "pages/professional/PraEffectSettings.h"
#include "skin/CProSliderCtrl.h"

namespace mervo {

CToolPraAmplify::CToolPraAmplify(QWidget* parent, const SkinTable& skin)
    : CPraEffectPanel(parent, kDialogId, skin, "EffectAmplify") {
  CProSliderCtrl* gain = AddSlider(kGain, "3dB");
  // Every move of the thumb (dragging, keys, clicks in the channel) and the release.
  connect(gain, &QSlider::valueChanged, this, &CToolPraAmplify::OnGainMoved);
  connect(gain, &QSlider::sliderReleased, this, &CToolPraAmplify::OnGainMoved);
}

void CToolPraAmplify::OnGainMoved() {
  if (!Settings()) return;
  const int gain = Slider(kGain.sliderId)->value();
  Settings()->SetGain(gain);
  SetLabel(kGain.labelId, QString::asprintf("%ddB", gain));
}

}  // namespace mervo
