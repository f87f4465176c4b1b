/*
 * Factory functions that build windows and items with the fields each kind needs and defaults for
 * the rest. TopLevelWindow builds on ChildWindow, and every item factory builds on Control, so
 * kind, key and rectangle are always set the same way. Button derives its three image keys from
 * one prefix, and the drawing pass writes those keys as bitmap names.
 */
#include "tools/skingen/SkinModel.h"

namespace mervo::skingen {

Window ChildWindow(std::string background, std::string placedBy, QSize size, Surface surface) {
  Window w;
  // The name is read before background is moved on the next line. Swapping the two lines would
  // leave the name empty.
  w.name = background.empty() ? placedBy : background;
  w.background = std::move(background);
  w.placedBy = std::move(placedBy);
  w.size = size;
  w.surface = surface;
  return w;
}

Window TopLevelWindow(std::string background, std::string rectKey, QSize size, Surface surface) {
  Window w = ChildWindow(std::move(background), std::move(rectKey), size, surface);
  w.ownRect = true;
  w.roundCorners = true;
  return w;
}

// For example, a four-character title gets 10 + 15 * 4 = 70 pixels, placed 12 pixels right of and
// 7 below the frame's corner. Each Chinese character counts as one QString unit.
Item FrameTitle(const Frame& frame) {
  // Room for the accent bar before the text and a little more than a bold character per
  // character; the layout check measures whether the title really fits.
  const int width = 10 + 15 * static_cast<int>(frame.title.size());
  return Text(QRect(frame.rect.x() + 12, frame.rect.y() + 7, width, 18), frame.title,
              TextStyle::kFrameTitle);
}

Item Button(std::string key, QRect rect, const std::string& imagePrefix, QString label,
            Glyph glyph, ButtonTone tone) {
  Item item = Control(ItemKind::kButton, std::move(key), rect);
  // The prefix "Play" gives PlayBtnNorm, PlayBtnMove and PlayBtnDown.
  item.button = {imagePrefix + "BtnNorm", imagePrefix + "BtnMove", imagePrefix + "BtnDown",
                 std::move(label), glyph, tone};
  return item;
}

Item CaptionButton(std::string key, QRect rect, const std::string& imagePrefix, QString label,
                   Glyph glyph, ButtonTone tone) {
  Item item = Button(std::move(key), rect, imagePrefix, std::move(label), glyph, tone);
  // An empty pressed key makes DrawButton skip the pressed face.
  item.button.pressed.clear();
  return item;
}

Item Control(ItemKind kind, std::string key, QRect rect) {
  Item item;
  item.kind = kind;
  item.key = std::move(key);
  item.rect = rect;
  return item;
}

Item CheckBox(std::string key, QRect rect, QString label) {
  Item item = Control(ItemKind::kCheckBox, std::move(key), rect);
  item.text = std::move(label);
  item.style = TextStyle::kControl;
  return item;
}

Item Picture(std::string key, QRect rect, std::string image, PictureArt art) {
  Item item = Control(ItemKind::kPicture, std::move(key), rect);
  item.image = std::move(image);
  item.art = art;
  return item;
}

Item Text(QRect rect, QString text, TextStyle style, Qt::Alignment align) {
  // Text and icons get an empty key, so DrawWindow writes no rectangle value for them.
  Item item = Control(ItemKind::kText, {}, rect);
  item.text = std::move(text);
  item.style = style;
  item.align = align;
  return item;
}

Item Icon(QRect rect, Glyph glyph) {
  Item item = Control(ItemKind::kIcon, {}, rect);
  item.glyph = glyph;
  return item;
}

}  // namespace mervo::skingen
