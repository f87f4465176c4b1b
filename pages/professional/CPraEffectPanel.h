#pragma once

#include "skin/CSkinnedWindow.h"

#include <QString>

namespace mervo {

class CProSliderCtrl;
class CTransparentLabel;
class PraEffectSettings;
class SkinTable;

// What the four effect panels of the professional page share: the skinned background, sliders
// and value labels placed at their skin rectangles, Escape and Enter swallowed, the keyboard
// focus taken when the mouse moves over the panel, and the page's setters (none until the page
// gives them: the panels then change nothing).
class CPraEffectPanel : public CSkinnedWindow {
  Q_OBJECT

 public:
  // One slider of a panel with its label.
  struct SliderLayout {
    int sliderId;
    int minimum;
    int maximum;
    int start;
    int labelId;
    const char* sliderKey;
    const char* labelKey;
  };

  void SetSettings(PraEffectSettings* settings) { settings_ = settings; }

  // The single-precision product of a position with 0.1, as the panels hand values on.
  static float Tenths(int position) { return 0.1f * static_cast<float>(position); }

 protected:
  CPraEffectPanel(QWidget* parent, int dialogId, const SkinTable& skin, const char* background);

  // Makes the slider (range, start position, skin rectangle) and its label showing `startText`.
  CProSliderCtrl* AddSlider(const SliderLayout& layout, const QString& startText,
                            Qt::Orientation orientation = Qt::Horizontal);
  CProSliderCtrl* Slider(int id) const;
  void SetLabel(int labelId, const QString& text);
  PraEffectSettings* Settings() const { return settings_; }

  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;

 private:
  const SkinTable& skin_;
  PraEffectSettings* settings_ = nullptr;
};

}  // namespace mervo
