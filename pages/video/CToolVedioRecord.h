#pragma once

#include "mixer/CMixerMute.h"
#include "mixer/CMixerVolume.h"
#include "pages/WorkingPage.h"
#include "platform/camera/CLiveVideoCapture.h"
#include "skin/CSkinnedWindow.h"

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSlider;

namespace mervo {

class CVideoView;
class DeviceSystems;
class PlaylistPage;
class Prompts;
class SkinTable;
struct PageContext;

// The video recording page: previews the webcam, records it with the microphone into
// "\VIDEO\RECORD.WMV" under the program directory (the playlist's video starting with it while
// "连动" is ticked), sets the microphone's monitor and the sound card's recording line, and saves
// copies of the recording, which join the video playlist. Its work is a preview or a recording.
// The cameras are looked for when the page is first shown, not when the program starts. A
// recording whose stream fails ends as if Stop was pressed, after the failure is told.
class CToolVedioRecord final : public CSkinnedWindow,
                               public WorkingPage,
                               private LiveCaptureOwner {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 192;
  enum ControlId {
    kDevicesId = 1068,
    kViewId = 1078,
    kPathId = 1082,
    kStopId = 1083,
    kRecordId = 1084,
    kPreviewId = 1085,
    kSaveId = 1086,
    kLinesId = 1090,
    kMicOnId = 1092,
    kMicVolumeId = 1094,
    kLinkId = 1095,
    kSettingsId = 1108,
  };
  // The volume a chosen recording line is set to.
  static constexpr int64_t kLineVolume = 65534;

  // `playlist` is the container's video playlist page; null when there is none.
  CToolVedioRecord(QWidget* parent, const PageContext& context, PlaylistPage* playlist);
  ~CToolVedioRecord() override;

  void OnRecord();
  void OnStop();
  void OnPreview();
  void OnSave();
  void OnSettings();
  void OnLineChosen(int index);

  bool IsWorking() const override { return recording_ || previewing_; }
  void StopWork() override { OnStop(); }

  // Null until the page was first shown.
  CLiveVideoCapture* Capture() const { return capture_.get(); }
  CVideoView* View() const { return view_; }
  const std::vector<std::string>& LineNames() const { return lineNames_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void OpenCapture();
  void MakeControls();
  void LayOut();
  void OpenMicrophone();
  void FillLines();
  void Enable(int id, bool on);
  void ShowState();
  // From a stream's thread; the event is handled on the window thread.
  void CaptureNotify(const LiveCaptureEvent& event) override;
  void OnCaptureEvent(const LiveCaptureEvent& event);

  const SkinTable& skin_;
  Prompts& prompts_;
  DeviceSystems& devices_;
  PlaylistPage* playlist_;
  std::unique_ptr<CLiveVideoCapture> capture_;
  CMixerMute micMute_;
  CMixerVolume micVolume_;
  std::vector<std::string> lineNames_;
  int linked_ = 1;
  int recording_ = 0;
  int previewing_ = 0;

  CVideoView* view_ = nullptr;
  QComboBox* devicesBox_ = nullptr;
  QComboBox* linesBox_ = nullptr;
  QLineEdit* path_ = nullptr;
  QCheckBox* micOn_ = nullptr;
  QCheckBox* link_ = nullptr;
  QSlider* micVolumeSlider_ = nullptr;
};

}  // namespace mervo
