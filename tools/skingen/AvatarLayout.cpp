#include "tools/skingen/LayoutMetrics.h"
#include "tools/skingen/Layouts.h"

namespace mervo::skingen {

// The preview is larger than the 640 x 480 the page asks the driver for, so the page centres
// the live picture in it; the controls run down a column on the right, Take photo last and
// largest.
Window AvatarPage() {
  Window w = ChildWindow("Head", "srHead", kPageArea.size(), Surface::kCard);
  const Frame view{{8, 8, 680, 538}, "头像预览"};
  const Frame controls{{696, 8, 280, 538}, "拍照"};
  w.frames = {view, controls};
  auto& items = w.items;

  items.push_back(Picture("srHeadView", {20, 38, 656, 496}, "HeadView", PictureArt::kAvatarView));

  items.push_back(Text({708, 40, 256, 20}, "摄像头"));
  items.push_back(Control(ItemKind::kComboBox, "srHeadDevCmd", {708, 62, 256, 26}));
  // The page shows the HeadSet images ("设置") at srHeadSaveBtn and the HeadSave images
  // ("路径设置") at srHeadSetBtn.
  items.push_back(Button("srHeadSaveBtn", {708, 96, 256, 34}, "HeadSet", "设置", Glyph::kGear));
  items.push_back(Text({708, 150, 256, 20}, "保存位置"));
  items.push_back(Control(ItemKind::kEdit, "srHeadPathSt", {708, 172, 256, 26}));
  items.push_back(Button("srHeadSetBtn", {708, 206, 256, 34}, "HeadSave", "路径设置", Glyph::kFolder));
  items.push_back(Text({708, 262, 256, 20}, "照片以拍摄时间命名，", TextStyle::kHint));
  items.push_back(Text({708, 284, 256, 20}, "同时保存 BMP 与 JPG 两份。", TextStyle::kHint));
  items.push_back(Button("srOpenHeadBtn", {708, 414, 256, 44}, "OpenHead", "预览", Glyph::kEye));
  items.push_back(Button("srHeadCapBtn", {708, 468, 256, 64}, "HeadCap", "拍照", Glyph::kCamera,
                         ButtonTone::kAccent));
  return w;
}

}  // namespace mervo::skingen
