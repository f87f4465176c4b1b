#include "keyboard/MidiMessage.h"
#include "keyboard/MidiOut.h"
#include "keyboard/PianoKey.h"
#include "keyboard/PianoWindow.h"
#include "keyboard/VirtualMidiOut.h"

#include "ScriptedPianoPrompts.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace klavo {
namespace {

using Lines = std::vector<std::string>;

// gtest_main owns main(), so the application is made by the first test and lives until exit;
// it is never destroyed, since Qt cannot be torn down during static destruction.
QApplication& App() {
  static int argc = 1;
  static char name[] = "klavo_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

class PianoWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { Start({"Port A", "Port B"}); }

  void Start(std::vector<std::string> devices) {
    App();
    window_.reset();
    auto out = std::make_unique<VirtualMidiOut>(tmp_.File("midi.log"), std::move(devices));
    virtual_ = out.get();
    midi_ = std::make_unique<MidiOut>(std::move(out), nullptr);
    window_ = std::make_unique<PianoWindow>(*midi_, prompts_);
    window_->show();
  }

  // Every message the output took since the last call, as hex lines, once the releases the
  // window holds back to tell a repeat from a real release have settled.
  Lines Sent() {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window_->ReleasesPending(); }));
    Lines lines;
    const auto& sent = virtual_->Sent();
    for (size_t i = seen_; i < sent.size(); ++i) lines.push_back(MessageHex(sent[i]));
    seen_ = sent.size();
    return lines;
  }

  static bool Key(QWidget* target, QEvent::Type type, int key, bool autoRepeat = false,
                  quint64 timestamp = 0) {
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    event.setTimestamp(timestamp ? timestamp : ++clock_);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
  }
  // What the X server sends for a held key it repeats: a release and a press with one time
  // stamp. Qt marks them as a repeat only when it finds the press already queued; `marked`
  // chooses which case this is.
  void Repeat(int key, bool marked) {
    const quint64 at = ++clock_;
    Key(window_.get(), QEvent::KeyRelease, key, marked, at);
    Key(window_.get(), QEvent::KeyPress, key, marked, at);
  }
  void Tap(int key) {
    Key(window_.get(), QEvent::KeyPress, key);
    Key(window_.get(), QEvent::KeyRelease, key);
  }
  void SetBase(std::optional<std::string> answer) {
    prompts_.Answer(std::move(answer));
    window_->BaseItem()->trigger();
  }

  mervo::test::TempDir tmp_{"klavo"};
  test::ScriptedPianoPrompts prompts_;
  VirtualMidiOut* virtual_ = nullptr;
  std::unique_ptr<MidiOut> midi_;
  std::unique_ptr<PianoWindow> window_;
  size_t seen_ = 0;
  static inline quint64 clock_ = 1000;
};

TEST_F(PianoWindowTest, StartsOnTheMapperWithItsElements) {
  EXPECT_EQ(window_->windowTitle(), "Tovani Midi Piano");
  EXPECT_EQ(window_->DeviceItem(0)->text(), "MIDI Mapper");
  EXPECT_EQ(window_->DeviceItem(2)->text(), "Port B");
  EXPECT_EQ(window_->DeviceItem(3), nullptr);
  EXPECT_TRUE(window_->DeviceItem(0)->isChecked());
  EXPECT_TRUE(window_->ChanItem(0)->isChecked());
  EXPECT_EQ(window_->ChanItem(15)->text(), "16");
  const auto* label = window_->findChild<QWidget*>("Label1");
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(prompts_.messages.empty());
  const std::string colours = [&] {
    std::string s;
    for (int i = 0; i < 17; ++i) s += window_->Key(i)->Black() ? 'b' : 'w';
    return s;
  }();
  EXPECT_EQ(colours, "wbwbwwbwbwbwwbwbw");
  // A black key lies over the white keys beside it and takes the clicks there.
  QWidget* board = window_->Key(0)->parentWidget();
  EXPECT_EQ(board->childAt(window_->Key(1)->geometry().center()), window_->Key(1));
}

TEST_F(PianoWindowTest, ZSendsNoteOnThenNoteOffWhileShownPressed) {
  Key(window_.get(), QEvent::KeyPress, Qt::Key_Z);
  EXPECT_EQ(window_->Key(0)->Value(), 1);
  Key(window_.get(), QEvent::KeyRelease, Qt::Key_Z);
  EXPECT_EQ(Sent(), (Lines{"90 3C 7F", "80 3C 00"}));
  EXPECT_EQ(window_->Key(0)->Value(), 0);
  // The log file has the same lines, in sending order.
  EXPECT_EQ(mervo::test::ReadFile(tmp_.File("midi.log")), "90 3C 7F\n80 3C 00\n");
}

TEST_F(PianoWindowTest, EveryKeyPlaysItsNoteAndOtherKeysNothing) {
  const int keys[] = {Qt::Key_Z, Qt::Key_S,     Qt::Key_X, Qt::Key_D,      Qt::Key_C, Qt::Key_V,
                      Qt::Key_G, Qt::Key_B,     Qt::Key_H, Qt::Key_N,      Qt::Key_J, Qt::Key_M,
                      Qt::Key_Comma, Qt::Key_L, Qt::Key_Period, Qt::Key_Semicolon, Qt::Key_Slash};
  for (int i = 0; i < 17; ++i) {
    SCOPED_TRACE(i);
    Key(window_.get(), QEvent::KeyPress, keys[i]);
    EXPECT_EQ(Sent(), Lines{MessageHex(NoteOnMessage(0, 60 + i, 127))});
  }
  // Shifted punctuation is the same key.
  Key(window_.get(), QEvent::KeyRelease, Qt::Key_Colon);
  EXPECT_EQ(Sent(), Lines{"80 4B 00"});
  for (int other : {Qt::Key_Q, Qt::Key_A, Qt::Key_1, Qt::Key_Space, Qt::Key_Return}) {
    Key(window_.get(), QEvent::KeyPress, other);
    Key(window_.get(), QEvent::KeyRelease, other);
  }
  EXPECT_TRUE(Sent().empty());
}

TEST_F(PianoWindowTest, HeldKeyRepeatingSendsOneNoteOn) {
  QWidget* w = window_.get();
  Key(w, QEvent::KeyPress, Qt::Key_X);
  for (int i = 0; i < 3; ++i) {
    Key(w, QEvent::KeyRelease, Qt::Key_X, true);
    Key(w, QEvent::KeyPress, Qt::Key_X, true);
  }
  EXPECT_EQ(window_->Key(2)->Value(), 1);
  Key(w, QEvent::KeyRelease, Qt::Key_X);
  EXPECT_EQ(Sent(), (Lines{"90 3E 7F", "80 3E 00"}));
}

// A chord held while the last key repeats, released key by key: the repeats of C arrive unmarked
// once another key was let go, and V held alone repeats unmarked for two seconds.
TEST_F(PianoWindowTest, HeldChordsAndUnmarkedRepeatsGiveOneNoteOnAndOneNoteOffPerKey) {
  QWidget* w = window_.get();
  const int chord[] = {Qt::Key_Z, Qt::Key_S, Qt::Key_X, Qt::Key_D, Qt::Key_C};
  for (int key : chord) Key(w, QEvent::KeyPress, key);
  for (int i = 0; i < 3; ++i) Repeat(Qt::Key_C, true);
  for (int key : {Qt::Key_Z, Qt::Key_S, Qt::Key_X, Qt::Key_D}) {
    Key(w, QEvent::KeyRelease, key);
    Repeat(Qt::Key_C, false);
    Repeat(Qt::Key_C, false);
    // A press of C that Qt no longer marks, without a release before it.
    Key(w, QEvent::KeyPress, Qt::Key_C);
  }
  EXPECT_EQ(window_->Key(4)->Value(), 1);
  Key(w, QEvent::KeyRelease, Qt::Key_C);
  EXPECT_EQ(Sent(), (Lines{"90 3C 7F", "90 3D 7F", "90 3E 7F", "90 3F 7F", "90 40 7F", "80 3C 00",
                           "80 3D 00", "80 3E 00", "80 3F 00", "80 40 00"}));

  Key(w, QEvent::KeyPress, Qt::Key_V);
  for (int i = 0; i < 25; ++i) Repeat(Qt::Key_V, false);
  EXPECT_EQ(window_->Key(5)->Value(), 1);
  Key(w, QEvent::KeyRelease, Qt::Key_V);
  EXPECT_EQ(Sent(), (Lines{"90 41 7F", "80 41 00"}));

  // A real release and a new stroke of the same key at once still play it twice.
  Key(w, QEvent::KeyPress, Qt::Key_V);
  Key(w, QEvent::KeyRelease, Qt::Key_V);
  Key(w, QEvent::KeyPress, Qt::Key_V);
  Key(w, QEvent::KeyRelease, Qt::Key_V);
  EXPECT_EQ(Sent(), (Lines{"90 41 7F", "80 41 00", "90 41 7F", "80 41 00"}));
}

TEST_F(PianoWindowTest, KeysReachThePianoWhereverTheFocusIs) {
  QWidget* targets[] = {window_->Vol(), window_->Key(3), window_->centralWidget()};
  for (QWidget* target : targets) {
    SCOPED_TRACE(target->objectName().toStdString());
    EXPECT_TRUE(Key(target, QEvent::KeyPress, Qt::Key_M));
    EXPECT_TRUE(Key(target, QEvent::KeyRelease, Qt::Key_M));
    EXPECT_EQ(Sent(), (Lines{"90 47 7F", "80 47 00"}));
  }
  // Other windows keep their keys.
  QWidget other;
  Key(&other, QEvent::KeyPress, Qt::Key_M);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(PianoWindowTest, MousePlaysTheKeyUnderIt) {
  QTest::mousePress(window_->Key(1), Qt::LeftButton);
  EXPECT_EQ(window_->Key(1)->Value(), 1);
  QTest::mouseRelease(window_->Key(1), Qt::LeftButton);
  EXPECT_EQ(window_->Key(1)->Value(), 0);
  EXPECT_EQ(Sent(), (Lines{"90 3D 7F", "80 3D 00"}));
  // A release is sent even when the key was not down.
  QTest::mouseRelease(window_->Key(1), Qt::LeftButton);
  EXPECT_EQ(Sent(), Lines{"80 3D 00"});
}

TEST_F(PianoWindowTest, BaseNoteTakesRoundedNumbersInRangeOnly) {
  SetBase("111");
  EXPECT_EQ(prompts_.questions.at(0),
            "Base note|Enter the new base note for the keyboard (0 - 111)|60");
  Tap(Qt::Key_Slash);
  EXPECT_EQ(Sent(), (Lines{"90 7F 7F", "80 7F 00"}));

  SetBase("64.4");
  EXPECT_EQ(prompts_.questions.at(1).substr(prompts_.questions[1].rfind('|')), "|111");
  for (std::optional<std::string> ignored :
       {std::optional<std::string>("112"), std::optional<std::string>("abc"),
        std::optional<std::string>("-1"), std::optional<std::string>(""),
        std::optional<std::string>()}) {
    SCOPED_TRACE(ignored.value_or("(cancelled)"));
    SetBase(ignored);
    Tap(Qt::Key_Z);
    EXPECT_EQ(Sent(), (Lines{"90 40 7F", "80 40 00"}));
  }
}

TEST_F(PianoWindowTest, ChannelSixteenUsesStatus9FAnd8F) {
  window_->ChanItem(15)->trigger();
  EXPECT_TRUE(window_->ChanItem(15)->isChecked());
  EXPECT_FALSE(window_->ChanItem(0)->isChecked());
  Tap(Qt::Key_Z);
  EXPECT_EQ(Sent(), (Lines{"9F 3C 7F", "8F 3C 00"}));
  // Choosing the ticked channel again keeps its tick.
  window_->ChanItem(15)->trigger();
  EXPECT_TRUE(window_->ChanItem(15)->isChecked());
}

TEST_F(PianoWindowTest, ReleaseGoesToTheCurrentChannelAndBase) {
  Key(window_.get(), QEvent::KeyPress, Qt::Key_Z);
  window_->ChanItem(1)->trigger();
  Key(window_.get(), QEvent::KeyRelease, Qt::Key_Z);
  EXPECT_EQ(Sent(), (Lines{"90 3C 7F", "81 3C 00"}));

  Key(window_.get(), QEvent::KeyPress, Qt::Key_Z);
  SetBase("50");
  Key(window_.get(), QEvent::KeyRelease, Qt::Key_Z);
  EXPECT_EQ(Sent(), (Lines{"91 3C 7F", "81 32 00"}));
}

TEST_F(PianoWindowTest, VelocityFollowsTheBarWithZeroAtTheBottom) {
  QScrollBar* vol = window_->Vol();
  // Starts with the thumb on top; a click low on the bar pages toward the soft end.
  EXPECT_EQ(vol->value(), vol->minimum());
  QTest::mouseClick(vol, Qt::LeftButton, {}, QPoint(vol->width() / 2, vol->height() * 3 / 4));
  Tap(Qt::Key_Z);
  EXPECT_EQ(Sent().at(0), "90 3C 75");

  vol->triggerAction(QAbstractSlider::SliderToMaximum);  // the thumb at the bottom
  Tap(Qt::Key_Z);
  EXPECT_EQ(Sent(), (Lines{"90 3C 00", "80 3C 00"}));
}

TEST_F(PianoWindowTest, ChoosingADeviceMovesTheTickAndReopens) {
  window_->DeviceItem(2)->trigger();
  EXPECT_FALSE(window_->DeviceItem(0)->isChecked());
  EXPECT_TRUE(window_->DeviceItem(2)->isChecked());
  Tap(Qt::Key_Z);
  EXPECT_EQ(Sent().size(), 2u);
  EXPECT_TRUE(prompts_.messages.empty());

  // A device that went away: the box tells the code and the notes are lost.
  virtual_->Unplug(0);
  window_->DeviceItem(1)->trigger();
  EXPECT_EQ(prompts_.messages, Lines{"Couldn't open midi out, rc = 2"});
  EXPECT_TRUE(window_->DeviceItem(1)->isChecked());
  EXPECT_FALSE(window_->DeviceItem(2)->isChecked());
  Tap(Qt::Key_Z);
  EXPECT_TRUE(Sent().empty());

  window_->DeviceItem(0)->trigger();
  Tap(Qt::Key_Z);
  EXPECT_EQ(Sent().size(), 2u);
}

TEST_F(PianoWindowTest, ListsAtMostTenDevices) {
  std::vector<std::string> many;
  for (int i = 0; i < 12; ++i) many.push_back("Port " + std::to_string(i));
  Start(many);
  EXPECT_EQ(window_->DeviceItem(10)->text(), "Port 9");
  EXPECT_EQ(window_->DeviceItem(11), nullptr);
}

TEST_F(PianoWindowTest, ClosingReleasesHeldKeysAndClosesTheOutput) {
  Key(window_.get(), QEvent::KeyPress, Qt::Key_C);
  window_->close();
  EXPECT_EQ(Sent(), (Lines{"90 40 7F", "80 40 00"}));
  EXPECT_EQ(virtual_->ShortMsg(0x90), kMidiInvalidHandle);
  EXPECT_EQ(virtual_->Open(kMidiMapper), kMidiOk);
}

TEST_F(PianoWindowTest, ShowsTheNoteRangeChannelAndVelocityAsTheyChange) {
  const auto shown = [&] {
    return (window_->NoteRangeShown()->text() + " | " + window_->ChannelShown()->text() + " | " +
            window_->VelocityShown()->text())
        .toStdString();
  };
  EXPECT_EQ(shown(), "Notes C4–E5 | Channel 1 | Velocity 127");
  SetBase("61");
  window_->ChanItem(15)->trigger();
  window_->Vol()->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(shown(), "Notes C#4–F5 | Channel 16 | Velocity 0");
  SetBase("abc");  // refused: nothing changes
  SetBase("111");
  EXPECT_EQ(shown(), "Notes D#8–G9 | Channel 16 | Velocity 0");
  SetBase("0");
  EXPECT_EQ(window_->NoteRangeShown()->text().toStdString(), "Notes C-1–E0");
}

// The keys fill the board and the velocity bar runs beside them, at any window size.
TEST_F(PianoWindowTest, KeysAndTheVelocityBarFollowTheWindowSize) {
  window_->show();
  QWidget* board = window_->Key(0)->parentWidget();
  for (const QSize size : {QSize(520, 260), QSize(1100, 520)}) {
    SCOPED_TRACE(size.width());
    window_->resize(size);
    QApplication::processEvents();
    const QRect last = window_->Key(16)->geometry();
    EXPECT_GE(last.right(), board->width() - 1 - 17);  // the spare pixels are under one key
    EXPECT_EQ(window_->Key(0)->height(), board->height());
    EXPECT_LT(window_->Key(1)->height(), board->height());
    EXPECT_GT(window_->Key(0)->width(), window_->Key(1)->width());
    const QRect bar(window_->Vol()->mapTo(window_.get(), QPoint(0, 0)), window_->Vol()->size());
    const QRect keys(board->mapTo(window_.get(), QPoint(0, 0)), board->size());
    EXPECT_GE(bar.height(), keys.height() * 3 / 4);
    EXPECT_LT(bar.right(), keys.left());
  }
}

}  // namespace
}  // namespace klavo
