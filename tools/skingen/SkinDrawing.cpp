/*
 * Turns the window models into the skin's contents: a map from rectangle and image keys to their
 * text values, and a map from bitmap file names to drawn images. DrawSkin passes each window to
 * DrawWindow. DrawWindow records the item rectangles, draws each button's faces over the part of
 * the background beneath it and each picture control's image, and stores the background last.
 * Everything goes through Collector, which reports duplicate keys and key-colour images to the
 * caller's list instead of stopping. CheckCoverage then compares the result with the skin file's
 * key list in both directions.
 */
#include "tools/skingen/SkinDrawing.h"

#include "tools/skingen/Backgrounds.h"
#include "tools/skingen/ButtonFaces.h"
#include "tools/skingen/KeyColour.h"
#include "tools/skingen/LayoutMetrics.h"
#include "tools/skingen/Pictures.h"
#include "skin/SkinKeys.h"

#include <set>

namespace mervo::skingen {
namespace {

// A rectangle as x, y, width and height, comma separated; for example "20,38,360,202".
std::string RectValue(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + "," + std::to_string(r.width()) +
         "," + std::to_string(r.height());
}

// The main window reads its drag area as left, top, right and bottom.
std::string EdgesValue(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + "," + std::to_string(Right(r)) +
         "," + std::to_string(Bottom(r));
}

class Collector {
 public:
  // Holds references to both outputs, so it must not outlive the skin or the list it was given.
  Collector(DrawnSkin& skin, std::vector<std::string>& problems)
      : skin_(skin), problems_(problems) {}

  void Value(const std::string& key, std::string value) {
    // On a duplicate key, emplace keeps the first value, and the later one is only reported.
    if (!skin_.values.emplace(key, std::move(value)).second)
      problems_.push_back(key + " is given twice");
  }

  // Images are named after their key and must be free of the key colour; a window background
  // whose corners were cut is checked before the cut.
  void Image(const std::string& key, QImage image, bool cut = false) {
    if (!cut && HasKeyColour(image)) problems_.push_back("image " + key + " holds the key colour");
    // The key's value is the file name. CheckCoverage relies on this to find an image key's
    // picture among the drawn images.
    const std::string file = key + ".bmp";
    Value(key, file);
    // If a file name repeats, the first image stays, because map emplace does not overwrite; Value
    // has already reported the repeat.
    skin_.images.emplace(file, std::move(image));
  }

  void Problem(std::string message) { problems_.push_back(std::move(message)); }

 private:
  DrawnSkin& skin_;
  std::vector<std::string>& problems_;
};

void DrawButton(Collector& out, const QImage& background, const Item& item, const Typeface& typeface) {
  // Each face is drawn over a copy of the background under the button, so the face blends into its
  // own window.
  const QImage under = background.copy(item.rect);
  const ButtonSpec& b = item.button;
  out.Image(b.normal, DrawButtonFace(under, b, ButtonState::kNormal, typeface));
  out.Image(b.hover, DrawButtonFace(under, b, ButtonState::kHover, typeface));
  // Caption buttons have an empty pressed key, so they get two images instead of three.
  if (!b.pressed.empty())
    out.Image(b.pressed, DrawButtonFace(under, b, ButtonState::kPressed, typeface));
}

void DrawWindow(Collector& out, const Window& window, const Typeface& typeface) {
  // A top-level window is placed at the origin, so only its size varies in the stored value.
  if (window.ownRect) out.Value(window.placedBy, RectValue(QRect(QPoint(0, 0), window.size)));
  QImage background;
  // The background is drawn before the items are walked, because button faces are cut from it.
  if (!window.background.empty()) background = DrawBackground(window, typeface);

  for (const Item& item : window.items) {
    if (!item.key.empty())
      out.Value(item.key, item.kind == ItemKind::kDragArea ? EdgesValue(item.rect) : RectValue(item.rect));
    if (item.kind == ItemKind::kButton) {
      if (background.isNull())
        out.Problem("window " + window.name + " has buttons but no background to draw them on");
      else
        DrawButton(out, background, item, typeface);
    }
    if (item.kind == ItemKind::kPicture)
      out.Image(item.image, DrawPicture(item.art, item.rect.size(), typeface));
  }

  if (background.isNull()) return;
  // The check runs before the cut, because CutRoundedCorners fills the corners with key colour.
  // Passing roundCorners as cut then makes Image skip the check that would otherwise flag those
  // corners.
  if (window.roundCorners) {
    if (HasKeyColour(background)) out.Problem("image " + window.background + " holds the key colour");
    CutRoundedCorners(background, kWindowCornerRadius);
  }
  out.Image(window.background, std::move(background), window.roundCorners);
}

}  // namespace

DrawnSkin DrawSkin(const std::vector<Window>& windows, const Typeface& typeface,
                   std::vector<std::string>& problems) {
  DrawnSkin skin;
  Collector out(skin, problems);
  for (const Window& window : windows) DrawWindow(out, window, typeface);
  return skin;
}

std::vector<std::string> CheckCoverage(const DrawnSkin& skin) {
  std::vector<std::string> problems;
  // std::less<> allows lookups without building a std::string from each name.
  std::set<std::string, std::less<>> known;
  for (const SkinKey& key : SkinKeys()) {
    known.emplace(key.name);
    const auto value = skin.values.find(std::string(key.name));
    if (value == skin.values.end()) {
      problems.push_back("[" + std::string(key.section) + "] " + std::string(key.name) + " has no value");
      continue;
    }
    // For image keys the value is a file name, which must match a drawn image.
    if (KindOfSkinKey(key.name) == SkinKeyKind::kImage && !skin.images.contains(value->second))
      problems.push_back(std::string(key.name) + " names an image that was not drawn");
  }
  // The reverse pass reports values that no skin key names, such as a rectangle key with a typing
  // error.
  for (const auto& [key, value] : skin.values)
    if (!known.contains(key)) problems.push_back(key + " is not a key of the skin file");
  return problems;
}

}  // namespace mervo::skingen
