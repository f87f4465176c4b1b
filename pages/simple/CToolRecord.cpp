#include "pages/simple/CToolRecord.h"

#include "audio/engine/CAutoRecord.h"
#include "core/ClientSettings.h"
#include "core/Paths.h"
#include "core/Prompts.h"
#include "mixer/EnumRecordLines.h"
#include "pages/PageContext.h"
#include "pages/PlaylistPage.h"
#include "platform/DeviceSystems.h"
#include "platform/mixer/MixerTypes.h"
#include "skin/SkinControls.h"
#include "skin/SkinTable.h"
#include "ui/ControlId.h"
#include "views/CWaveView.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSlider>
#include <QStandardPaths>

#include <filesystem>
#include <string_view>
#include <system_error>

namespace mervo {
namespace {

constexpr SkinControlSpec kButtons[] = {
    {CToolRecord::kRecordId, SkinControlKind::kButton, "录音", "AutoRecRecordBtn",
     "srAutoRecordRecordBtn"},
    {CToolRecord::kPlayId, SkinControlKind::kButton, "播放", "AutoRecPlayBtn",
     "srAutoRecordPlayBtn"},
    {CToolRecord::kPauseId, SkinControlKind::kButton, "暂停", "AutoRecPauseBtn",
     "srAutoRecordPauseBtn"},
    {CToolRecord::kStopId, SkinControlKind::kButton, "停止", "AutoRecStopBtn",
     "srAutoRecordStopBtn"},
    {CToolRecord::kSaveId, SkinControlKind::kButton, "保存", "AutoRecSaveBtn", "srAutoRecSaveBtn"},
};

// The controls that are plain Qt widgets, with their rectangle keys.
constexpr std::pair<int, const char*> kPlainControls[] = {
    {CToolRecord::kDeviceId, "srAutoRecordDevCmd"},
    {CToolRecord::kLineId, "srAutoRecordLineCmd"},
    {CToolRecord::kChannelsId, "srAutoRecordTrackCmd"},
    {CToolRecord::kLeftId, "srAutoRecordAudioLeftCK"},
    {CToolRecord::kRightId, "srAutoRecordAudioRightCK"},
    {CToolRecord::kMicHeardId, "srAutoRecordMicMuteCK"},
    {CToolRecord::kMicVolumeId, "srAutoRecordMicVolSld"},
    {CToolRecord::kPlayVolumeId, "srAutoRecordPlayVolSld"},
    {CToolRecord::kRecordVolumeId, "srAutoRecordRecordVolSld"},
    {CToolRecord::kLinkId, "srAutoRecordLinePlayerCK"},
};

constexpr std::string_view kSaveFilter = "音乐(*.MP3)|*.MP3|";

// What the save dialog proposes: "record.mp3" in the user's music folder, or in the home
// folder when there is no music folder.
std::string ProposedSavePath() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
  if (folder.isEmpty() || !QFileInfo(folder).isDir())
    folder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
  return (folder + "/record.mp3").toStdString();
}

QSlider* MakeVolumeSlider(QWidget* parent, int id) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  SetControlId(slider, id);
  slider->setTickPosition(QSlider::TicksBelow);
  return slider;
}

void SetSlider(QSlider* slider, int64_t minimum, int64_t maximum, int64_t position) {
  slider->setRange(static_cast<int>(minimum), static_cast<int>(maximum));
  slider->setTickInterval(static_cast<int>(maximum / 15));
  slider->setValue(static_cast<int>(position));
}

QCheckBox* MakeBox(QWidget* parent, int id, const char* caption) {
  auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
  SetControlId(box, id);
  // The captions sit on the skin's dark panels, as its labels do.
  QPalette colours = box->palette();
  colours.setColor(QPalette::WindowText, Qt::white);
  box->setPalette(colours);
  return box;
}

}  // namespace

CToolRecord::CToolRecord(QWidget* parent, const PageContext& context, PlaylistPage* accompaniment)
    : CSkinnedWindow(parent, kDialogId, context.skin.Image("AutoRecord")),
      skin_(context.skin),
      prompts_(context.prompts),
      devices_(context.devices),
      accompaniment_(accompaniment),
      lines_(context.devices.Waves(), context.devices.Mixers()),
      playVolume_(context.devices.Mixers(), context.prompts),
      micVolume_(context.devices.Mixers(), context.prompts),
      micMute_(context.devices.Mixers(), context.prompts) {
  MakeControls();
  engine_ = std::make_unique<CAutoRecord>(devices_.Waves(), devices_.Mixers(), prompts_,
                                          static_cast<RecordOwner*>(this),
                                          context.settings.mp3EncoderLibrary);

  FillDevices();
  const int device = devicesBox_->currentIndex() < 0 ? -1 : devicesBox_->currentData().toInt();
  lines_.SetDevice(device);
  EnumRecordLines(devices_.Waves(), devices_.Mixers(), device,
                  [this](uint32_t source, const MixerLine& line) {
                    OnLineNamed(static_cast<int>(source), line.name);
                    return 1;
                  });
  linesBox_->setCurrentIndex(lineNames_.empty() ? -1 : mixLine_);
  ShowLineVolume();
  left_->setChecked(true);
  right_->setChecked(true);

  if (!engine_->Init(device, kBufferBytes, view_))
    prompts_.ShowMessage("加载声卡出错，请检查声音设备安装状态，谢谢!");

  playVolume_.Open(nullptr, kMixerDstSpeakers, kMixerSrcWaveOut, kMixerControlVolume);
  const VolumeSliderSetting play = BindVolumeSlider(playVolume_);
  SetSlider(playVolumeSlider_, play.minimum, play.maximum, play.position);
  micMute_.Open(nullptr, kMixerDstSpeakers, kMixerSrcMicrophone);
  micHeard_->setChecked(micMute_.GetMute() == 0);
  micVolume_.Open(nullptr, kMixerDstSpeakers, kMixerSrcMicrophone, kMixerControlVolume);
  const VolumeSliderSetting mic = BindVolumeSlider(micVolume_);
  SetSlider(micVolumeSlider_, mic.minimum, mic.maximum, mic.position);

  Enable(kPauseId, false);
  Enable(kPlayId, false);
  // The third entry is the engine's split mode: the left and right channels into two files.
  channelsBox_->addItems({"单声道", "立体声", "左右分离"});
  channelsBox_->setCurrentIndex(kStereo);
  link_->setChecked(linked_);

  LayOut();
}

CToolRecord::~CToolRecord() {
  engine_.reset();
  playVolume_.Close();
  micVolume_.Close();
  micMute_.Close();
  lineNames_.clear();
}

void CToolRecord::MakeControls() {
  MakeSkinControls(this, skin_, kButtons);
  view_ = CWaveView::Place(CAutoRecord::kViewLabels, this,
                           ToQRect(skin_.Rect("srAutoRecordWaveView")));
  SetControlId(view_, kWaveViewId);
  devicesBox_ = new QComboBox(this);
  SetControlId(devicesBox_, kDeviceId);
  linesBox_ = new QComboBox(this);
  SetControlId(linesBox_, kLineId);
  channelsBox_ = new QComboBox(this);
  SetControlId(channelsBox_, kChannelsId);
  left_ = MakeBox(this, kLeftId, "左");
  right_ = MakeBox(this, kRightId, "右");
  micHeard_ = MakeBox(this, kMicHeardId, "话筒监听");
  link_ = MakeBox(this, kLinkId, "录音时同步播放伴奏");
  micVolumeSlider_ = MakeVolumeSlider(this, kMicVolumeId);
  playVolumeSlider_ = MakeVolumeSlider(this, kPlayVolumeId);
  recordVolumeSlider_ = MakeVolumeSlider(this, kRecordVolumeId);

  const std::pair<int, void (CToolRecord::*)()> commands[] = {
      {kRecordId, &CToolRecord::OnRecord},
      {kPlayId, &CToolRecord::OnPlay},
      {kStopId, &CToolRecord::OnStop},
      {kSaveId, &CToolRecord::OnSave},
  };
  for (const auto& [id, handler] : commands)
    connect(qobject_cast<QAbstractButton*>(FindControl(this, id)), &QAbstractButton::clicked, this,
            handler);
  // Pause has no work on this page: the engine records and plays whole takes.
  connect(linesBox_, &QComboBox::activated, this, &CToolRecord::ShowLineVolume);
  connect(channelsBox_, &QComboBox::activated, this, &CToolRecord::OnChannelsChanged);
  connect(recordVolumeSlider_, &QSlider::sliderReleased, this, [this] {
    lines_.SetRecordLine(linesBox_->currentIndex(), recordVolumeSlider_->value());
  });
  connect(playVolumeSlider_, &QSlider::sliderReleased, this, &CToolRecord::OnPlayVolumeReleased);
  connect(micVolumeSlider_, &QSlider::sliderReleased, this, [this] {
    const auto value = static_cast<uint32_t>(micVolumeSlider_->value());
    micVolume_.SetValues(value, value);
  });
  connect(left_, &QCheckBox::clicked, this, &CToolRecord::OnChannelBoxClicked);
  connect(right_, &QCheckBox::clicked, this, &CToolRecord::OnChannelBoxClicked);
  connect(micHeard_, &QCheckBox::clicked, this,
          [this](bool ticked) { micMute_.SetMute(ticked ? 0 : 1); });
  connect(link_, &QCheckBox::clicked, this, [this](bool ticked) { linked_ = ticked; });
}

void CToolRecord::LayOut() {
  PlaceSkinControls(this, skin_, kButtons);
  for (const auto& [id, key] : kPlainControls)
    FindControl(this, id)->setGeometry(ToQRect(skin_.Rect(key)));
}

void CToolRecord::paintEvent(QPaintEvent* event) {
  CSkinnedWindow::paintEvent(event);
  LayOut();
}

void CToolRecord::keyPressEvent(QKeyEvent* event) {
  // Enter and Escape do not close the page.
  const int key = event->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) return;
  CSkinnedWindow::keyPressEvent(event);
}

void CToolRecord::FillDevices() {
  lineNames_.clear();
  WaveSystem& waves = devices_.Waves();
  const int count = waves.CaptureDeviceCount();
  for (int index = 0; index < count; ++index) {
    std::string name;
    if (!waves.CaptureDeviceName(index, &name) || name.empty()) continue;
    devicesBox_->addItem(QString::fromStdString(name), index);
  }
  // A sorted list: each entry keeps its device index, so the sort never changes the device.
  devicesBox_->model()->sort(0);
  const int device = lines_.FindRecordDevice();
  devicesBox_->setCurrentIndex(devicesBox_->findData(device));
}

void CToolRecord::OnLineNamed(int index, const std::string& name) {
  linesBox_->addItem(QString::fromStdString(name));
  lineNames_.push_back(name);
  if (IsMixLineName(name)) mixLine_ = index;
}

void CToolRecord::ShowLineVolume() {
  int64_t maximum = 0;
  int64_t minimum = 0;
  const int64_t volume = lines_.GetRecordLine(linesBox_->currentIndex(), &maximum, &minimum);
  if (volume < 0) return;
  SetSlider(recordVolumeSlider_, minimum, maximum, volume);
}

int CToolRecord::ChannelMode() const { return channelsBox_->currentIndex(); }
bool CToolRecord::LeftTicked() const { return left_->isChecked(); }
bool CToolRecord::RightTicked() const { return right_->isChecked(); }

void CToolRecord::Enable(int id, bool on) { FindControl(this, id)->setEnabled(on); }

bool CToolRecord::IsWorking() const {
  const CAutoRecord::State state = engine_->GetState();
  return state == CAutoRecord::State::kRecording || state == CAutoRecord::State::kPlaying;
}

void CToolRecord::OnRecord() {
  if (engine_->Core().IsRecording()) return;
  const int mode = ChannelMode();
  if (mode == kSplit && !LeftTicked() && !RightTicked()) {
    prompts_.ShowMessage("独立声道录音未选择，请先选择！");
    return;
  }
  if (linked_ && accompaniment_) accompaniment_->OnPlay();
  engine_->BeginRecord(mode, kSampleRate, kBitsPerSample);
  OpenOutputs("mp3");
  OpenOutputs("wav");
  Enable(kRecordId, false);
  Enable(kPlayId, false);
  Enable(kPauseId, false);
}

void CToolRecord::OpenOutputs(const char* extension) {
  if (engine_->GetState() != CAutoRecord::State::kRecording) return;
  const std::string ext(extension);
  if (ChannelMode() != kSplit) {
    engine_->OpenOutput(0, ProgramPath("audio\\record." + ext));
    return;
  }
  if (LeftTicked() && !engine_->OpenOutput(0, ProgramPath("audio\\record_Left." + ext))) return;
  if (RightTicked()) engine_->OpenOutput(1, ProgramPath("audio\\record_right." + ext));
}

void CToolRecord::OnStop() {
  if (engine_->GetState() == CAutoRecord::State::kRecording) {
    Enable(kPauseId, true);
    Enable(kPlayId, true);
    if (linked_ && accompaniment_) accompaniment_->OnStop();
  }
  if (IsWorking()) engine_->StopCurrent();
  Enable(kRecordId, true);
}

void CToolRecord::OnPlay() {
  if (engine_->GetState() == CAutoRecord::State::kRecording) {
    prompts_.ShowMessage("正在录音,先停止");
    return;
  }
  if (engine_->GetState() == CAutoRecord::State::kPlaying) return;
  std::string path = ProgramPath("audio\\Record.wav");
  if (ChannelMode() == kSplit) {
    if (LeftTicked()) {
      path = ProgramPath("audio\\record_left.wav");
    } else if (RightTicked()) {
      path = ProgramPath("audio\\record_right.wav");
    } else {
      prompts_.ShowMessage("独立录音未选择");
      return;
    }
  }
  if (engine_->BeginPlay(path)) Enable(kRecordId, false);
}

void CToolRecord::RecordNotify(WaveNotice notice) {
  // When a playback has played out, the page may record again without a Stop first.
  if (notice == WaveNotice::kOutputClose && engine_->GetState() == CAutoRecord::State::kReady)
    Enable(kRecordId, true);
}

void CToolRecord::OnSave() {
  const std::string source = ProgramPath("audio\\Record.mp3");
  if (!PathExists(source)) {
    prompts_.ShowMessage("没有录音文件，请先录音");
    return;
  }
  const std::optional<std::string> chosen = prompts_.SaveFile(kSaveFilter, ProposedSavePath());
  if (!chosen) return;
  std::error_code error;
  if (std::filesystem::exists(*chosen, error)) {
    if (!prompts_.AskYesNo("文件存在是否要替换文件")) return;
    std::filesystem::remove(*chosen, error);
  }
  if (!std::filesystem::copy_file(source, *chosen, error))
    prompts_.ShowMessage("保存失败：" + error.message(), PromptIcon::kError);
}

void CToolRecord::OnPlayVolumeReleased() {
  const auto position = static_cast<uint32_t>(playVolumeSlider_->value());
  const bool left = LeftTicked();
  const bool right = RightTicked();
  if (left && !right) {
    SetPlayVolume(position, 0);
  } else if (right && !left) {
    SetPlayVolume(0, position);
  } else if (left && right) {
    SetPlayVolume(position, position);
  } else if (position == 0) {
    SetPlayVolume(0, 0);
  } else {
    left_->setChecked(true);
    right_->setChecked(true);
    SetPlayVolume(position, position);
  }
}

void CToolRecord::OnChannelBoxClicked() {
  const auto position = static_cast<uint32_t>(playVolumeSlider_->value());
  const bool left = LeftTicked();
  const bool right = RightTicked();
  if (left && !right) {
    SetPlayVolume(position, 0);
  } else if (right && !left) {
    SetPlayVolume(0, position);
  } else {
    SetPlayVolume(position, position);
  }
}

void CToolRecord::SetPlayVolume(uint32_t left, uint32_t right) {
  playVolume_.SetValues(left, right);
}

void CToolRecord::OnChannelsChanged(int index) {
  if (index != kSplit) return;
  left_->setChecked(true);
  right_->setChecked(true);
  left_->setEnabled(true);
  right_->setEnabled(true);
}

}  // namespace mervo
