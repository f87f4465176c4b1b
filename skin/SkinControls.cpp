/*
 * Builds the controls of a skinned window from a spec table. MakeSkinControls creates each control
 * as a skin button or a transparent label and numbers it, so that PlaceSkinControls can later find
 * it by id and move it to its skin rectangle. Check boxes are made separately, with white
 * captions.
 */
#include "skin/SkinControls.h"

#include "skin/CSkinButton.h"
#include "skin/CSkinnedWindow.h"
#include "skin/CTransparentLabel.h"
#include "skin/SkinTable.h"
#include "ui/ControlId.h"

#include <QCheckBox>

namespace mervo {
namespace {

QWidget* MakeButton(QWidget* parent, const SkinTable& skin, const SkinControlSpec& spec) {
  auto* button = new CSkinButton(parent, spec.id, QString::fromUtf8(spec.caption));
  const ButtonSkin images = skin.Button(spec.imagePrefix, spec.rectKey);
  // A caption button passes its normal image as the pressed one, so pressing does not change its
  // image.
  const bool pressedImage = spec.kind == SkinControlKind::kButton;
  if (button->SetImages(images.normal, images.hover,
                        pressedImage ? images.pressed : images.normal)) {
    button->FitToImage();
    // Once the images load, the caption is cleared, so the button draws only its image.
    button->setText(QString());
  }
  return button;
}

QWidget* MakeLabel(QWidget* parent, const SkinControlSpec& spec) {
  auto* label = new CTransparentLabel(parent);
  SetControlId(label, spec.id);
  label->setText(QString::fromUtf8(spec.caption));
  return label;
}

}  // namespace

std::vector<QWidget*> MakeSkinControls(QWidget* parent, const SkinTable& skin,
                                       std::span<const SkinControlSpec> specs) {
  std::vector<QWidget*> controls;
  controls.reserve(specs.size());
  for (const SkinControlSpec& spec : specs) {
    controls.push_back(spec.kind == SkinControlKind::kLabel ? MakeLabel(parent, spec)
                                                            : MakeButton(parent, skin, spec));
  }
  return controls;
}

void PlaceSkinControls(const QWidget* parent, const SkinTable& skin,
                       std::span<const SkinControlSpec> specs) {
  // A spec whose control is not found on parent is skipped.
  for (const SkinControlSpec& spec : specs)
    if (QWidget* control = FindControl(parent, spec.id))
      control->setGeometry(ToQRect(skin.Rect(spec.rectKey)));
}

QCheckBox* MakeSkinCheckBox(QWidget* parent, int id, const char* caption) {
  auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
  SetControlId(box, id);
  QPalette colours = box->palette();
  colours.setColor(QPalette::WindowText, Qt::white);
  box->setPalette(colours);
  return box;
}

}  // namespace mervo
