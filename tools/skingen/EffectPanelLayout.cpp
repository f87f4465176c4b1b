/*
 * Builds the layouts of the four effect panels as skin Windows of one given size, each painted as
 * a panel surface. Every panel starts with a frame-title heading and then adds its rows. AddRow
 * places a name text, a slider keyed by the control name, and a value label keyed by that name
 * plus "ST". EffectPanels returns the panels in the order echo, phase shift, amplify, equalizer.
 */
#include "tools/skingen/Layouts.h"

#include <string>

namespace mervo::skingen {
namespace {

Window Panel(std::string background, QSize size, QString title) {
  Window w = ChildWindow(std::move(background), "srEffectView", size, Surface::kPanel);
  w.items.push_back(Text({12, 7, 100, 18}, std::move(title), TextStyle::kFrameTitle));
  return w;
}

// One parameter per row: its name, the slider, and the value the panel writes beside it.
void AddRow(Window& w, int y, int rowHeight, const QString& name, const std::string& key) {
  // The 22-pixel slider is centred in the row; for y 48 and row height 28, sliderY is 51. The
  // value label sits one pixel lower and is 20 high.
  const int sliderY = y + (rowHeight - 22) / 2;
  w.items.push_back(Text({12, y, 60, rowHeight}, name));
  w.items.push_back(Control(ItemKind::kSlider, key, {76, sliderY, 166, 22}));
  w.items.push_back(Control(ItemKind::kLabel, key + "ST", {248, sliderY + 1, 48, 20}));
}

Window Echo(QSize size) {
  Window w = Panel("EffectEcho", size, "回响");
  AddRow(w, 48, 28, "延迟", "srEchoLength");
  AddRow(w, 92, 28, "衰减", "srEchoAmp");
  w.items.push_back(Text({12, 146, 280, 20}, "松开滑块后生效", TextStyle::kHint));
  return w;
}

Window PhaseShift(QSize size) {
  Window w = Panel("EffectPhaseShift", size, "立体环绕");
  const std::pair<const char*, const char*> rows[] = {
      {"干声", "srPhaseShiftDry"},        {"湿声", "srPhaseShiftWet"},
      {"反馈", "srPhaseShiftFeedback"},   {"扫频速率", "srPhaseShiftSweepRate"},
      {"深度", "srPhaseShiftSweepRange"}, {"基频", "srPhaseShiftFreq"},
  };
  // Rows are 24 high at 25-pixel steps, at y 30, 55 and so on to 155, so the last row ends at 179.
  int y = 30;
  for (const auto& [name, key] : rows) {
    AddRow(w, y, 24, name, key);
    y += 25;
  }
  return w;
}

Window Amplify(QSize size) {
  Window w = Panel("EffectAmplify", size, "放大");
  AddRow(w, 66, 28, "增益", "srAmplifyVol");
  w.items.push_back(Text({76, 104, 220, 20}, "范围 -12 至 +12 dB", TextStyle::kHint));
  return w;
}

// Eight vertical band sliders, minimum at the top as the panel sets them, each with its value
// above and its number below.
Window Equalizer(QSize size) {
  Window w = Panel("EffectEQ", size, "均衡器");
  w.items.push_back(
      Text({116, 7, 180, 18}, "按键 A–K 提升 · Q–I 衰减", TextStyle::kSmall, Qt::AlignRight | Qt::AlignVCenter));
  constexpr int kSliderTop = 46, kSliderHeight = 104;
  const auto scale = [&](int y, const char* text) {
    w.items.push_back(Text({4, y, 34, 14}, text, TextStyle::kSmall, Qt::AlignRight | Qt::AlignVCenter));
  };
  // With a slider top of 46 and height 104, the scale marks sit at 50, 91 and 132 for the top,
  // middle and bottom.
  scale(kSliderTop + 4, "-12");
  scale(kSliderTop + kSliderHeight / 2 - 7, "0");
  scale(kSliderTop + kSliderHeight - 18, "+12");
  for (int band = 1; band <= 8; ++band) {
    // Band columns are 32 pixels apart, from x 44 to 268. Each value label is 4 pixels wider on
    // each side than the 24-pixel slider, so it stays centred over it.
    const int x = 44 + (band - 1) * 32;
    const std::string key = "srEQ" + std::to_string(band);
    w.items.push_back(Control(ItemKind::kLabel, key + "ST", {x - 4, 26, 32, 18}));
    w.items.push_back(Control(ItemKind::kSlider, key, {x, kSliderTop, 24, kSliderHeight}));
    w.items.push_back(Text({x, kSliderTop + kSliderHeight + 4, 24, 16}, QString::number(band),
                           TextStyle::kSmall, Qt::AlignCenter));
  }
  return w;
}

}  // namespace

std::vector<Window> EffectPanels(QSize size) {
  return {Echo(size), PhaseShift(size), Amplify(size), Equalizer(size)};
}

}  // namespace mervo::skingen
