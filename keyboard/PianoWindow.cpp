#include "keyboard/PianoWindow.h"

#include "keyboard/KeyTable.h"
#include "keyboard/MidiMessage.h"
#include "keyboard/MidiOut.h"
#include "keyboard/PianoKey.h"
#include "keyboard/PianoPrompts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <string>

namespace klavo {
namespace {

// The keys' proportions; the board starts at the preferred size and never gets smaller than
// the minimum, and the keys grow and shrink with it.
constexpr int kWhiteKeyWidthPx = 38;
constexpr int kWhiteKeyHeightPx = 160;
constexpr int kMinWhiteKeyWidthPx = 22;
constexpr int kMinWhiteKeyHeightPx = 90;
constexpr double kBlackKeyWidthShare = 24.0 / 38.0;
constexpr double kBlackKeyHeightShare = 100.0 / 160.0;
constexpr int kVelocityPageStep = 10;

int WhiteKeyCount() {
  int whites = 0;
  for (const PianoKeyInfo& info : kPianoKeys) whites += info.black ? 0 : 1;
  return whites;
}

}  // namespace

PianoWindow::PianoWindow(MidiOut& midi, PianoPrompts& prompts, QWidget* parent)
    : QMainWindow(parent), midi_(midi), prompts_(prompts) {
  setWindowTitle(kTitle);
  auto* central = new QWidget(this);
  auto* row = new QHBoxLayout(central);

  auto* volColumn = new QVBoxLayout;
  label1_ = new QLabel("vol", central);
  label1_->setObjectName("Label1");
  label1_->setAlignment(Qt::AlignHCenter);
  vol_ = new QScrollBar(Qt::Vertical, central);
  vol_->setObjectName("vol");
  // A vertical scroll bar has its minimum on top, and Qt's inverted look does not turn its
  // arrows and page areas round; so the bar counts down from the top and the velocity is
  // 127 minus its position: 127 on top, 0 at the bottom.
  vol_->setRange(0, kMaxVelocity);
  vol_->setPageStep(kVelocityPageStep);
  vol_->setValue(0);
  // The velocity follows the bar after a click on it or when the thumb is let go, not while
  // it is dragged.
  vol_->setTracking(false);
  connect(vol_, &QScrollBar::valueChanged, this,
          [this](int position) {
            velocity_ = kMaxVelocity - position;
            ShowSettings();
          });
  volColumn->addWidget(label1_);
  // Fills the column's height, so that the bar runs along the keys at any window size.
  volColumn->addWidget(vol_, 1);
  row->addLayout(volColumn);

  board_ = new QWidget(central);
  board_->setMinimumSize(WhiteKeyCount() * kMinWhiteKeyWidthPx + 1, kMinWhiteKeyHeightPx);
  board_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  BuildKeys();
  auto* keysColumn = new QVBoxLayout;
  keysColumn->addWidget(board_, 1);
  auto* settingsRow = new QHBoxLayout;
  noteRange_ = new QLabel(central);
  noteRange_->setObjectName("noteRange");
  channelShown_ = new QLabel(central);
  channelShown_->setObjectName("channelShown");
  velocityShown_ = new QLabel(central);
  velocityShown_->setObjectName("velocityShown");
  settingsRow->addWidget(noteRange_);
  settingsRow->addStretch(1);
  settingsRow->addWidget(channelShown_);
  settingsRow->addStretch(1);
  settingsRow->addWidget(velocityShown_);
  keysColumn->addLayout(settingsRow);
  row->addLayout(keysColumn, 1);
  setCentralWidget(central);
  resize(sizeHint().expandedTo(
      QSize(WhiteKeyCount() * kWhiteKeyWidthPx, kWhiteKeyHeightPx) + QSize(80, 90)));

  BuildMenus();
  settleTimer_.setSingleShot(true);
  connect(&settleTimer_, &QTimer::timeout, this, &PianoWindow::SettleReleases);
  qApp->installEventFilter(this);
  SelectDevice(0);
  SelectChannel(0);
}

PianoWindow::~PianoWindow() {
  qApp->removeEventFilter(this);
  Unload();
}

void PianoWindow::BuildKeys() {
  for (int i = 0; i < kPianoKeyCount; ++i) {
    const PianoKeyInfo& info = kPianoKeys[static_cast<size_t>(i)];
    auto* key = new PianoKey(QString::fromUtf8(info.caption.data(),
                                               static_cast<qsizetype>(info.caption.size())),
                             info.black, board_);
    key->setObjectName(QString("key%1").arg(i));
    connect(key, &PianoKey::MouseDown, this, [this, i] { PressKey(i); });
    connect(key, &PianoKey::MouseUp, this, [this, i] { ReleaseKey(i); });
    key_[static_cast<size_t>(i)] = key;
  }
  for (PianoKey* key : key_)
    if (key->Black()) key->raise();
  PlaceKeys();
}

void PianoWindow::PlaceKeys() {
  const int whites = WhiteKeyCount();
  // Whole pixels per white key, the board's spare pixels split on both sides.
  const int whiteWidth = std::max(1, (board_->width() - 1) / whites);
  const int left = (board_->width() - 1 - whiteWidth * whites) / 2;
  const int height = board_->height();
  const int blackWidth = static_cast<int>(whiteWidth * kBlackKeyWidthShare + 0.5);
  const int blackHeight = static_cast<int>(height * kBlackKeyHeightShare + 0.5);
  int white = 0;
  for (int i = 0; i < kPianoKeyCount; ++i) {
    PianoKey* key = key_[static_cast<size_t>(i)];
    const int x = left + white * whiteWidth;
    if (key->Black()) {
      // Straddles the line between the white keys on either side.
      key->setGeometry(x - blackWidth / 2, 0, blackWidth, blackHeight);
    } else {
      key->setGeometry(x, 0, whiteWidth + 1, height);
      ++white;
    }
  }
}

void PianoWindow::ShowSettings() {
  noteRange_->setText(QString("Notes %1–%2")
                          .arg(QString::fromStdString(NoteName(baseNote_)),
                               QString::fromStdString(NoteName(baseNote_ + kPianoKeyCount - 1))));
  channelShown_->setText(QString("Channel %1").arg(channel_ + 1));
  velocityShown_->setText(QString("Velocity %1").arg(velocity_));
}

void PianoWindow::BuildMenus() {
  midiDevices_ = menuBar()->addMenu("Midi Device");
  midiDevices_->setObjectName("midi_devices");
  std::vector<std::string> names = midi_.Devices();
  if (names.size() > kMaxListedDevices) names.resize(kMaxListedDevices);
  std::vector<QString> captions{"MIDI Mapper"};
  for (const std::string& name : names) captions.push_back(QString::fromStdString(name));
  for (size_t item = 0; item < captions.size(); ++item) {
    QAction* action = midiDevices_->addAction(captions[item]);
    action->setCheckable(true);
    connect(action, &QAction::triggered, this,
            [this, item] { SelectDevice(static_cast<int>(item)); });
    device_.push_back(action);
  }

  channelOption_ = menuBar()->addMenu("Channel");
  channelOption_->setObjectName("ChannelOption");
  for (int item = 0; item < kChannels; ++item) {
    QAction* action = channelOption_->addAction(QString::number(item + 1));
    action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, item] { SelectChannel(item); });
    chan_[static_cast<size_t>(item)] = action;
  }

  base_ = menuBar()->addAction("Base note");
  base_->setObjectName("base");
  connect(base_, &QAction::triggered, this, &PianoWindow::AskBaseNote);
}

QAction* PianoWindow::DeviceItem(int item) const {
  if (item < 0 || item >= static_cast<int>(device_.size())) return nullptr;
  return device_[static_cast<size_t>(item)];
}

void PianoWindow::SelectDevice(int item) {
  // Triggering a checkable item toggles it; the ticks are set here, whatever that did.
  if (QAction* current = DeviceItem(currentDevice_ + 1)) current->setChecked(false);
  DeviceItem(item)->setChecked(true);
  currentDevice_ = item - 1;
  if (deviceOpen_) midi_.Close();
  const int rc = midi_.Open(currentDevice_);
  deviceOpen_ = rc == kMidiOk;
  // Notes played after a failure are lost without further messages.
  if (rc != kMidiOk) prompts_.ShowMessage("Couldn't open midi out, rc = " + std::to_string(rc));
}

void PianoWindow::SelectChannel(int item) {
  chan_[static_cast<size_t>(channel_)]->setChecked(false);
  channel_ = item;
  chan_[static_cast<size_t>(item)]->setChecked(true);
  ShowSettings();
}

void PianoWindow::AskBaseNote() {
  const auto answer = prompts_.InputBox("Enter the new base note for the keyboard (0 - 111)",
                                        "Base note", std::to_string(baseNote_));
  if (!answer) return;
  if (const auto note = ParseBaseNote(*answer)) baseNote_ = *note;
  ShowSettings();
}

void PianoWindow::PressKey(int index) {
  if (index < 0) return;
  PianoKey* key = Key(index);
  if (key->Value() == 1) return;
  key->SetValue(1);
  Send(NoteOnMessage(channel_, baseNote_ + index, velocity_));
}

void PianoWindow::ReleaseKey(int index) {
  if (index < 0) return;
  Key(index)->SetValue(0);
  Send(NoteOffMessage(channel_, baseNote_ + index));
}

void PianoWindow::Send(std::uint32_t message) {
  if (!unloaded_) midi_.ShortMsg(message);
}

bool PianoWindow::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == board_ && type == QEvent::Resize) PlaceKeys();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this) return false;
  auto* keyEvent = static_cast<QKeyEvent*>(event);
  const int index = KeyIndexForVirtualKey(VirtualKeyForQtKey(keyEvent->key()));
  if (index < 0) return false;
  const auto now = KeyRepeatFilter::Clock::now();
  if (type == QEvent::KeyPress)
    Play(repeats_.Press(index, keyEvent->timestamp(), keyEvent->isAutoRepeat(), now));
  else
    repeats_.Release(index, keyEvent->timestamp(), keyEvent->isAutoRepeat(), now);
  SettleReleases();
  return true;
}

void PianoWindow::Play(const std::vector<KeyRepeatFilter::Stroke>& strokes) {
  for (const KeyRepeatFilter::Stroke& stroke : strokes) {
    if (stroke.down)
      PressKey(stroke.key);
    else
      ReleaseKey(stroke.key);
  }
}

// Carries out the releases that stood long enough and waits for the next one.
void PianoWindow::SettleReleases() {
  const auto now = KeyRepeatFilter::Clock::now();
  Play(repeats_.Settle(now));
  if (!repeats_.Pending()) return;
  const auto wait =
      std::chrono::ceil<std::chrono::milliseconds>(repeats_.NextSettle() - now);
  settleTimer_.start(std::max<std::chrono::milliseconds>(wait, std::chrono::milliseconds(0)));
}

void PianoWindow::closeEvent(QCloseEvent* event) {
  Unload();
  event->accept();
}

void PianoWindow::Unload() {
  if (unloaded_) return;
  settleTimer_.stop();
  Play(repeats_.SettleAll());
  // A key still held would otherwise leave its note sounding on the device after Klavo is gone.
  for (int i = 0; i < kPianoKeyCount; ++i)
    if (Key(i)->Value() == 1) ReleaseKey(i);
  unloaded_ = true;
  if (deviceOpen_) midi_.Close();
  deviceOpen_ = false;
}

}  // namespace klavo
