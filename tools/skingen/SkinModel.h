#pragma once

#include "tools/skingen/Typeface.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <string>
#include <vector>

namespace mervo::skingen {

enum class Glyph {
  kNone, kTape, kClose, kMinimise, kMaximise, kGear, kHome, kNote, kMic, kFilm, kPortrait,
  kUpload, kQuestion, kChat, kPlay, kPause, kStop, kRecord, kSave, kSkipStart, kSkipEnd,
  kEye, kCamera, kFolder, kInfo,
};

enum class ButtonTone {
  kPlain,
  kAccent,   // the one action a page is for
  kRecord,   // starts a recording
  kTab,      // page buttons of the main window
  kCaption,  // window buttons in the caption strip
  kClose,    // the caption strip's exit button
};

struct ButtonSpec {
  std::string normal, hover, pressed;  // image keys; no pressed image for caption buttons
  QString label;
  Glyph glyph = Glyph::kNone;
  ButtonTone tone = ButtonTone::kPlain;
};

// What a picture control shows until the program puts video into it.
enum class PictureArt { kAccompaniment, kVideoScreen, kCameraView, kAvatarView };

enum class ItemKind {
  kButton, kComboBox, kCheckBox, kSlider, kEdit, kListBox,
  kLabel,        // text the program writes at run time
  kWaveView,     // the recording engine's oscilloscope window
  kPicture,      // picture control with a skin image
  kWebView,
  kChildWindow,  // a window of its own with a skin of its own
  kPage,         // one of the main window's pages; only one shows at a time
  kText,         // text drawn into the background
  kIcon,         // glyph drawn into the background
  kDragArea,     // where the main window can be dragged
};

struct Item {
  ItemKind kind = ItemKind::kText;
  std::string key;  // rectangle key; empty for what only the background shows
  QRect rect;
  QString text;     // background text; for check boxes the label the control draws
  TextStyle style = TextStyle::kCaption;
  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
  Glyph glyph = Glyph::kNone;
  ButtonSpec button;
  std::string image;  // picture controls
  PictureArt art = PictureArt::kVideoScreen;
};

// A group frame drawn behind controls that belong together; a control is either wholly
// inside a frame or wholly outside it.
struct Frame {
  QRect rect;
  QString title;
};

enum class Surface {
  kMain,       // the main window: caption strip, page buttons, page area, help line
  kContainer,  // a page that only holds two pages
  kCard,       // a page inside a container
  kStrip,      // a strip across the top of a container
  kPanel,      // an effect panel inside its page
  kDialog,     // a top-level dialog
};

struct Window {
  std::string name;        // for messages
  std::string background;  // image key; empty for a window without a background of its own
  // The rectangle key that places the window: the key of an item of its parent, or, with
  // ownRect set, the key of a top-level window's own rectangle.
  std::string placedBy;
  bool ownRect = false;
  QSize size;
  Surface surface = Surface::kCard;
  // Top-level windows round their corners with key-colour pixels the region leaves out.
  bool roundCorners = false;
  std::vector<Frame> frames;
  std::vector<Item> items;
};

// A window placed by the item `placedBy` of its parent; named after its background, or after
// its place when it has none.
Window ChildWindow(std::string background, std::string placedBy, QSize size, Surface surface);
// A top-level window: its own rectangle key, rounded corners.
Window TopLevelWindow(std::string background, std::string rectKey, QSize size, Surface surface);

// Frame heading, placed as the background text it is.
Item FrameTitle(const Frame& frame);

Item Button(std::string key, QRect rect, const std::string& imagePrefix, QString label,
            Glyph glyph = Glyph::kNone, ButtonTone tone = ButtonTone::kPlain);
// The caption strip's buttons have no pressed image: they show the normal one.
Item CaptionButton(std::string key, QRect rect, const std::string& imagePrefix, QString label,
                   Glyph glyph, ButtonTone tone);
Item Control(ItemKind kind, std::string key, QRect rect);
Item CheckBox(std::string key, QRect rect, QString label);
Item Picture(std::string key, QRect rect, std::string image, PictureArt art);
Item Text(QRect rect, QString text, TextStyle style = TextStyle::kCaption,
          Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
Item Icon(QRect rect, Glyph glyph);

}  // namespace mervo::skingen
