#pragma once

#include "keyboard/KeyRepeatFilter.h"

#include <QMainWindow>
#include <QTimer>

#include <array>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QScrollBar;

namespace klavo {

class MidiOut;
class PianoKey;
class PianoPrompts;

// The keyboard's window "Tovani Midi Piano": 17 piano keys played with the computer keyboard or
// the mouse, the velocity bar `vol`, and the menus for the output device, the channel and the
// base note. It keeps its output open from start until it unloads.
class PianoWindow final : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr char kTitle[] = "Tovani Midi Piano";
  static constexpr int kMaxListedDevices = 10;
  static constexpr int kChannels = 16;
  static constexpr int kMaxVelocity = 127;
  static constexpr int kStartBaseNote = 60;

  PianoWindow(MidiOut& midi, PianoPrompts& prompts, QWidget* parent = nullptr);
  // Unloads if the window was not closed first.
  ~PianoWindow() override;

  // The elements by their design names; nullptr for an item that is not there.
  PianoKey* Key(int index) const { return key_[static_cast<size_t>(index)]; }
  QScrollBar* Vol() const { return vol_; }
  QAction* DeviceItem(int item) const;
  QAction* ChanItem(int item) const { return chan_[static_cast<size_t>(item)]; }
  QAction* BaseItem() const { return base_; }
  // What the window says about the notes played: the range the keys cover ("C4–E5"), the
  // channel ("Channel 1") and the velocity ("Velocity 127").
  QLabel* NoteRangeShown() const { return noteRange_; }
  QLabel* ChannelShown() const { return channelShown_; }
  QLabel* VelocityShown() const { return velocityShown_; }

  // Key index -1 (no key) is ignored by both.
  void PressKey(int index);
  void ReleaseKey(int index);
  void SelectDevice(int item);
  void SelectChannel(int item);
  void AskBaseNote();
  // True while a key's release is held back to tell it from a repeat (KeyRepeatFilter).
  bool ReleasesPending() const { return repeats_.Pending(); }

 protected:
  // Keys pressed anywhere in the window reach the piano, whichever element has the focus.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildKeys();
  // Sizes the keys to the board, so that they follow the window.
  void PlaceKeys();
  void ShowSettings();
  void BuildMenus();
  void Send(std::uint32_t message);
  void Play(const std::vector<KeyRepeatFilter::Stroke>& strokes);
  void SettleReleases();
  void Unload();

  MidiOut& midi_;
  PianoPrompts& prompts_;

  std::array<PianoKey*, 17> key_{};
  QScrollBar* vol_;
  QLabel* label1_;
  QWidget* board_ = nullptr;
  QLabel* noteRange_ = nullptr;
  QLabel* channelShown_ = nullptr;
  QLabel* velocityShown_ = nullptr;
  QMenu* midiDevices_ = nullptr;
  std::vector<QAction*> device_;
  QMenu* channelOption_ = nullptr;
  std::array<QAction*, kChannels> chan_{};
  QAction* base_ = nullptr;

  int currentDevice_ = -1;  // -1: the MIDI mapper
  bool deviceOpen_ = false;
  int channel_ = 0;
  int velocity_ = kMaxVelocity;
  int baseNote_ = kStartBaseNote;
  bool unloaded_ = false;
  KeyRepeatFilter repeats_;
  QTimer settleTimer_;
};

}  // namespace klavo
