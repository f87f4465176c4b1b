/*
 * Gives the professional effect panels their common base: a skinned background, sliders with value
 * labels placed at skin rectangles, lookups of those controls by id, and keyboard handling.
 * Subclasses call AddSlider in their constructors, then read sliders and write labels through
 * Slider and SetLabel when the user changes a value.
 */
#include "pages/professional/CPraEffectPanel.h"

#include "skin/CProSliderCtrl.h"
#include "skin/CTransparentLabel.h"
#include "skin/SkinTable.h"
#include "ui/ControlId.h"

#include <QKeyEvent>

namespace mervo {

CPraEffectPanel::CPraEffectPanel(QWidget* parent, int dialogId, const SkinTable& skin,
                                 const char* background)
    : CSkinnedWindow(parent, dialogId, skin.Image(background)), skin_(skin) {
  // Strong focus lets the panel itself receive key presses, which the equalizer's band keys need.
  setFocusPolicy(Qt::StrongFocus);
}

CProSliderCtrl* CPraEffectPanel::AddSlider(const SliderLayout& layout, const QString& startText,
                                           Qt::Orientation orientation) {
  auto* slider = new CProSliderCtrl(skin_.Colours(), layout.sliderId, this, orientation);
  slider->setRange(layout.minimum, layout.maximum);
  slider->setValue(layout.start);
  // The equalizer's bands have their minimum at the top.
  if (orientation == Qt::Vertical) slider->setInvertedAppearance(true);
  slider->setGeometry(ToQRect(skin_.Rect(layout.sliderKey)));
  auto* label = new CTransparentLabel(this);
  // The label gets its own id so that SetLabel can find it later.
  SetControlId(label, layout.labelId);
  label->setGeometry(ToQRect(skin_.Rect(layout.labelKey)));
  label->SetText(startText);
  return slider;
}

CProSliderCtrl* CPraEffectPanel::Slider(int id) const {
  // Returns null when no control has the id or the control is not a CProSliderCtrl.
  return qobject_cast<CProSliderCtrl*>(FindControl(this, id));
}

void CPraEffectPanel::SetLabel(int labelId, const QString& text) {
  // The id must name a label made by AddSlider, because the cast result is used without a check.
  qobject_cast<CTransparentLabel*>(FindControl(this, labelId))->SetText(text);
}

void CPraEffectPanel::keyPressEvent(QKeyEvent* event) {
  // The panel is a part of the page: Enter and Escape do not close it.
  const int key = event->key();
  // The key is accepted so it goes no further up the parent chain.
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
    event->accept();
    return;
  }
  CSkinnedWindow::keyPressEvent(event);
}

void CPraEffectPanel::enterEvent(QEnterEvent* event) {
  // The panel takes focus as soon as the mouse enters it, so its keys work without a click.
  setFocus(Qt::MouseFocusReason);
  CSkinnedWindow::enterEvent(event);
}

}  // namespace mervo
