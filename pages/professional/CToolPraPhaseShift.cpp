/*
 * Drives the phase-shift panel from one table. Each row ties a slider layout to its start text,
 * its PraEffectSettings setter, a scale and a label format. The constructor makes one slider per
 * row, and each release looks the row up by slider id to set and show the value.
 */
#include "pages/professional/CToolPraPhaseShift.h"

#include "pages/professional/PraEffectSettings.h"
#include "skin/CProSliderCtrl.h"

namespace mervo {
namespace {

struct Parameter {
  const CPraEffectPanel::SliderLayout* layout;
  const char* startText;
  void (PraEffectSettings::*set)(float);
  // When true, position 7 becomes 0.7. When false, it becomes 7.0.
  bool tenths;  // the value is position × 0.1, else the position itself
  const char* format;
};

const Parameter kParameters[] = {
    {&CToolPraPhaseShift::kDry, "1.0", &PraEffectSettings::SetDry, true, "%0.1f"},
    {&CToolPraPhaseShift::kWet, "1.0", &PraEffectSettings::SetWet, true, "%0.1f"},
    {&CToolPraPhaseShift::kFeedback, "0.5", &PraEffectSettings::SetFeedback, true, "%0.1f"},
    {&CToolPraPhaseShift::kSweepRate, "1.0", &PraEffectSettings::SetSweepRate, true, "%0.1f"},
    {&CToolPraPhaseShift::kDepth, "4", &PraEffectSettings::SetDepth, true, "%0.1f"},
    {&CToolPraPhaseShift::kBaseFrequency, "100", &PraEffectSettings::SetBaseFrequency, false,
     "%1.0f"},
};

}  // namespace

CToolPraPhaseShift::CToolPraPhaseShift(QWidget* parent, const SkinTable& skin)
    : CPraEffectPanel(parent, kDialogId, skin, "EffectPhaseShift") {
  for (const Parameter& p : kParameters) {
    const int id = p.layout->sliderId;
    connect(AddSlider(*p.layout, p.startText), &QSlider::sliderReleased, this,
            [this, id] { OnReleased(id); });
  }
}

void CToolPraPhaseShift::OnReleased(int id) {
  if (!Settings()) return;
  // A linear scan over the six rows. An id that is not in the table does nothing.
  for (const Parameter& p : kParameters) {
    if (p.layout->sliderId != id) continue;
    const int position = Slider(id)->value();
    // For example, depth at its start position 40 becomes 4.0. After a release the label shows
    // "4.0", not the start text "4".
    const float value = p.tenths ? Tenths(position) : static_cast<float>(position);
    (Settings()->*p.set)(value);
    SetLabel(p.layout->labelId, QString::asprintf(p.format, static_cast<double>(value)));
  }
}

}  // namespace mervo
