#pragma once

#include "audio/engine/RecordOwner.h"
#include "pages/RecordingSetup.h"
#include "pages/WorkingPage.h"
#include "skin/CSkinnedWindow.h"

#include <memory>
#include <string>
#include <vector>

namespace mervo {

class CAutoRecord;
class CWaveView;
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
  static constexpr int kSplit = RecordingSetup::kSplit;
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
  const std::vector<std::string>& LineNames() const { return setup_->LineNames(); }
  bool Linked() const { return setup_->Linked(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void RecordNotify(WaveNotice notice) override;

  void MakeControls();
  void LayOut();
  void OpenOutputs(const char* extension);
  void Enable(int id, bool on);

  const SkinTable& skin_;
  Prompts& prompts_;
  PlaylistPage* accompaniment_;
  RecordingSetup* setup_ = nullptr;
  CWaveView* view_ = nullptr;
  // Made last: its destructor completes a take still being written, before the view goes.
  std::unique_ptr<CAutoRecord> engine_;
};

}  // namespace mervo
