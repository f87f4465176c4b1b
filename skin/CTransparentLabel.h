#pragma once

#include <QLabel>

namespace mervo {

// A static text in white drawn straight onto the skinned background behind it: the help line
// of the main window and the value labels of the effect panels.
class CTransparentLabel final : public QLabel {
  Q_OBJECT

 public:
  explicit CTransparentLabel(QWidget* parent = nullptr);

  // Replaces the text; the background under the old text is drawn anew before the new text.
  void SetText(const QString& text);
};

}  // namespace mervo
