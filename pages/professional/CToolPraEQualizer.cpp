#include "pages/professional/CToolPraEQualizer.h"

#include "pages/professional/PraEffectSettings.h"
#include "skin/CProSliderCtrl.h"

#include <QKeyEvent>

namespace mervo {
namespace {

// The keys that move bands 1 … 8 up and down one step.
constexpr int kUpKeys[] = {Qt::Key_A, Qt::Key_S, Qt::Key_D, Qt::Key_F,
                           Qt::Key_G, Qt::Key_H, Qt::Key_J, Qt::Key_K};
constexpr int kDownKeys[] = {Qt::Key_Q, Qt::Key_W, Qt::Key_E, Qt::Key_R,
                             Qt::Key_T, Qt::Key_Y, Qt::Key_U, Qt::Key_I};

}  // namespace

CToolPraEQualizer::CToolPraEQualizer(QWidget* parent, const SkinTable& skin)
    : CPraEffectPanel(parent, kDialogId, skin, "EffectEQ") {
  for (int band = 1; band <= kBands; ++band) {
    CProSliderCtrl* slider = AddSlider(kBandSliders[band - 1], "0", Qt::Vertical);
    // The sliders' own keys would move a band without telling the page.
    slider->setFocusPolicy(Qt::NoFocus);
    connect(slider, &QSlider::sliderReleased, this, [this, band] { OnBandReleased(band); });
  }
}

void CToolPraEQualizer::OnBandReleased(int band) {
  if (!Settings()) return;
  const SliderLayout& layout = kBandSliders[band - 1];
  const int gain = Slider(layout.sliderId)->value();
  Settings()->SetBandGain(band, gain);
  SetLabel(layout.labelId, QString::asprintf("%d", gain));
}

void CToolPraEQualizer::keyPressEvent(QKeyEvent* event) {
  for (int i = 0; i < kBands; ++i) {
    const int step = event->key() == kUpKeys[i] ? 1 : event->key() == kDownKeys[i] ? -1 : 0;
    if (step == 0) continue;
    // The slider keeps the position inside its range: at 12, a step up stays at 12.
    CProSliderCtrl* slider = Slider(kBandSliders[i].sliderId);
    slider->setValue(slider->value() + step);
    OnBandReleased(i + 1);
    event->accept();
    return;
  }
  CPraEffectPanel::keyPressEvent(event);
}

}  // namespace mervo
