/*
 * Lays out the professional recording page at fixed coordinates: only the window size comes from
 * the caller, and every rectangle is a constant. Two tables drive the repeated rows. kTransport
 * gives each transport button its rectangle key, image prefix, label and glyph, and kEffects pairs
 * each effect's selector button with the check box that switches the effect on.
 * ProfessionalRecordPage appends the items in reading order, so the order of each table is the
 * left-to-right order on the page.
 */
#include "tools/skingen/Layouts.h"

namespace mervo::skingen {
namespace {

// One transport button. The image prefix becomes its three image keys through Button.
struct Transport {
  const char* rectKey;
  const char* imagePrefix;
  const char* label;
  Glyph glyph;
};

// The engine's transport order, with Save after it.
constexpr Transport kTransport[] = {
    {"srPraRecSkipStartBtn", "SkipStart", "开头", Glyph::kSkipStart},
    {"srPraRecPlayBtn", "PraPlay", "播放", Glyph::kPlay},
    {"srPraRecRecordBtn", "PraRecord", "录音", Glyph::kRecord},
    {"srPraRecPauseBtn", "PraPause", "暂停", Glyph::kPause},
    {"srPraRecStopBtn", "PraStop", "停止", Glyph::kStop},
    {"srPraRecSkipEndBtn", "SkipEnd", "结尾", Glyph::kSkipEnd},
    {"srPraRecPraSaveBtn", "PraSave", "保存", Glyph::kSave},
};

// One effect: its selector button and its switch. checkWidth lets a longer label take more room,
// so the switches are placed by running width rather than a fixed step.
struct Effect {
  const char* buttonKey;
  const char* imagePrefix;
  const char* buttonLabel;
  const char* checkKey;
  const char* checkLabel;
  int checkWidth;
};

constexpr Effect kEffects[] = {
    {"srPraRecEchoBtn", "Echo", "回响", "srPraRecEchoCK", "回响", 64},
    {"srPraRecPhaseShiftBtn", "PhaseShift", "环绕", "srPraRecPhaseShiftCK", "立体环绕", 100},
    {"srPraRecAmplifyBtn", "Amplify", "放大", "srPraRecAmplifyCK", "放大", 64},
    {"srPraRecEQualizerBtn", "EQualizer", "均衡", "srPraRecEQualizerCK", "混音", 64},
};

}  // namespace

// Take and transport on top; devices and volumes on the left; on the right the effect panels
// under their selector buttons, with the switches that turn each effect on below them.
Window ProfessionalRecordPage(QSize size) {
  Window w = ChildWindow("PraRecord", "srPraRec", size, Surface::kCard);
  const Frame take{{8, 8, 604, 226}, "录音"};
  const Frame devices{{8, 244, 268, 286}, "设备与音量"};
  const Frame effects{{284, 244, 328, 286}, "音效"};
  w.frames = {take, devices, effects};
  auto& items = w.items;

  items.push_back(CheckBox("srPraRecLianDongCK", {440, 12, 160, 22}, "录音时同步播放视频"));
  items.push_back(Control(ItemKind::kWaveView, "srPraRecWaveAudioST", {20, 38, 580, 100}));
  items.push_back(Control(ItemKind::kSlider, "srPraRecWaveEdit", {20, 146, 580, 24}));
  constexpr int kButtonWidth = 77, kGap = 6;
  // Seven buttons 77 wide with 6-pixel gaps, starting at 22. The last ends at 22 + 7 * 77 + 6 * 6
  // = 597, inside the take frame, which ends at 612.
  int x = 22;
  for (const Transport& t : kTransport) {
    // The table has no tone column, so the tone is chosen by glyph: only the Record entry gets the
    // record tone.
    const bool record = t.glyph == Glyph::kRecord;
    items.push_back(Button(t.rectKey, {x, 180, kButtonWidth, 38}, t.imagePrefix, t.label, t.glyph,
                           record ? ButtonTone::kRecord : ButtonTone::kPlain));
    x += kButtonWidth + kGap;
  }

  items.push_back(Text({20, 276, 44, 26}, "声卡"));
  items.push_back(Control(ItemKind::kComboBox, "srPraRecDevCmd", {64, 276, 200, 26}));
  items.push_back(Text({20, 310, 44, 26}, "线路"));
  items.push_back(Control(ItemKind::kComboBox, "srPraRecLineCmd", {64, 310, 200, 26}));
  items.push_back(Text({20, 344, 44, 26}, "声道"));
  items.push_back(Control(ItemKind::kComboBox, "srPraRecTrackCmd", {64, 344, 200, 26}));
  items.push_back(CheckBox("srPraRecMicCK", {20, 382, 84, 24}, "麦克风"));
  items.push_back(Control(ItemKind::kSlider, "srPraRecMicSld", {108, 382, 156, 24}));
  items.push_back(Text({20, 416, 84, 24}, "播放音量"));
  items.push_back(Control(ItemKind::kSlider, "srPraRecPlaySld", {108, 416, 156, 24}));
  items.push_back(Text({20, 450, 84, 24}, "录音音量"));
  items.push_back(Control(ItemKind::kSlider, "srPraRecRecordSld", {108, 450, 156, 24}));
  items.push_back(Text({20, 488, 84, 24}, "播放声道"));
  items.push_back(CheckBox("srPraRecLeftCK", {108, 488, 76, 24}, "左声道"));
  items.push_back(CheckBox("srPraRecRightCK", {188, 488, 76, 24}, "右声道"));

  // The switches advance by their own width plus 4, so they start at 296, 364, 468 and 536, and
  // the last ends at 600.
  int checkX = 296;
  // The bound of 4 matches the four rows of kEffects.
  for (int i = 0; i < 4; ++i) {
    const Effect& e = kEffects[i];
    // The selector buttons step by 77 with a width of 73, which leaves 4-pixel gaps. The fourth
    // spans 527 to 600, matching the right edge of the switches.
    items.push_back(Button(e.buttonKey, {296 + i * 77, 274, 73, 28}, e.imagePrefix, e.buttonLabel));
    items.push_back(CheckBox(e.checkKey, {checkX, 494, e.checkWidth, 24}, e.checkLabel));
    checkX += e.checkWidth + 4;
  }
  // All effect panels share this one child-window rectangle, from 306 to 486, between the selector
  // row at 274 and the switches at 494.
  items.push_back(Control(ItemKind::kChildWindow, "srEffectView", {296, 306, 304, 180}));
  return w;
}

}  // namespace mervo::skingen
