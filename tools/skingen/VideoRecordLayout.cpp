/*
 * Builds the video-recording child window as plain data: three titled frames split the card into a
 * preview box, an action column to its right and a device panel below, and each item is placed by
 * an absolute pixel rectangle that lies inside one of those frames.
 */
#include "tools/skingen/Layouts.h"

namespace mervo::skingen {

// A 4:3 live picture with the capture buttons in a column beside it; devices, the file the
// recording goes to and the microphone underneath.
Window VideoRecordPage(QSize size) {
  Window w = ChildWindow("VideoRec", "srVideoRec", size, Surface::kCard);
  const Frame view{{8, 8, 432, 354}, "摄像预览"};
  const Frame actions{{448, 8, 124, 354}, "录制"};
  const Frame devices{{8, 372, 564, 158}, "设备"};
  w.frames = {view, actions, devices};
  auto& items = w.items;

  // 408 by 306 is exactly 4:3, inset 12 pixels inside the preview frame that starts at 8.
  items.push_back(Picture("srVideoRecView", {20, 38, 408, 306}, "VideoRecView", PictureArt::kCameraView));

  // Action buttons sit 12 pixels inside the 124-wide column at x 448; the first four step by 48
  // (40, 88, 136, 184), and the button at 310 ends at 350, just above the frame bottom at 362.
  const auto action = [](int y) { return QRect(460, y, 100, 40); };
  items.push_back(Button("srVideoRecRecordBtn", action(40), "VRRecord", "录制", Glyph::kRecord,
                         ButtonTone::kRecord));
  items.push_back(Button("srVideoRecStopBtn", action(88), "VRStop", "停止", Glyph::kStop));
  items.push_back(Button("srVideoRecOpenDevBtn", action(136), "VROpenDev", "预览", Glyph::kEye));
  items.push_back(Button("srVideoRecSaveOpenBtn", action(184), "VRSaveOpen", "保存", Glyph::kSave));
  items.push_back(Button("srVideoRecSetBtn", action(310), "VRSet", "设置", Glyph::kGear));

  // The device rows at y 404, 440 and 479 fall inside the frame that runs from 372 to 530.
  items.push_back(Text({20, 404, 56, 26}, "摄像头"));
  items.push_back(Control(ItemKind::kComboBox, "srVedioDevCmd", {80, 404, 204, 26}));
  items.push_back(Text({300, 404, 64, 26}, "录音线路"));
  items.push_back(Control(ItemKind::kComboBox, "srVideoRecLineDevSt", {368, 404, 192, 26}));
  items.push_back(Text({20, 440, 56, 26}, "保存位置"));
  items.push_back(Control(ItemKind::kEdit, "srVedioRecSaveSt", {80, 440, 480, 26}));
  items.push_back(CheckBox("srVideoRecOpenMicCK", {20, 479, 84, 24}, "麦克风"));
  items.push_back(Control(ItemKind::kSlider, "srVideoRecMicVolSld", {108, 479, 176, 24}));
  items.push_back(CheckBox("srVideoRecLianDongCK", {300, 479, 260, 24}, "录制时同步播放视频"));
  return w;
}

}  // namespace mervo::skingen
