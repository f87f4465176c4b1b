/*
 * Builds the playlist page from a set of keys and a page size, deriving every rectangle from the
 * width and height so that one function serves any page size. The keys supply both halves of each
 * name: rectangle keys are "sr" plus the section plus the control, and image keys are the image
 * prefix plus the control, so the same layout can be placed under different sections. The result
 * is a Window with two frames and ten items, which the drawing pass turns into rectangle values
 * and images.
 */
#include "tools/skingen/LayoutMetrics.h"
#include "tools/skingen/Layouts.h"

#include <algorithm>

namespace mervo::skingen {

// Picture, position and transport on top, where the eye goes first; the list with its buttons
// below. The picture keeps 16:9 at any page width.
Window PlaylistPage(const PlaylistKeys& keys, QSize size) {
  Window w = ChildWindow(keys.background, keys.placedBy, size, Surface::kCard);
  const auto rectKey = [&](const char* control) { return "sr" + keys.section + control; };
  const auto images = [&](const char* control) { return keys.imagePrefix + control; };

  // The frame sits 8 pixels in from each side and the controls 12 more. For a 400-pixel page the
  // frame is 384 wide and inner is 360, which gives a view 360 by 202.
  const int frameWidth = size.width() - 16;
  const int inner = frameWidth - 24;
  const QRect view(20, 38, inner, inner * 9 / 16);
  const QRect slider(20, Bottom(view) + 10, inner, 24);

  // Three buttons share the width with two 10-pixel gaps, capped at 96. At inner 360 the share is
  // 113, so 96 is used.
  const int transportWidth = std::min(96, (inner - 2 * 10) / 3);
  // Centres the row inside the frame. With a 384-pixel frame, (384 - 308) / 2 = 38, so the first
  // button starts at 46.
  const int transportX = 8 + (frameWidth - (3 * transportWidth + 2 * 10)) / 2;
  const int transportY = Bottom(slider) + 10;
  const auto transport = [&](int i) {
    return QRect(transportX + i * (transportWidth + 10), transportY, transportWidth, 36);
  };
  // The frame ends 14 pixels below the transport buttons.
  const Frame playFrame{{8, 8, frameWidth, transportY + 36 + 14 - 8}, keys.title};

  const int listTop = Bottom(playFrame.rect) + 10;
  const Frame listFrame{{8, listTop, frameWidth, size.height() - 8 - listTop}, "播放列表"};
  // Four buttons share the width with three 6-pixel gaps. Integer division drops the rest: 342 / 4
  // = 85.
  const int listButtonWidth = (inner - 3 * 6) / 4;
  const auto listButton = [&](int i) {
    return QRect(20 + i * (listButtonWidth + 6), listTop + 30, listButtonWidth, 30);
  };
  // The list box starts below a 30-pixel title row, the 30-pixel button row and an 8-pixel gap.
  const int boxTop = listTop + 30 + 30 + 8;
  // The list box stops 12 pixels short of the bottom of the list frame.
  const QRect listBox(20, boxTop, inner, Bottom(listFrame.rect) - 12 - boxTop);

  w.frames = {playFrame, listFrame};
  w.items = {
      Picture(rectKey("PlayView"), view, images("PlayViewPic"), keys.art),
      Control(ItemKind::kSlider, rectKey("SldPlay"), slider),
      Button(rectKey("PlayBtn"), transport(0), images("Play"), "播放", Glyph::kPlay,
             ButtonTone::kAccent),
      Button(rectKey("PauseBtn"), transport(1), images("Pause"), "暂停", Glyph::kPause),
      Button(rectKey("StopBtn"), transport(2), images("Stop"), "停止", Glyph::kStop),
      Button(rectKey("AddListBtn"), listButton(0), images("AddList"), "添加列表"),
      Button(rectKey("AddBZBtn"), listButton(1), images("AddBZ"), "添加伴奏"),
      Button(rectKey("AddOpenBtn"), listButton(2), images("AddOpen"), "打开文件"),
      Button(rectKey("AddDelBtn"), listButton(3), images("AddDel"), "删除"),
      Control(ItemKind::kListBox, rectKey("ListBox"), listBox),
  };
  return w;
}

}  // namespace mervo::skingen
