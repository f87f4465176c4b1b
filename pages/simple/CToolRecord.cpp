/*
 * Builds the simple recording page from skin tables and drives a CAutoRecord engine through its
 * buttons. The constructor makes the buttons and wave view, then the RecordingSetup, then the
 * engine, which is initialised on the device the setup chooses and draws into the view. Each
 * button handler reads the engine's state first and then enables or disables Record, Play and
 * Pause to match, while RecordNotify hears back from the engine when a playback closes. Takes go
 * to fixed files under the program's audio folder, which Play reads and Save copies.
 */
#include "pages/simple/CToolRecord.h"

#include "audio/engine/CAutoRecord.h"
#include "core/ClientSettings.h"
#include "core/Paths.h"
#include "core/Prompts.h"
#include "pages/PageContext.h"
#include "pages/PlaylistPage.h"
#include "pages/SaveTarget.h"
#include "platform/DeviceSystems.h"
#include "skin/SkinControls.h"
#include "skin/SkinTable.h"
#include "ui/ControlId.h"
#include "views/CWaveView.h"

#include <QAbstractButton>
#include <QKeyEvent>

#include <filesystem>
#include <string_view>
#include <system_error>

namespace mervo {
namespace {

// MakeSkinControls builds these buttons once, and PlaceSkinControls places them again on every
// layout.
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

// Handed to RecordingSetup, which makes and lays out the device, line, channel, volume and link
// controls from these ids and keys.
constexpr RecordingSetup::Controls kSetup = {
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

}  // namespace

CToolRecord::CToolRecord(QWidget* parent, const PageContext& context, PlaylistPage* accompaniment)
    : CSkinnedWindow(parent, kDialogId, context.skin.Image("AutoRecord")),
      skin_(context.skin),
      prompts_(context.prompts),
      accompaniment_(accompaniment) {
  MakeControls();
  // The setup must exist before the engine, because the device passed to Init comes from its
  // ChooseDevice.
  setup_ = new RecordingSetup(this, context, kSetup, "录音时同步播放伴奏");
  engine_ = std::make_unique<CAutoRecord>(context.devices.Waves(), context.devices.Mixers(),
                                          prompts_, static_cast<RecordOwner*>(this),
                                          context.settings.mp3EncoderLibrary);
  const int device = setup_->ChooseDevice();
  // Init draws into view_, so MakeControls must have run first; a failure only shows a message and
  // the constructor goes on.
  if (!engine_->Init(device, kBufferBytes, view_))
    prompts_.ShowMessage("加载声卡出错，请检查声音设备安装状态，谢谢!");
  setup_->BindSpeakerControls();
  // Play stays disabled until a recording is stopped in OnStop, since before that there is no take
  // to play.
  Enable(kPauseId, false);
  Enable(kPlayId, false);
  // The third entry is the engine's split mode: the left and right channels into two files.
  setup_->FillChannels(true);
  LayOut();
}

// The engine goes first, while the view and setup controls, which are children of this window,
// still exist.
CToolRecord::~CToolRecord() { engine_.reset(); }

void CToolRecord::MakeControls() {
  MakeSkinControls(this, skin_, kButtons);
  view_ = CWaveView::Place(CAutoRecord::kViewLabels, this,
                           ToQRect(skin_.Rect("srAutoRecordWaveView")));
  SetControlId(view_, kWaveViewId);

  const std::pair<int, void (CToolRecord::*)()> commands[] = {
      {kRecordId, &CToolRecord::OnRecord},
      {kPlayId, &CToolRecord::OnPlay},
      {kStopId, &CToolRecord::OnStop},
      {kSaveId, &CToolRecord::OnSave},
  };
  // Only these four buttons get handlers; each id must name a button control for the connection to
  // be made.
  for (const auto& [id, handler] : commands)
    connect(qobject_cast<QAbstractButton*>(FindControl(this, id)), &QAbstractButton::clicked, this,
            handler);
  // Pause has no work on this page: the engine records and plays whole takes.
}

void CToolRecord::LayOut() {
  PlaceSkinControls(this, skin_, kButtons);
  setup_->LayOut();
}

void CToolRecord::paintEvent(QPaintEvent* event) {
  CSkinnedWindow::paintEvent(event);
  // Layout runs on every paint, so the controls follow the skin's rectangles whenever the window
  // redraws.
  LayOut();
}

void CToolRecord::keyPressEvent(QKeyEvent* event) {
  // Enter and Escape do not close the page.
  const int key = event->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) return;
  CSkinnedWindow::keyPressEvent(event);
}

void CToolRecord::Enable(int id, bool on) { FindControl(this, id)->setEnabled(on); }

bool CToolRecord::IsWorking() const {
  const CAutoRecord::State state = engine_->GetState();
  // The ready state counts as idle, so StopWork on an idle page only re-enables Record.
  return state == CAutoRecord::State::kRecording || state == CAutoRecord::State::kPlaying;
}

void CToolRecord::OnRecord() {
  // A second Record while the engine core is already recording does nothing.
  if (engine_->Core().IsRecording()) return;
  const int mode = setup_->ChannelMode();
  // In split mode OpenOutputs opens one file per ticked side, so with neither side ticked the take
  // would have no file.
  if (mode == kSplit && !setup_->LeftTicked() && !setup_->RightTicked()) {
    prompts_.ShowMessage("独立声道录音未选择，请先选择！");
    return;
  }
  // The accompaniment starts before recording begins; with no playlist page the link box has no
  // effect here.
  if (setup_->Linked() && accompaniment_) accompaniment_->OnPlay();
  engine_->BeginRecord(mode, kSampleRate, kBitsPerSample);
  // OpenOutputs returns at once unless BeginRecord left the engine recording, so a failed start
  // opens no files.
  OpenOutputs("mp3");
  OpenOutputs("wav");
  Enable(kRecordId, false);
  Enable(kPlayId, false);
  Enable(kPauseId, false);
}

void CToolRecord::OpenOutputs(const char* extension) {
  // In split mode output 0 is the left file and 1 the right one; with only Right ticked, just
  // output 1 opens as "audio\record_right.<ext>". If the left file fails to open, the right one is
  // not tried.
  if (engine_->GetState() != CAutoRecord::State::kRecording) return;
  const std::string ext(extension);
  if (setup_->ChannelMode() != kSplit) {
    engine_->OpenOutput(0, ProgramPath("audio\\record." + ext));
    return;
  }
  if (setup_->LeftTicked() && !engine_->OpenOutput(0, ProgramPath("audio\\record_Left." + ext))) return;
  if (setup_->RightTicked()) engine_->OpenOutput(1, ProgramPath("audio\\record_right." + ext));
}

void CToolRecord::OnStop() {
  // Play and Pause come back only after a recording stops, and only then is the linked
  // accompaniment stopped; stopping a playback re-enables just Record.
  if (engine_->GetState() == CAutoRecord::State::kRecording) {
    Enable(kPauseId, true);
    Enable(kPlayId, true);
    if (setup_->Linked() && accompaniment_) accompaniment_->OnStop();
  }
  // StopCurrent is called only while the engine records or plays; Record is enabled in every case.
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
  // With both sides ticked, the left file is the one played.
  if (setup_->ChannelMode() == kSplit) {
    if (setup_->LeftTicked()) {
      path = ProgramPath("audio\\record_left.wav");
    } else if (setup_->RightTicked()) {
      path = ProgramPath("audio\\record_right.wav");
    } else {
      prompts_.ShowMessage("独立录音未选择");
      return;
    }
  }
  // Record is disabled only when playback really started; RecordNotify or OnStop enable it again.
  if (engine_->BeginPlay(path)) Enable(kRecordId, false);
}

void CToolRecord::RecordNotify(WaveNotice notice) {
  // When a playback has played out, the page may record again without a Stop first.
  if (notice == WaveNotice::kOutputClose && engine_->GetState() == CAutoRecord::State::kReady)
    Enable(kRecordId, true);
}

// Only the MP3 at "audio\Record.mp3" is offered for saving.
void CToolRecord::OnSave() {
  const std::string source = ProgramPath("audio\\Record.mp3");
  if (!PathExists(source)) {
    prompts_.ShowMessage("没有录音文件，请先录音");
    return;
  }
  const std::optional<std::string> chosen = ChooseSaveTarget(prompts_, kSaveFilter, "record.mp3");
  if (!chosen) return;
  std::error_code error;
  // With default options copy_file reports an error when the target already exists, and the
  // message then shows that error's text.
  if (!std::filesystem::copy_file(source, *chosen, error))
    prompts_.ShowMessage("保存失败：" + error.message(), PromptIcon::kError);
}

}  // namespace mervo
