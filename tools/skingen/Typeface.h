#pragma once

#include <QFont>
#include <QString>

#include <optional>

namespace mervo::skingen {

enum class TextStyle {
  kCaption,     // names of controls that draw no text of their own
  kFrameTitle,  // heading of a group frame
  kAppTitle,    // program name in the caption strip
  kHeading,     // heading of a dialog
  kHint,        // explanations in running text
  kSmall,       // scale marks
  kButton,      // button labels
  kControl,     // what check boxes and combo boxes draw themselves, for sizing them
};

// The one font family every image is drawn with; it must draw Chinese.
class Typeface {
 public:
  // The preferred family, else any installed family that draws Chinese; nothing when no
  // installed font can.
  static std::optional<Typeface> Find();

  const QString& Family() const { return family_; }
  QFont Font(TextStyle style) const;

 private:
  explicit Typeface(QString family) : family_(std::move(family)) {}
  QString family_;
};

}  // namespace mervo::skingen
