/*
 * Checks a list of windows for layout faults and returns one readable message for each fault.
 * CheckLayout runs three checks on each window over its items plus its frame headings. It then
 * runs one check across all windows that matches each child window with the item that places it.
 * Each check only appends to the shared list, so messages come out window by window in check
 * order, with the cross-window ones last.
 */
#include "tools/skingen/LayoutCheck.h"

#include "tools/skingen/Backgrounds.h"
#include "tools/skingen/ButtonFaces.h"

#include <QFontMetrics>

#include <map>

namespace mervo::skingen {
namespace {

// Room a check box or radio box takes before its label.
constexpr int kCheckIndicator = 24;

std::string Describe(const Item& item) {
  if (!item.key.empty()) return item.key;
  return "text \"" + item.text.toStdString() + "\"";
}

std::string Where(const Window& w) { return "window " + w.name + ": "; }

std::string Str(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + "," + std::to_string(r.width()) +
         "," + std::to_string(r.height());
}

bool BackgroundOnly(const Item& item) {
  return item.kind == ItemKind::kText || item.kind == ItemKind::kIcon;
}

// Only two kinds of overlap are allowed: any two pages, and a drag area with a text or icon in
// either order. Two drag areas may not overlap.
bool MayOverlap(const Item& a, const Item& b) {
  if (a.kind == ItemKind::kPage && b.kind == ItemKind::kPage) return true;
  if (a.kind == ItemKind::kDragArea) return BackgroundOnly(b);
  if (b.kind == ItemKind::kDragArea) return BackgroundOnly(a);
  return false;
}

// Every item of the window with the frame headings, which take room like any text.
std::vector<Item> Occupants(const Window& w) {
  std::vector<Item> items = w.items;
  for (const Frame& frame : w.frames) items.push_back(FrameTitle(frame));
  return items;
}

void CheckPlacement(const Window& w, const std::vector<Item>& items, std::vector<std::string>& out) {
  // Bounds start at the origin because item rectangles are compared in the window's own
  // coordinates. An empty rectangle is reported as well.
  const QRect bounds(QPoint(0, 0), w.size);
  for (const Item& item : items)
    if (item.rect.isEmpty() || !bounds.contains(item.rect))
      out.push_back(Where(w) + Describe(item) + " (" + Str(item.rect) + ") is not inside the window");
  // Frames are only checked against the window bounds here; their headings were already checked
  // above as items.
  for (const Frame& frame : w.frames)
    if (!bounds.contains(frame.rect))
      out.push_back(Where(w) + "frame " + frame.title.toStdString() + " is not inside the window");
}

void CheckOverlaps(const Window& w, const std::vector<Item>& items, std::vector<std::string>& out) {
  // j starts after i, so each pair is tested once and reported once.
  for (size_t i = 0; i < items.size(); ++i)
    for (size_t j = i + 1; j < items.size(); ++j)
      if (items[i].rect.intersects(items[j].rect) && !MayOverlap(items[i], items[j]))
        out.push_back(Where(w) + Describe(items[i]) + " overlaps " + Describe(items[j]));

  // An item may sit wholly inside or wholly outside a frame; only an item that straddles the
  // frame's edge is reported. Frames may nest, but they may not partly overlap.
  for (const Frame& frame : w.frames) {
    for (const Item& item : items)
      if (frame.rect.intersects(item.rect) && !frame.rect.contains(item.rect))
        out.push_back(Where(w) + Describe(item) + " crosses the edge of frame " +
                      frame.title.toStdString());
    for (const Frame& other : w.frames)
      if (&other != &frame && frame.rect.intersects(other.rect) && !frame.rect.contains(other.rect) &&
          !other.rect.contains(frame.rect))
        out.push_back(Where(w) + "frames " + frame.title.toStdString() + " and " +
                      other.title.toStdString() + " overlap");
  }
}

void CheckTexts(const Window& w, const std::vector<Item>& items, const Typeface& typeface,
                std::vector<std::string>& out) {
  for (const Item& item : items) {
    // Buttons are measured in the button style, whatever their own style field holds.
    const QFontMetrics metrics(
        typeface.Font(item.kind == ItemKind::kButton ? TextStyle::kButton : item.style));
    int needed = 0, available = item.rect.width();
    switch (item.kind) {
      case ItemKind::kText:
        needed = metrics.horizontalAdvance(item.text) + TextIndent(item.style);
        break;
      // Example: a label with a 40-pixel advance needs 64 pixels, so a check box 60 pixels wide is
      // reported as 64 needed and 60 available.
      case ItemKind::kCheckBox:
        needed = kCheckIndicator + metrics.horizontalAdvance(item.text);
        break;
      case ItemKind::kButton:
        needed = ButtonContentWidth(item.button, item.rect.size(), typeface);
        // The padding on both sides is not room for content.
        available -= 2 * kButtonPadding;
        break;
      // Kinds without text to measure also skip the height check.
      default: continue;
    }
    if (needed > available)
      out.push_back(Where(w) + Describe(item) + " is too narrow for its text: " +
                    std::to_string(needed) + " pixels needed, " + std::to_string(available) +
                    " available");
    // The item's height must fit the font's full line height.
    if (metrics.height() > item.rect.height())
      out.push_back(Where(w) + Describe(item) + " is too low for its text");
  }
}

// Child windows take the size of the rectangle that places them; keys are given once.
void CheckWindows(const std::vector<Window>& windows, std::vector<std::string>& out) {
  // Maps each key to the first item that uses it. The pointers stay valid because windows is not
  // changed here.
  std::map<std::string, const Item*> placed;
  for (const Window& w : windows)
    for (const Item& item : w.items) {
      if (item.key.empty()) continue;
      if (!placed.emplace(item.key, &item).second)
        out.push_back(Where(w) + item.key + " is placed twice");
    }
  for (const Window& w : windows) {
    // A window with its own rectangle is top-level, so no item may also place it.
    if (w.ownRect) {
      if (placed.contains(w.placedBy)) out.push_back(Where(w) + w.placedBy + " is placed twice");
      continue;
    }
    const auto found = placed.find(w.placedBy);
    if (found == placed.end()) {
      out.push_back(Where(w) + "no window holds " + w.placedBy);
      continue;
    }
    const Item& place = *found->second;
    // Even when a placing item is found, it must be of a kind that holds a window, and its size
    // must equal the window's size exactly.
    if (place.kind != ItemKind::kChildWindow && place.kind != ItemKind::kPage)
      out.push_back(Where(w) + w.placedBy + " is not a window's place");
    if (place.rect.size() != w.size)
      out.push_back(Where(w) + "its size differs from " + w.placedBy + " (" + Str(place.rect) + ")");
  }
}

}  // namespace

std::vector<std::string> CheckLayout(const std::vector<Window>& windows, const Typeface& typeface) {
  std::vector<std::string> problems;
  for (const Window& w : windows) {
    // The occupants are a copy, so adding the headings leaves the window unchanged.
    const std::vector<Item> items = Occupants(w);
    CheckPlacement(w, items, problems);
    CheckOverlaps(w, items, problems);
    CheckTexts(w, items, typeface, problems);
  }
  CheckWindows(windows, problems);
  return problems;
}

}  // namespace mervo::skingen
