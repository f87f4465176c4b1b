/*
 * A label that behaves as a hyperlink. The constructor sets its text, tooltip, underline and
 * colour, then sizes the widget to the text. The hover_ and visited_ flags choose the colour in
 * UpdateColour, which the enter, leave and release handlers call after changing a flag. A
 * left-button release inside the label passes url_ to OpenLink. A result of kLaunchSucceeded or
 * more marks the link visited; a lower result beeps and shows HyperlinkErrorText's message through
 * the shared Prompts.
 */
#include "ui/CLinkLabel.h"

#include "core/Prompts.h"
#include "ui/ControlId.h"

#include <QApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>

namespace mervo {
namespace {

// The opener is looked up by name on PATH at every click, so an opener installed while the program
// runs is found on the next click.
constexpr char kOpener[] = "xdg-open";
// Launch codes for an opener that is missing or cannot be run.
constexpr int kFileNotFound = 2;
// Both values are below kLaunchSucceeded (33), so the click handler treats them as failures, and
// they match cases 2 and 5 below so each failure gets its own text.
constexpr int kAccessDenied = 5;

}  // namespace

// Codes without a case fall to the default, e.g. 7 gives "Unknown Error (7) occurred.". OpenLink
// itself only ever fails with 2 or 5.
QString HyperlinkErrorText(int code) {
  switch (code) {
    case 0:
      return "The operating system is out\nof memory or resources.";
    case 2:
      return "The specified file was not found.";
    case 3:
      return "The specified path was not found.";
    case 5:
      return "The operating system denied\naccess to the specified file.";
    case 8:
      return "There was not enough memory to complete the operation.";
    case 11:
      return "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).";
    case 26:
      return "A sharing violation occurred. ";
    case 27:
      return "The filename association is\nincomplete or invalid.";
    case 28:
      return "The DDE transaction could not\nbe completed because the request timed out.";
    case 29:
      return "The DDE transaction failed.";
    case 30:
      return "The DDE transaction could not\nbe completed because other DDE transactions\n"
             "were being processed.";
    case 31:
      return "There is no application associated\nwith the given filename extension.";
    case 32:
      return "The specified dynamic-link library was not found.";
    default:
      return QString("Unknown Error (%1) occurred.").arg(code);
  }
}

// FitToText runs last so that it measures with the final, underlined font.
CLinkLabel::CLinkLabel(QWidget* parent, int id, const QString& text, Prompts& prompts)
    : QLabel(parent), prompts_(prompts), url_(text) {
  SetControlId(this, id);
  setText(text);
  setCursor(Qt::PointingHandCursor);
  setToolTip(url_);
  QFont underlined = font();
  underlined.setUnderline(true);
  setFont(underlined);
  UpdateColour();
  FitToText();
}

void CLinkLabel::SetUrl(const QString& url) {
  url_ = url;
  // The caption is replaced only when it is empty, so a label that already shows other words keeps
  // them and only its target changes.
  if (text().isEmpty()) setText(url);
  setToolTip(url_);
  FitToText();
}

void CLinkLabel::SetUnderline(bool underline) {
  QFont changed = font();
  changed.setUnderline(underline);
  setFont(changed);
  update();
}

void CLinkLabel::FitToText() {
  // Keeps the edge the alignment ties the text to: the centre, the right or the left edge.
  const QSize text = fontMetrics().size(0, this->text());
  const QRect old = geometry();
  int x = old.x();
  // Example: with old x 100 and width 80, a 40-pixel text gets x 139 - 20 = 119 when centred, or
  // 100 + 80 - 40 = 140 when right-aligned, so the right edge stays at 179.
  if (alignment() & Qt::AlignHCenter)
    x = old.center().x() - text.width() / 2;
  else if (alignment() & Qt::AlignRight)
    x = old.x() + old.width() - text.width();
  setGeometry(x, old.y(), text.width(), text.height());
}

void CLinkLabel::UpdateColour() {
  QPalette colours = palette();
  // Hover takes precedence over visited, and visited over the plain link colour. The hover colour
  // comes from the application palette, not the label's own.
  const QColor colour = hover_     ? QApplication::palette().color(QPalette::Highlight)
                        : visited_ ? QColor::fromRgb(kVisitedColour)
                                   : QColor::fromRgb(kLinkColour);
  colours.setColor(QPalette::WindowText, colour);
  setPalette(colours);
}

void CLinkLabel::enterEvent(QEnterEvent* event) {
  hover_ = true;
  UpdateColour();
  QLabel::enterEvent(event);
}

void CLinkLabel::leaveEvent(QEvent* event) {
  hover_ = false;
  UpdateColour();
  QLabel::leaveEvent(event);
}

void CLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // The base handler runs first. Only a left-button release whose point is still inside the label
  // opens the link, so a press that is dragged off the label cancels.
  if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
  const int result = OpenLink(url_);
  if (result >= kLaunchSucceeded) {
    visited_ = true;
    UpdateColour();
    return;
  }
  QApplication::beep();
  QString message = QString(kHyperlinkErrorPrefix) + HyperlinkErrorText(result);
  // The hint is added only for code 2, the case where no opener was found. The address is appended
  // so the user can still open it by hand.
  if (result == kFileNotFound) message += QString::fromUtf8(kNoBrowserHint).arg(url_);
  prompts_.ShowMessage(message.toStdString(), PromptIcon::kWarning);
}

int CLinkLabel::OpenLink(const QString& url) {
  const QString opener = QStandardPaths::findExecutable(kOpener);
  // Any startDetached failure is reported as 5, whatever its cause. On success the call returns
  // without waiting for the browser.
  if (opener.isEmpty()) return kFileNotFound;
  // The address goes to the opener as one argument; no shell ever reads it.
  return QProcess::startDetached(opener, {url}) ? kLaunchSucceeded : kAccessDenied;
}

}  // namespace mervo
