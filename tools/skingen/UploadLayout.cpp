#include "tools/skingen/Layouts.h"

namespace mervo::skingen {

// Two rows across the publish page: category and file with Upload, progress and the video's
// picture with Cancel. The web view showing the result fills the page below.
Window UploadStrip(QSize size) {
  Window w = ChildWindow("ToSvr", "srToSvr", size, Surface::kStrip);
  auto& items = w.items;
  constexpr int kRow1 = 16, kRow2 = 56;

  items.push_back(Text({16, kRow1, 36, 26}, "类别"));
  items.push_back(Control(ItemKind::kComboBox, "srSvrPathCmd", {56, kRow1, 110, 26}));
  items.push_back(Text({182, kRow1, 60, 26}, "文件", TextStyle::kCaption, Qt::AlignRight | Qt::AlignVCenter));
  items.push_back(Control(ItemKind::kEdit, "srFilePathEt", {250, kRow1, 496, 26}));
  items.push_back(Button("srToSvrFileBrwBtn", {754, kRow1 - 2, 88, 30}, "ToSvrFileBrw", "浏览...",
                         Glyph::kFolder));
  items.push_back(Button("srToSvrMyUpBtn", {858, kRow1 - 4, 110, 34}, "ToSvrMyUp", "上传",
                         Glyph::kUpload, ButtonTone::kAccent));

  items.push_back(Text({16, kRow2, 36, 26}, "进度"));
  items.push_back(Control(ItemKind::kLabel, "srViewNumXSt", {56, kRow2, 44, 26}));
  items.push_back(Text({182, kRow2, 60, 26}, "视频图片", TextStyle::kCaption, Qt::AlignRight | Qt::AlignVCenter));
  items.push_back(Control(ItemKind::kEdit, "srWedioPicPathEt", {250, kRow2, 496, 26}));
  items.push_back(Button("srToSvrVPicBrwBtn", {754, kRow2 - 2, 88, 30}, "ToSvrVPicBrw", "浏览...",
                         Glyph::kFolder));
  items.push_back(Button("srToSvrQuitBtn", {858, kRow2 - 4, 110, 34}, "ToSvrQuit", "取消",
                         Glyph::kClose));
  return w;
}

}  // namespace mervo::skingen
