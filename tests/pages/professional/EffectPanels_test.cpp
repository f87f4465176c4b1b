// The four effect panels on their own, with a stand-in for the page's setters: ranges and
// start labels, the values handed on (single-precision tenths), when each panel acts, the
// equalizer's keys, and that nothing happens before the page is set.
#include "pages/professional/CToolPraAmplify.h"
#include "pages/professional/CToolPraEQualizer.h"
#include "pages/professional/CToolPraEcho.h"
#include "pages/professional/CToolPraPhaseShift.h"
#include "pages/professional/PraEffectSettings.h"

#include "core/Prompts.h"
#include "skin/CProSliderCtrl.h"
#include "skin/SkinLoader.h"
#include "support/EngineTestSupport.h"
#include "support/ScriptedPrompts.h"
#include "ui/ControlId.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>

#include <string>
#include <vector>

namespace mervo {
namespace {

// Every setter call as "name value".
class SettingsSpy final : public PraEffectSettings {
 public:
  // Setter calls in the order they arrive. A float setter records only its name here; its value
  // goes to floats at the matching position, so tests check names and values separately.
  std::vector<std::string> calls;
  // Kept apart so a test can compare the exact float handed on, such as 0.1f * 9 for decay at
  // position 9, instead of to_string's six-decimal text.
  std::vector<float> floats;
  void SetGain(int32_t v) override { calls.push_back("gain " + std::to_string(v)); }
  void SetDelay(int32_t v) override { calls.push_back("delay " + std::to_string(v)); }
  void SetDecay(float v) override { Float("decay", v); }
  void SetDry(float v) override { Float("dry", v); }
  void SetWet(float v) override { Float("wet", v); }
  void SetFeedback(float v) override { Float("feedback", v); }
  void SetSweepRate(float v) override { Float("sweep rate", v); }
  void SetDepth(float v) override { Float("depth", v); }
  void SetBaseFrequency(float v) override { Float("base", v); }
  // The band is recorded as it is passed. The equalizer test expects 1 to 8 for its eight key
  // pairs.
  void SetBandGain(int band, int32_t v) override {
    calls.push_back("band " + std::to_string(band) + " " + std::to_string(v));
  }

 private:
  void Float(const char* name, float v) {
    calls.push_back(name);
    floats.push_back(v);
  }
};

class EffectPanelsTest : public ::testing::Test {
 protected:
  // Widgets need an application object before any panel is built, so each test ensures one first.
  void SetUp() override { test::EnsureWidgetsApplication(); }

  // This returns null when the id is missing or names something other than a slider, since
  // qobject_cast yields null on a mismatch. The first test asserts on that.
  static CProSliderCtrl* Slider(QWidget* panel, int id) {
    return qobject_cast<CProSliderCtrl*>(FindControl(panel, id));
  }
  static QString Label(QWidget* panel, int id) {
    // There is no null check, so the id must name a QLabel on the panel.
    return qobject_cast<QLabel*>(FindControl(panel, id))->text();
  }
  // The position is set first, then sliderReleased is emitted by hand, because most panels act on
  // that signal rather than on setValue. No mouse is involved.
  static void Release(QWidget* panel, int id, int position) {
    CProSliderCtrl* slider = Slider(panel, id);
    slider->setValue(position);
    emit slider->sliderReleased();
  }
  static void Press(QWidget* panel, int key) {
    // The event is sent synchronously to the panel itself, so its key handling has run by the time
    // Press returns and the spy can be read at once.
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &event);
  }

  // This must stay declared before skin_. Members initialise in declaration order, and skin_'s
  // initialiser passes prompts_ to LoadSkin.
  test::ScriptedPrompts prompts_;
  SkinTable skin_ = LoadSkin(MERVO_PROGRAM_DIR, prompts_);
  // gtest builds a fresh fixture per test, so the spy starts empty. Loops that reuse it clear it
  // themselves.
  SettingsSpy spy_;
};

TEST_F(EffectPanelsTest, SlidersStartWhereTheLabelsSayWithTheirRanges) {
  CToolPraEcho echo(nullptr, skin_);
  CToolPraPhaseShift phase(nullptr, skin_);
  CToolPraAmplify amplify(nullptr, skin_);
  CToolPraEQualizer equalizer(nullptr, skin_);
  struct Case {
    QWidget* panel;
    CPraEffectPanel::SliderLayout layout;
    const char* label;
  };
  const Case cases[] = {
      {&amplify, CToolPraAmplify::kGain, "3dB"},
      {&echo, CToolPraEcho::kDelay, "100ms"},
      {&echo, CToolPraEcho::kDecay, "0.4"},
      {&phase, CToolPraPhaseShift::kDry, "1.0"},
      {&phase, CToolPraPhaseShift::kWet, "1.0"},
      {&phase, CToolPraPhaseShift::kFeedback, "0.5"},
      {&phase, CToolPraPhaseShift::kSweepRate, "1.0"},
      {&phase, CToolPraPhaseShift::kDepth, "4"},
      {&phase, CToolPraPhaseShift::kBaseFrequency, "100"},
      {&equalizer, CToolPraEQualizer::kBandSliders[0], "0"},
      {&equalizer, CToolPraEQualizer::kBandSliders[7], "0"},
  };
  for (const Case& c : cases) {
    // The slider id goes into the trace so a failing row names its slider.
    SCOPED_TRACE(c.layout.sliderId);
    CProSliderCtrl* slider = Slider(c.panel, c.layout.sliderId);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->minimum(), c.layout.minimum);
    EXPECT_EQ(slider->maximum(), c.layout.maximum);
    EXPECT_EQ(slider->value(), c.layout.start);
    EXPECT_EQ(Label(c.panel, c.layout.labelId), c.label);
  }
  // Checked on one equalizer slider, picked by its control number.
  EXPECT_EQ(Slider(&equalizer, 1087)->orientation(), Qt::Vertical);
  EXPECT_TRUE(Slider(&equalizer, 1087)->invertedAppearance());
  // Without the page nothing is passed on and the labels stay.
  Release(&echo, CToolPraEcho::kDecay.sliderId, 9);
  // SetSettings was never called on this echo panel, so the release passes nothing on and the
  // label keeps 0.4 rather than showing 0.9.
  EXPECT_EQ(Label(&echo, CToolPraEcho::kDecay.labelId), "0.4");
}

TEST_F(EffectPanelsTest, ReleasedSlidersPassValuesAndWriteLabelsInTheirFormats) {
  CToolPraEcho echo(nullptr, skin_);
  CToolPraPhaseShift phase(nullptr, skin_);
  echo.SetSettings(&spy_);
  phase.SetSettings(&spy_);
  struct Case {
    QWidget* panel;
    CPraEffectPanel::SliderLayout layout;
    int position;
    const char* call;
    float value;  // for the single-precision setters
    const char* label;
  };
  // Delay goes through the integer setter, so its value column is unused. The other rows expect
  // exactly 0.1f times the position, except base frequency, which is handed on unscaled as -10.0f
  // and labelled without a decimal.
  const Case cases[] = {
      {&echo, CToolPraEcho::kDelay, 1000, "delay 1000", 0, "1000ms"},
      {&echo, CToolPraEcho::kDecay, 9, "decay", 0.1f * 9, "0.9"},
      {&echo, CToolPraEcho::kDecay, 1, "decay", 0.1f, "0.1"},
      {&phase, CToolPraPhaseShift::kDry, -10, "dry", 0.1f * -10, "-1.0"},
      {&phase, CToolPraPhaseShift::kWet, 3, "wet", 0.1f * 3, "0.3"},
      {&phase, CToolPraPhaseShift::kFeedback, -9, "feedback", 0.1f * -9, "-0.9"},
      {&phase, CToolPraPhaseShift::kSweepRate, 15, "sweep rate", 0.1f * 15, "1.5"},
      {&phase, CToolPraPhaseShift::kDepth, 60, "depth", 0.1f * 60, "6.0"},
      {&phase, CToolPraPhaseShift::kBaseFrequency, -10, "base", -10.0f, "-10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout.sliderId);
    spy_.calls.clear();
    spy_.floats.clear();
    // Moving alone changes nothing on these panels: they act on the release.
    Slider(c.panel, c.layout.sliderId)->setValue(c.position);
    EXPECT_TRUE(spy_.calls.empty());
    // Release sets the same value again, so any call now comes only from the release signal.
    Release(c.panel, c.layout.sliderId, c.position);
    // This expects exactly one call per release. On failure ASSERT leaves the whole test, not just
    // this row.
    ASSERT_EQ(spy_.calls, std::vector<std::string>{c.call});
    // The delay row pushes no float, so its value check is skipped.
    if (!spy_.floats.empty()) {
      EXPECT_EQ(spy_.floats[0], c.value);  // exactly the float product
    }
    EXPECT_EQ(Label(c.panel, c.layout.labelId), c.label);
  }
}

TEST_F(EffectPanelsTest, TheAmplifyLabelAndGainFollowTheThumb) {
  CToolPraAmplify amplify(nullptr, skin_);
  amplify.SetSettings(&spy_);
  CProSliderCtrl* slider = Slider(&amplify, CToolPraAmplify::kGain.sliderId);
  // With the slider held down, each setValue counts as a drag step. Amplify passes every step on
  // and relabels, unlike the panels above.
  slider->setSliderDown(true);
  slider->setValue(-7);  // a drag, not yet released
  EXPECT_EQ(spy_.calls.back(), "gain -7");
  EXPECT_EQ(Label(&amplify, CToolPraAmplify::kGain.labelId), "-7dB");
  slider->setValue(12);
  EXPECT_EQ(Label(&amplify, CToolPraAmplify::kGain.labelId), "12dB");
  // setSliderDown(false) emits sliderReleased, which hands on the current value once more.
  slider->setSliderDown(false);
  EXPECT_EQ(spy_.calls.back(), "gain 12");
}

TEST_F(EffectPanelsTest, EqualizerKeysMoveOneBandAStepWithinItsRange) {
  CToolPraEQualizer equalizer(nullptr, skin_);
  equalizer.SetSettings(&spy_);
  Press(&equalizer, Qt::Key_A);
  Press(&equalizer, Qt::Key_A);
  Press(&equalizer, Qt::Key_I);
  EXPECT_EQ(spy_.calls, (std::vector<std::string>{"band 1 1", "band 1 2", "band 8 -1"}));
  EXPECT_EQ(Label(&equalizer, 1180), "2");
  EXPECT_EQ(Label(&equalizer, 1187), "-1");

  // Every key pair reaches its own band.
  const char upKeys[] = "ASDFGHJK";
  const char downKeys[] = "QWERTYUI";
  for (int band = 1; band <= 8; ++band) {
    spy_.calls.clear();
    // The char converts to an int key code. Qt's codes for letters equal uppercase ASCII, which is
    // why both strings are uppercase.
    Press(&equalizer, upKeys[band - 1]);
    Press(&equalizer, downKeys[band - 1]);
    // This is where the earlier presses left each band: band 1 at 2, band 8 at -1, the rest at 0.
    // Up then down returns there, so band 1 expects 3 and then 2.
    const int before = band == 1 ? 2 : band == 8 ? -1 : 0;
    EXPECT_EQ(spy_.calls, (std::vector<std::string>{
                              "band " + std::to_string(band) + " " + std::to_string(before + 1),
                              "band " + std::to_string(band) + " " + std::to_string(before)}));
  }

  // At 12 a step up stays at 12.
  Release(&equalizer, 1179, 12);
  // A step up at the top keeps the value at 12, yet the setter is still called with 12.
  Press(&equalizer, Qt::Key_A);
  EXPECT_EQ(Slider(&equalizer, 1179)->value(), 12);
  EXPECT_EQ(spy_.calls.back(), "band 1 12");
  EXPECT_EQ(Label(&equalizer, 1180), "12");

  // Escape and Enter neither close the panel nor reach a band.
  equalizer.show();
  equalizer.activateWindow();
  spy_.calls.clear();
  // Qt has separate codes for the main Return key and the keypad Enter key, so both are sent.
  for (const int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) Press(&equalizer, key);
  EXPECT_TRUE(equalizer.isVisible());
  EXPECT_TRUE(spy_.calls.empty());

  // The mouse over the panel gives it the keys.
  QWidget other;
  // Another window takes activation first so the panel truly loses it. PumpUntil then waits up to
  // 2000 ms for the window system to confirm each switch.
  other.show();
  other.activateWindow();
  ASSERT_TRUE(test::PumpUntil([&] { return other.isActiveWindow(); }, 2000));
  equalizer.activateWindow();
  ASSERT_TRUE(test::PumpUntil([&] { return equalizer.isActiveWindow(); }, 2000));
  // Focus is cleared so that only the enter event can give it back.
  equalizer.clearFocus();
  ASSERT_FALSE(equalizer.hasFocus());
  // Local, window and screen positions are all 5,5, and the event goes straight to the panel.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QCoreApplication::sendEvent(&equalizer, &enter);
  EXPECT_TRUE(equalizer.hasFocus());
}

}  // namespace
}  // namespace mervo
