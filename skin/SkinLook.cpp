#include "skin/SkinLook.h"

#include "skin/SkinTable.h"

#include <QApplication>
#include <QStyleFactory>

#include <array>
#include <cstdint>

namespace mervo {
namespace {

std::optional<QColor> Given(const std::array<int32_t, 3>& rgb) {
  for (int32_t component : rgb)
    if (component < 0) return std::nullopt;
  return QColor(rgb[0] & 0xFF, rgb[1] & 0xFF, rgb[2] & 0xFF);
}

// Text that reads on `colour`: near-white on a dark colour, near-black on a light one.
QColor TextOn(const QColor& colour) {
  return colour.lightnessF() < 0.55 ? QColor(0xE8, 0xEA, 0xEE) : QColor(0x1A, 0x1C, 0x20);
}

QColor Mix(const QColor& a, const QColor& b, double weightOfB) {
  const auto mix = [&](int x, int y) { return static_cast<int>(x + (y - x) * weightOfB + 0.5); };
  return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

// Lighter for a dark window, darker for a light one: the direction raised surfaces go.
QColor Raised(const QColor& window, int percent) {
  return window.lightnessF() < 0.55 ? window.lighter(percent) : window.darker(percent);
}

}  // namespace

std::optional<SkinLook> MakeSkinLook(const SliderColours& colours) {
  const std::optional<QColor> window = Given(colours.background);
  if (!window) return std::nullopt;
  const QColor accent = Given(colours.thumbOut).value_or(Raised(*window, 200));
  const QColor accentLight = Given(colours.thumbOver).value_or(accent.lighter(120));
  const QColor accentDark = Given(colours.thumbPressed).value_or(accent.darker(130));
  const QColor text = TextOn(*window);
  const QColor base = Mix(*window, QColor(Qt::black), 0.25);
  const QColor button = Raised(*window, 130);
  const QColor disabledText = Mix(text, *window, 0.55);

  QPalette p;
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const bool off = group == QPalette::Disabled;
    p.setColor(group, QPalette::Window, *window);
    p.setColor(group, QPalette::WindowText, off ? disabledText : text);
    p.setColor(group, QPalette::Base, base);
    p.setColor(group, QPalette::AlternateBase, Raised(*window, 112));
    p.setColor(group, QPalette::Text, off ? disabledText : text);
    p.setColor(group, QPalette::PlaceholderText, disabledText);
    p.setColor(group, QPalette::Button, button);
    p.setColor(group, QPalette::ButtonText, off ? disabledText : text);
    p.setColor(group, QPalette::BrightText, accentLight);
    p.setColor(group, QPalette::Light, button.lighter(150));
    p.setColor(group, QPalette::Midlight, button.lighter(120));
    p.setColor(group, QPalette::Mid, window->darker(130));
    p.setColor(group, QPalette::Dark, window->darker(160));
    p.setColor(group, QPalette::Shadow, QColor(Qt::black));
    p.setColor(group, QPalette::Highlight, off ? Mix(accent, *window, 0.5) : accent);
    p.setColor(group, QPalette::HighlightedText, TextOn(accent));
    p.setColor(group, QPalette::Link, accentLight);
    p.setColor(group, QPalette::LinkVisited, accentDark);
    p.setColor(group, QPalette::ToolTipBase, Raised(*window, 150));
    p.setColor(group, QPalette::ToolTipText, text);
  }

  // What a palette cannot say: edges in the accent, so that a menu or a tip stands out from the
  // dark window under it.
  const QString sheet = QString(
      "QMenu { background: %1; color: %2; border: 1px solid %3; padding: 3px; }"
      "QMenu::item { padding: 5px 28px 5px 22px; }"
      "QMenu::item:selected { background: %3; color: %4; }"
      "QMenu::item:disabled { color: %5; }"
      "QMenu::separator { height: 1px; background: %6; margin: 3px 6px; }"
      "QToolTip { background: %7; color: %2; border: 1px solid %3; padding: 3px; }"
      // Small windows of their own, framed so that they stand out also where no window manager
      // draws a frame; selected by class (namespace separator written "--").
      "mervo--CToolWaiting, mervo--CAboutDlg, QMessageBox { border: 1px solid %3; }")
      .arg(Raised(*window, 125).name(), text.name(), accent.name(), TextOn(accent).name(),
           disabledText.name(), window->darker(140).name(), Raised(*window, 150).name());
  return SkinLook{p, sheet};
}

void ApplySkinLook(const SkinLook& look) {
  // The platform's own style may ignore a palette; Fusion draws with it.
  if (QStyle* fusion = QStyleFactory::create("Fusion")) QApplication::setStyle(fusion);
  QApplication::setPalette(look.palette);
  qApp->setStyleSheet(look.styleSheet);
}

}  // namespace mervo
