#pragma once

#include "audio/engine/RecordOwner.h"
#include "mixer/CMixerMute.h"
#include "mixer/CMixerVolume.h"
#include "mixer/RecordLineControl.h"
#include "pages/WorkingPage.h"
#include "skin/CSkinnedWindow.h"

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QSlider;

namespace mervo {

class CAutoRecord;
class CWaveView;
class DeviceSystems;
class PlaylistPage;
class Prompts;
class SkinTable;
struct PageContext;

// The simple recording page: the singer picks a recording line and mono, stereo or split
// channels, sets the volumes, records a take into "audio\record.wav" and "audio\record.mp3"
// (the accompaniment starting with it while the link box is ticked), listens to it and saves a
// copy of the MP3. Its work is a take being recorded or played.
class CToolRecord final : public CSkinnedWindow, public WorkingPage, private RecordOwner {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 187;
  enum ControlId {
    kWaveViewId = 1042,
    kDeviceId = 1049,
    kLineId = 1050,
    kChannelsId = 1058,
    kLeftId = 1118,
    kRightId = 1119,
    kMicHeardId = 1093,
    kMicVolumeId = 1056,
    kPlayVolumeId = 1048,
    kRecordVolumeId = 1047,
    kLinkId = 1120,
    kRecordId = 1053,
    kPlayId = 1054,
    kPauseId = 1044,
    kStopId = 1055,
    kSaveId = 1069,
  };
  enum ChannelMode { kMono = 0, kStereo = 1, kSplit = 2 };
  static constexpr size_t kBufferBytes = 4096;
  static constexpr uint32_t kSampleRate = 44100;
  static constexpr uint16_t kBitsPerSample = 16;

  // `accompaniment` is the container's audio playlist page; null when there is none.
  CToolRecord(QWidget* parent, const PageContext& context, PlaylistPage* accompaniment);
  ~CToolRecord() override;

  void OnRecord();
  void OnStop();
  void OnPlay();
  void OnSave();

  bool IsWorking() const override;
  void StopWork() override { OnStop(); }

  const CAutoRecord& Engine() const { return *engine_; }
  const std::vector<std::string>& LineNames() const { return lineNames_; }
  bool Linked() const { return linked_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void RecordNotify(WaveNotice notice) override;

  void MakeControls();
  void LayOut();
  void FillDevices();
  void OnLineNamed(int index, const std::string& name);
  void ShowLineVolume();
  void OpenOutputs(const char* extension);
  int ChannelMode() const;
  bool LeftTicked() const;
  bool RightTicked() const;
  void SetPlayVolume(uint32_t left, uint32_t right);
  void OnPlayVolumeReleased();
  void OnChannelBoxClicked();
  void OnChannelsChanged(int index);
  void Enable(int id, bool on);

  const SkinTable& skin_;
  Prompts& prompts_;
  DeviceSystems& devices_;
  PlaylistPage* accompaniment_;
  RecordLineControl lines_;
  CMixerVolume playVolume_;
  CMixerVolume micVolume_;
  CMixerMute micMute_;
  std::vector<std::string> lineNames_;
  int mixLine_ = 0;
  bool linked_ = true;

  CWaveView* view_ = nullptr;
  QComboBox* devicesBox_ = nullptr;
  QComboBox* linesBox_ = nullptr;
  QComboBox* channelsBox_ = nullptr;
  QCheckBox* left_ = nullptr;
  QCheckBox* right_ = nullptr;
  QCheckBox* micHeard_ = nullptr;
  QCheckBox* link_ = nullptr;
  QSlider* micVolumeSlider_ = nullptr;
  QSlider* playVolumeSlider_ = nullptr;
  QSlider* recordVolumeSlider_ = nullptr;
  // Made last: its destructor completes a take still being written, before the view goes.
  std::unique_ptr<CAutoRecord> engine_;
};

}  // namespace mervo
