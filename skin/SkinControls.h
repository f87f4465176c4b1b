#pragma once

#include <span>
#include <vector>

class QCheckBox;
class QWidget;

namespace mervo {

class SkinTable;

enum class SkinControlKind {
  kButton,         // CSkinButton with normal, hover and pressed images
  kCaptionButton,  // CSkinButton that shows its normal image while pressed
  kLabel,          // CTransparentLabel
};

// One control of a skinned window: its design number, what it is, the caption it shows while
// the skin has no images for it, the prefix of its images (<prefix>Norm, Move, Down; buttons
// only) and the key of its rectangle.
struct SkinControlSpec {
  int id;
  SkinControlKind kind;
  const char* caption;
  const char* imagePrefix;
  const char* rectKey;
};

// Makes the controls of `specs` on `parent` in table order, each findable by its number. A
// button whose images load takes the size of its normal image and drops its caption.
std::vector<QWidget*> MakeSkinControls(QWidget* parent, const SkinTable& skin,
                                       std::span<const SkinControlSpec> specs);

// Moves each control of `specs` on `parent` to its skin rectangle: a window's layout, run when
// it is made and again whenever it is painted.
void PlaceSkinControls(const QWidget* parent, const SkinTable& skin,
                       std::span<const SkinControlSpec> specs);

// A check box numbered `id` on `parent`, its caption white like the skin's labels, since check
// boxes sit on the skin's dark panels.
QCheckBox* MakeSkinCheckBox(QWidget* parent, int id, const char* caption);

}  // namespace mervo
