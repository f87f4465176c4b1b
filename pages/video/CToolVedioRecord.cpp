/*
 * Runs the video recording page: a camera preview and recording through CLiveVideoCapture into a
 * fixed WMV under the program folder, a microphone monitor box and volume slider through two mixer
 * controls, and a recording-line chooser. The capture is made on the first show, not in the
 * constructor, and every handler returns early while it is missing. After each capture call the
 * handlers copy recording_ and previewing_ back from the capture and set the buttons from them.
 * Capture events are queued onto the window thread, and the end of a recording runs OnStop; while
 * linked_ is set, recording also plays and stops the playlist.
 */
#include "pages/video/CToolVedioRecord.h"

#include "core/Paths.h"
#include "core/ProgramDir.h"
#include "core/Prompts.h"
#include "mixer/CRecordLine.h"
#include "mixer/EnumRecordLines.h"
#include "pages/CameraSettingsDialog.h"
#include "pages/PageContext.h"
#include "pages/PlaylistPage.h"
#include "platform/DeviceSystems.h"
#include "platform/camera/CLiveVideoCapture.h"
#include "platform/mixer/MixerTypes.h"
#include "skin/CSkinPicture.h"
#include "skin/SkinControls.h"
#include "skin/SkinTable.h"
#include "ui/ControlId.h"
#include "views/CVideoView.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QSlider>

#include <filesystem>
#include <system_error>

namespace mervo {
namespace {

// MakeSkinControls builds these buttons and PlaceSkinControls places them again on every layout.
constexpr SkinControlSpec kButtons[] = {
    {CToolVedioRecord::kRecordId, SkinControlKind::kButton, "录制", "VRRecordBtn",
     "srVideoRecRecordBtn"},
    {CToolVedioRecord::kStopId, SkinControlKind::kButton, "停止", "VRStopBtn",
     "srVideoRecStopBtn"},
    {CToolVedioRecord::kPreviewId, SkinControlKind::kButton, "预览", "VROpenDevBtn",
     "srVideoRecOpenDevBtn"},
    {CToolVedioRecord::kSaveId, SkinControlKind::kButton, "保存", "VRSaveOpenBtn",
     "srVideoRecSaveOpenBtn"},
    {CToolVedioRecord::kSettingsId, SkinControlKind::kButton, "设置", "VRSetBtn",
     "srVideoRecSetBtn"},
};

// The controls that are plain Qt widgets, with their rectangle keys.
constexpr std::pair<int, const char*> kPlainControls[] = {
    {CToolVedioRecord::kViewId, "srVideoRecView"},
    {CToolVedioRecord::kPathId, "srVedioRecSaveSt"},
    {CToolVedioRecord::kDevicesId, "srVedioDevCmd"},
    {CToolVedioRecord::kLinesId, "srVideoRecLineDevSt"},
    {CToolVedioRecord::kMicOnId, "srVideoRecOpenMicCK"},
    {CToolVedioRecord::kMicVolumeId, "srVideoRecMicVolSld"},
    {CToolVedioRecord::kLinkId, "srVideoRecLianDongCK"},
};

// OnRecord writes to kRecordFile and OnSave reads kSavedFile, both joined to the program folder by
// ProgramPath.
constexpr char kRecordFile[] = "\\VIDEO\\RECORD.WMV";
constexpr char kSavedFile[] = "\\video\\Record.WMV";
constexpr char kSaveFilter[] = "音乐(*.WMV)|*.WMV|";
// The capture device whose recording line the page sets.
constexpr int kLineDevice = 0;

}  // namespace

// The two mixer members are built from the device mixers here but opened only in OpenMicrophone.
CToolVedioRecord::CToolVedioRecord(QWidget* parent, const PageContext& context,
                                   PlaylistPage* playlist)
    : CSkinnedWindow(parent, kDialogId, context.skin.Image("VideoRec")),
      skin_(context.skin),
      prompts_(context.prompts),
      devices_(context.devices),
      playlist_(playlist),
      micMute_(context.devices.Mixers(), context.prompts),
      micVolume_(context.devices.Mixers(), context.prompts) {
  MakeControls();
  LayOut();

  Enable(kStopId, false);
  OpenMicrophone();
  // setChecked does not emit clicked, so linked_ is set by hand to match the ticked box.
  link_->setChecked(true);
  linked_ = 1;
  FillLines();
}

CToolVedioRecord::~CToolVedioRecord() {
  // The capture finishes a running recording, so the file stays whole.
  capture_.reset();
  // The mixer controls close after the capture has finished.
  micMute_.Close();
  micVolume_.Close();
}

void CToolVedioRecord::showEvent(QShowEvent* event) {
  CSkinnedWindow::showEvent(event);
  // Later shows reuse the capture that is already open.
  if (!capture_) OpenCapture();
}

void CToolVedioRecord::OpenCapture() {
  // The page passes itself as the capture's owner, so events reach CaptureNotify.
  capture_ = std::make_unique<CLiveVideoCapture>(devices_.Cameras(), prompts_,
                                                 static_cast<LiveCaptureOwner*>(this));
  capture_->SetSettingsDialog([this](CameraStream& stream) { ShowCameraSettings(this, stream); });
  capture_->Init(view_);
  // Device names are read after Init; empty names are left out of the box.
  for (const std::string& name : capture_->VideoNames())
    if (!name.empty()) devicesBox_->addItem(QString::fromStdString(name));
  if (devicesBox_->count() > 0) {
    devicesBox_->setCurrentIndex(0);
    // Only the first device is selected, for both video and audio, and only when at least one
    // named device was listed.
    capture_->SelectVideoDevice(0);
    capture_->SelectAudioDevice(0);
  }
}

void CToolVedioRecord::MakeControls() {
  auto* picture = new CSkinPicture(this, kViewId, skin_.Image("VideoRecView"));
  // The view is a child of the skin picture, so LayOut sizes it from the picture's own width and
  // height at position 0,0.
  view_ = new CVideoView(picture);
  view_->SetMessageDrain(this);
  MakeSkinControls(this, skin_, kButtons);
  path_ = new QLineEdit(QString::fromUtf8(".\\VIDEO\\Record.WMV"), this);
  SetControlId(path_, kPathId);
  path_->setReadOnly(true);
  devicesBox_ = new QComboBox(this);
  SetControlId(devicesBox_, kDevicesId);
  linesBox_ = new QComboBox(this);
  SetControlId(linesBox_, kLinesId);
  micOn_ = MakeSkinCheckBox(this, kMicOnId, "话筒监听");
  link_ = MakeSkinCheckBox(this, kLinkId, "连动");
  micVolumeSlider_ = new QSlider(Qt::Horizontal, this);
  SetControlId(micVolumeSlider_, kMicVolumeId);
  micVolumeSlider_->setTickPosition(QSlider::TicksBelow);

  const std::pair<int, void (CToolVedioRecord::*)()> commands[] = {
      {kRecordId, &CToolVedioRecord::OnRecord},   {kStopId, &CToolVedioRecord::OnStop},
      {kPreviewId, &CToolVedioRecord::OnPreview}, {kSaveId, &CToolVedioRecord::OnSave},
      {kSettingsId, &CToolVedioRecord::OnSettings},
  };
  for (const auto& [id, handler] : commands)
    connect(qobject_cast<QAbstractButton*>(FindControl(this, id)), &QAbstractButton::clicked, this,
            handler);
  connect(micOn_, &QCheckBox::clicked, this,
          [this](bool ticked) { micMute_.SetMute(ticked ? 0 : 1); });
  // The volume changes when the thumb is let go, not while it moves.
  connect(micVolumeSlider_, &QSlider::sliderReleased, this, [this] {
    const auto value = static_cast<uint32_t>(micVolumeSlider_->value());
    // The left and right channels both get the slider's one value.
    micVolume_.SetValues(value, value);
  });
  // activated fires only on a user's choice, not on setCurrentIndex, so FillLines calls
  // OnLineChosen itself.
  connect(linesBox_, &QComboBox::activated, this, &CToolVedioRecord::OnLineChosen);
  connect(link_, &QCheckBox::clicked, this, [this](bool ticked) { linked_ = ticked ? 1 : 0; });
}

void CToolVedioRecord::LayOut() {
  PlaceSkinControls(this, skin_, kButtons);
  for (const auto& [id, key] : kPlainControls)
    FindControl(this, id)->setGeometry(ToQRect(skin_.Rect(key)));
  // The picture's geometry is set in the loop above first, so the view follows the picture's new
  // size.
  view_->setGeometry(0, 0, FindControl(this, kViewId)->width(),
                     FindControl(this, kViewId)->height());
  devicesBox_->show();
}

void CToolVedioRecord::paintEvent(QPaintEvent* event) {
  CSkinnedWindow::paintEvent(event);
  LayOut();
}

void CToolVedioRecord::keyPressEvent(QKeyEvent* event) {
  // Enter and Escape do not close the page.
  const int key = event->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) return;
  CSkinnedWindow::keyPressEvent(event);
}

void CToolVedioRecord::closeEvent(QCloseEvent* event) {
  OnStop();
  micMute_.Close();
  micVolume_.Close();
  CSkinnedWindow::closeEvent(event);
}

void CToolVedioRecord::OpenMicrophone() {
  micMute_.Open(nullptr, kMixerDstSpeakers, kMixerSrcMicrophone);
  micOn_->setChecked(micMute_.GetMute() == 0);
  micVolume_.Open(nullptr, kMixerDstSpeakers, kMixerSrcMicrophone, kMixerControlVolume);
  const VolumeSliderSetting setting = BindVolumeSlider(micVolume_);
  micVolumeSlider_->setRange(static_cast<int>(setting.minimum), static_cast<int>(setting.maximum));
  // The tick interval is a fifteenth of the maximum in integer division: a maximum of 150 gives
  // ticks every 10.
  micVolumeSlider_->setTickInterval(static_cast<int>(setting.maximum / 15));
  micVolumeSlider_->setValue(static_cast<int>(setting.position));
}

void CToolVedioRecord::FillLines() {
  lineNames_.clear();
  EnumRecordLines(devices_.Waves(), devices_.Mixers(), kLineDevice,
                  [this](uint32_t, const MixerLine& line) {
                    lineNames_.push_back(line.name);
                    return 1;
                  });
  for (const std::string& name : lineNames_) linesBox_->addItem(QString::fromStdString(name));
  // With no lines the box stays empty and no line is selected as the source.
  if (lineNames_.empty()) return;
  // The default line is shown and applied straight away, since setting the index does not emit
  // activated.
  const int line = DefaultRecordLine(lineNames_);
  linesBox_->setCurrentIndex(line);
  OnLineChosen(line);
}

void CToolVedioRecord::OnLineChosen(int index) {
  // A negative index means no line, so nothing is changed.
  if (index < 0) return;
  // Each choice builds a fresh line object for capture device kLineDevice, makes it the recording
  // source and sets its volume to kLineVolume.
  CRecordLine line(devices_.Waves(), devices_.Mixers(), index, kLineDevice);
  line.SelectAsSource();
  line.SetVolume(kLineVolume);
}

void CToolVedioRecord::Enable(int id, bool on) { FindControl(this, id)->setEnabled(on); }

void CToolVedioRecord::ShowState() {
  const bool idle = !recording_;
  // Previewing alone leaves Record enabled, so a recording can start from a running preview; Stop
  // is enabled while either runs.
  for (int id : {kRecordId, kPreviewId, kSaveId, kSettingsId}) Enable(id, idle);
  Enable(kStopId, recording_ || previewing_);
}

void CToolVedioRecord::OnRecord() {
  if (!capture_) return;
  // The linked video starts first, so the singer hears it from the recording's first picture.
  if (linked_ && playlist_) playlist_->OnPlay();
  if (path_->text().isEmpty()) {
    prompts_.ShowMessage("录制视频的路径未设置，请设置！");
    return;
  }
  capture_->SetOutputPath(ProgramPath(kRecordFile));
  capture_->StartRecording();
  // The state is read back from the capture, and the buttons change only when recording really
  // started.
  recording_ = capture_->recording();
  previewing_ = capture_->previewing();
  if (recording_) ShowState();
}

void CToolVedioRecord::OnStop() {
  if (!capture_) return;
  if (capture_->recording()) {
    capture_->StopRecording();
    recording_ = capture_->recording();
    // If the capture still records after StopRecording, the buttons and the preview stay as they
    // are.
    if (recording_) return;
  }
  // Reached also when nothing runs: the buttons are reset and a linked playlist is stopped all the
  // same.
  for (int id : {kRecordId, kPreviewId, kSaveId, kSettingsId}) Enable(id, true);
  Enable(kStopId, false);
  if (capture_->previewing()) {
    capture_->StopPreview();
    previewing_ = capture_->previewing();
  }
  if (linked_ && playlist_) playlist_->OnStop();
}

void CToolVedioRecord::CaptureNotify(const LiveCaptureEvent& event) {
  // The event is copied into the queued call, and the call runs later on this window's thread.
  QMetaObject::invokeMethod(this, [this, event] { OnCaptureEvent(event); },
                            Qt::QueuedConnection);
}

void CToolVedioRecord::OnCaptureEvent(const LiveCaptureEvent& event) {
  // Events that come while nothing records are dropped.
  if (!capture_ || !capture_->recording()) return;
  capture_->HandleEvent(event);
  // Still recording: the event was an earlier recording's.
  if (capture_->recording()) return;
  // recording_ is cleared first; OnStop then finds the capture idle, skips StopRecording, resets
  // the buttons and stops the preview.
  recording_ = 0;
  OnStop();
}

void CToolVedioRecord::OnPreview() {
  if (!capture_) return;
  capture_->StartPreview();
  previewing_ = capture_->previewing();
  recording_ = capture_->recording();
  // The buttons change only when the preview really started.
  if (previewing_) ShowState();
}

void CToolVedioRecord::OnSave() {
  const std::string source = ProgramPath(kSavedFile);
  std::error_code error;
  // The error_code overloads turn a missing or unreadable path into false instead of an exception.
  if (!std::filesystem::is_regular_file(source, error)) {
    prompts_.ShowMessage("没有录音文件，请先录音");
    return;
  }
  const auto chosen = prompts_.SaveFile(kSaveFilter, ProgramDirectory());
  if (!chosen) return;
  // An error while checking counts as "not there", so no replace question is asked.
  const bool exists = std::filesystem::exists(*chosen, error);
  if (exists && !prompts_.AskYesNo("文件存在是否要替换文件")) return;
  // A failed copy adds nothing to the playlist.
  if (!std::filesystem::copy_file(source, *chosen,
                                  std::filesystem::copy_options::overwrite_existing, error))
    return;
  if (!playlist_) return;
  // The copy's chosen path is added to the playlist, and the parent is repainted to show it.
  playlist_->AddListItem(*chosen);
  if (parentWidget()) parentWidget()->update();
}

void CToolVedioRecord::OnSettings() {
  if (capture_) capture_->ShowDeviceSettings();
}

}  // namespace mervo
