/*
 * Lays out the simple recording page at fixed coordinates, passing only the window size through.
 * Four frames split the page into a waveform band, two side-by-side columns of settings and
 * volumes, and a transport band at the bottom. kRows holds the row tops the two columns share, so
 * each settings row lines up with the volume row beside it. Items are pushed in reading order, and
 * only the Record button carries the record tone.
 */
#include "tools/skingen/Layouts.h"

namespace mervo::skingen {

// Waveform across the top; recording settings and volumes side by side; the transport row at
// the bottom, Record first.
Window SimpleRecordPage(QSize size) {
  Window w = ChildWindow("AutoRecord", "srAutoRecord", size, Surface::kCard);
  const Frame wave{{8, 8, 548, 220}, "录音波形"};
  const Frame settings{{8, 238, 270, 184}, "录音设置"};
  const Frame volume{{286, 238, 270, 184}, "音量"};
  const Frame transport{{8, 432, 548, 98}, "录音控制"};
  w.frames = {wave, settings, volume, transport};

  // Row tops shared by both columns. The 24-pixel sliders and the microphone box sit one pixel
  // lower than the top so that they centre against the 26-pixel combo boxes of the same row.
  constexpr int kRows[] = {270, 306, 342, 380};
  auto& items = w.items;
  items.push_back(Control(ItemKind::kWaveView, "srAutoRecordWaveView", {20, 38, 524, 178}));

  items.push_back(Text({20, kRows[0], 44, 26}, "声卡"));
  items.push_back(Control(ItemKind::kComboBox, "srAutoRecordDevCmd", {68, kRows[0], 198, 26}));
  items.push_back(Text({20, kRows[1], 44, 26}, "线路"));
  items.push_back(Control(ItemKind::kComboBox, "srAutoRecordLineCmd", {68, kRows[1], 198, 26}));
  items.push_back(Text({20, kRows[2], 44, 26}, "声道"));
  items.push_back(Control(ItemKind::kComboBox, "srAutoRecordTrackCmd", {68, kRows[2], 198, 26}));
  // This box spans 20 to 266, the same right edge as the combo boxes above it (68 + 198).
  items.push_back(CheckBox("srAutoRecordLinePlayerCK", {20, kRows[3], 246, 24}, "录音时同步播放伴奏"));

  items.push_back(CheckBox("srAutoRecordMicMuteCK", {298, kRows[0] + 1, 84, 24}, "麦克风"));
  items.push_back(Control(ItemKind::kSlider, "srAutoRecordMicVolSld", {386, kRows[0] + 1, 158, 24}));
  items.push_back(Text({298, kRows[1], 84, 26}, "播放音量"));
  items.push_back(Control(ItemKind::kSlider, "srAutoRecordPlayVolSld", {386, kRows[1] + 1, 158, 24}));
  items.push_back(Text({298, kRows[2], 84, 26}, "录音音量"));
  items.push_back(
      Control(ItemKind::kSlider, "srAutoRecordRecordVolSld", {386, kRows[2] + 1, 158, 24}));
  items.push_back(Text({298, kRows[3], 84, 24}, "播放声道"));
  items.push_back(CheckBox("srAutoRecordAudioLeftCK", {386, kRows[3], 76, 24}, "左声道"));
  items.push_back(CheckBox("srAutoRecordAudioRightCK", {468, kRows[3], 76, 24}, "右声道"));

  // Five buttons 96 wide with 10-pixel gaps, starting at 22. The last ends at 22 + 4 * 106 + 96 =
  // 542, inside the transport frame, which ends at 556; the row's bottom, 512, stays above the
  // frame's 530.
  constexpr int kButtonWidth = 96, kGap = 10, kY = 468;
  const auto at = [](int i) { return QRect(22 + i * (kButtonWidth + kGap), kY, kButtonWidth, 44); };
  items.push_back(Button("srAutoRecordRecordBtn", at(0), "AutoRecRecord", "录音", Glyph::kRecord,
                         ButtonTone::kRecord));
  items.push_back(Button("srAutoRecordPlayBtn", at(1), "AutoRecPlay", "播放", Glyph::kPlay));
  items.push_back(Button("srAutoRecordPauseBtn", at(2), "AutoRecPause", "暂停", Glyph::kPause));
  items.push_back(Button("srAutoRecordStopBtn", at(3), "AutoRecStop", "停止", Glyph::kStop));
  items.push_back(Button("srAutoRecSaveBtn", at(4), "AutoRecSave", "保存", Glyph::kSave));
  return w;
}

}  // namespace mervo::skingen
