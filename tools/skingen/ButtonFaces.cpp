/*
 * Draws a skin button's image for one state over a slice of the window background. LookOf maps
 * tone and state to fill, border, text and glyph colours. DrawButtonFace paints the face, then
 * centres the glyph and label horizontally using ButtonContentWidth. That function shares
 * GlyphSize and LabelFont with the drawing code, so the measured and drawn widths agree. Glyph
 * size and label font grow with the button's height.
 */
#include "tools/skingen/ButtonFaces.h"

#include "tools/skingen/Glyphs.h"
#include "tools/skingen/LayoutMetrics.h"
#include "tools/skingen/Theme.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

namespace mervo::skingen {
namespace {

constexpr int kGlyphGap = 6;

// Built from five values, a Look keeps `underline` false; only tab hover and pressed pass true.
struct Look {
  QRgb top, bottom, border;  // fill gradient and edge; alpha 0 draws no face
  QRgb text, glyph;
  bool underline = false;    // amber bar along the bottom
};

// Its zero alpha makes DrawButtonFace skip the face. Caption and close buttons therefore show only
// their content over the background, except on hover.
constexpr QRgb kNoFace = 0x00000000;

Look LookOf(ButtonTone tone, ButtonState state) {
  const bool hover = state == ButtonState::kHover, pressed = state == ButtonState::kPressed;
  switch (tone) {
    case ButtonTone::kPlain:
      if (hover) return {kButtonHoverTop, kButtonHoverBottom, kAccent, 0xffffffff, kAccentLight};
      if (pressed) return {kButtonDownTop, kButtonDownBottom, kAccentDeep, kAccent, kAccent};
      return {kButtonTop, kButtonBottom, kButtonBorder, kText, kAccent};
    case ButtonTone::kAccent:
      if (hover) return {0xffffc978, 0xfff6a844, 0xffffd596, kAccentInk, kAccentInk};
      if (pressed) return {0xffb46c21, 0xffcf832f, 0xff8f5518, kAccentInk, kAccentInk};
      return {0xfff6ae4e, kAccent, kAccentDeep, kAccentInk, kAccentInk};
    case ButtonTone::kRecord:
      if (hover) return {0xfff27163, kRecordRedLight, 0xffff9a8e, 0xffffffff, 0xffffffff};
      if (pressed) return {0xff8f2a22, kRecordRedDeep, 0xff7a221b, 0xfff3d0cc, 0xfff3d0cc};
      return {0xffe2594c, kRecordRed, kRecordRedDeep, 0xffffffff, 0xffffffff};
    case ButtonTone::kTab:
      if (hover) return {0xff333c4a, 0xff2a323d, 0xff4a5466, kText, kAccent, true};
      if (pressed) return {0xff181c23, 0xff1f242c, kAccentDeep, kAccent, kAccent, true};
      return {0xff272e39, 0xff222831, 0xff323b48, kTextDim, kTextDim};
    case ButtonTone::kCaption:
      if (hover) return {0xff3a4453, 0xff333c4a, 0xff465163, 0xffffffff, 0xffffffff};
      return {kNoFace, kNoFace, kNoFace, kTextDim, kTextDim};
    case ButtonTone::kClose:
      if (hover) return {kRecordRedLight, kRecordRed, kRecordRed, 0xffffffff, 0xffffffff};
      return {kNoFace, kNoFace, kNoFace, kTextDim, kTextDim};
  }
  return {};
}

// By height: 64 gives 22, 44 gives 18, 34 gives 15, and 26 gives 14.
int GlyphSize(QSize size) {
  if (size.height() >= 56) return 22;
  if (size.height() >= 42) return 18;
  return size.height() >= 32 ? 15 : 14;
}

QFont LabelFont(QSize size, const Typeface& typeface) {
  QFont font = typeface.Font(TextStyle::kButton);
  // 56 pixels is the same threshold at which the glyph reaches its largest size.
  if (size.height() >= 56) font.setPixelSize(18);
  return font;
}

}  // namespace

int ButtonContentWidth(const ButtonSpec& button, QSize size, const Typeface& typeface) {
  const int glyph = button.glyph == Glyph::kNone ? 0 : GlyphSize(size);
  const int text = button.label.isEmpty()
                       ? 0
                       : QFontMetrics(LabelFont(size, typeface)).horizontalAdvance(button.label);
  // The gap counts only when both parts exist: glyph 18 + text 40 + gap 6 = 64.
  return glyph + text + (glyph > 0 && text > 0 ? kGlyphGap : 0);
}

QImage DrawButtonFace(const QImage& under, const ButtonSpec& button, ButtonState state,
                      const Typeface& typeface) {
  // The face is painted onto a converted copy, so `under` itself is left as it was.
  QImage image = under.convertToFormat(QImage::Format_RGB32);
  const QSize size = image.size();
  const Look look = LookOf(button.tone, state);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  // A pressed face sinks: it loses its drop shadow and its content moves one pixel down right.
  const bool pressed = state == ButtonState::kPressed;
  // Face height is two less than the image, so the shadow drawn one pixel lower, from 1.5 to h -
  // 0.5, still fits.
  const QRectF face(0.5, 0.5, size.width() - 1.0, size.height() - 2.0);
  // A transparent top colour means no face, shadow, highlight or underline at all.
  if (qAlpha(look.top) != 0) {
    if (!pressed) {
      p.setPen(QPen(QColor(0, 0, 0, 70), 1));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(face.translated(0, 1), kButtonCornerRadius, kButtonCornerRadius);
    }
    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0, QColor::fromRgb(look.top));
    fill.setColorAt(1, QColor::fromRgb(look.bottom));
    p.setBrush(fill);
    p.setPen(QPen(QColor::fromRgb(look.border), 1));
    p.drawRoundedRect(face, kButtonCornerRadius, kButtonCornerRadius);
    if (!pressed) {
      p.setPen(QPen(QColor(255, 255, 255, 28), 1));
      // The faint highlight runs along the top edge between the corner radii.
      p.drawLine(QPointF(kButtonCornerRadius, 1.5), QPointF(size.width() - kButtonCornerRadius, 1.5));
    }
    if (look.underline) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor::fromRgb(kAccent));
      p.drawRoundedRect(QRectF(12, size.height() - 5, size.width() - 24, 2.5), 1.2, 1.2);
    }
  }

  const QPointF shift = pressed ? QPointF(1, 1) : QPointF(0, 0);
  const int content = ButtonContentWidth(button, size, typeface);
  // Centres the content in the width: for a width of 256 and content of 64, x = 96, one more when
  // pressed.
  double x = (size.width() - content) / 2.0 + shift.x();
  // Centred on height - 1, matching the face and leaving the bottom row to the shadow.
  const double middle = (size.height() - 1) / 2.0 + shift.y();
  if (button.glyph != Glyph::kNone) {
    const int g = GlyphSize(size);
    DrawGlyph(p, button.glyph, QRectF(x, middle - g / 2.0, g, g), QColor::fromRgb(look.glyph));
    x += g + kGlyphGap;
  }
  if (!button.label.isEmpty()) {
    p.setFont(LabelFont(size, typeface));
    p.setPen(QColor::fromRgb(look.text));
    // The box starts at x and is left-aligned, so the label follows the glyph directly. It is
    // vertically centred over the same height the face uses.
    const QRectF textBox(x, shift.y(), size.width() - x, size.height() - 1);
    p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, button.label);
  }
  return image;
}

}  // namespace mervo::skingen
