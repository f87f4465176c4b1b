#include "tools/skingen/LayoutMetrics.h"
#include "tools/skingen/Layouts.h"

namespace mervo::skingen {
namespace {

struct PageButton {
  const char* rectKey;
  const char* imagePrefix;
  const char* label;
  Glyph glyph;
};

// In the order a user meets the program: the site, the two recording modes, video, avatar,
// publishing, then help and the forum.
constexpr PageButton kPageButtons[] = {
    {"srHomeBtn", "Home", "首页", Glyph::kHome},
    {"srAutoBtn", "Auto", "简单音乐", Glyph::kNote},
    {"srSpecBtn", "Spec", "专业录音", Glyph::kMic},
    {"srVideoBtn", "Video", "视频", Glyph::kFilm},
    {"srHeadBtn", "Head", "头像拍摄", Glyph::kPortrait},
    {"srReleaseBtn", "Release", "发布", Glyph::kUpload},
    {"srHelpBtn", "Help", "帮助", Glyph::kQuestion},
    {"srACBtn", "AC", "交流", Glyph::kChat},
};

constexpr const char* kPageKeys[] = {"srAuto",     "srPraMain",     "srVideo",
                                     "srHead",     "srToSvrMain",   "srHelpMain",
                                     "srJiaoLiuMain", "srHomeMain"};

}  // namespace

Window MainWindow() {
  Window w = TopLevelWindow("Main", "srMain", kMainSize, Surface::kMain);
  auto& items = w.items;

  // The maximise button is always hidden, so it sits at the far end of the caption buttons
  // where its empty place does not show, and the drag area stops short of it.
  constexpr int kTop = 7;
  items.push_back(CaptionButton("srMaxBtn", {812, kTop, 32, 26}, "Max", "",
                                Glyph::kMaximise, ButtonTone::kCaption));
  items.push_back(CaptionButton("srSetBtn", {848, kTop, 64, 26}, "Set", "设置", Glyph::kGear,
                                ButtonTone::kCaption));
  items.push_back(CaptionButton("srMinBtn", {920, kTop, 32, 26}, "Min", "",
                                Glyph::kMinimise, ButtonTone::kCaption));
  items.push_back(CaptionButton("srExitBtn", {956, kTop, 32, 26}, "Exit", "", Glyph::kClose,
                                ButtonTone::kClose));
  items.push_back(Control(ItemKind::kDragArea, "srMoveMain", {0, 0, 806, kCaptionHeight}));

  items.push_back(Icon({16, 9, 30, 22}, Glyph::kTape));
  items.push_back(Text({54, 0, 112, kCaptionHeight}, "MervoTape", TextStyle::kAppTitle));
  items.push_back(Text({170, 0, 200, kCaptionHeight}, "卡拉OK · 家庭录音棚", TextStyle::kHint));

  // The row spans the window with the same margin on both sides.
  constexpr int kButtonWidth = 115, kGap = 7;
  int x = 16;
  for (const PageButton& b : kPageButtons) {
    items.push_back(
        Button(b.rectKey, {x, 48, kButtonWidth, 34}, b.imagePrefix, b.label, b.glyph, ButtonTone::kTab));
    x += kButtonWidth + kGap;
  }

  for (const char* key : kPageKeys) items.push_back(Control(ItemKind::kPage, key, kPageArea));

  items.push_back(Icon({16, kFooterTop + 8, 16, 16}, Glyph::kInfo));
  items.push_back(Control(ItemKind::kLabel, "srHelpView", {40, kFooterTop + 6, 944, 20}));
  return w;
}

}  // namespace mervo::skingen
