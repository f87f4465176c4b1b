/*
 * Builds the professional recording page from skin tables and drives a CPraRecord engine through
 * record, play, pause, stop, seek and save commands. Each transport handler first turns every
 * button off, calls the engine, and passes the outcome to Settle. Settle either enables the
 * buttons the command earned or, while a device is still closing, leaves them off; a later capture
 * or output close notice starts the one-shot refresh timer, which restores them from the engine's
 * state. As the engine's owner, the page receives position through Progress and button sets
 * through EnableButtons. Saving closes the take, waits until the engine has no open file, and
 * hands the conversion to TakeSaver behind an application-modal waiting window.
 */
#include "pages/professional/CToolPraRecord.h"

#include "audio/engine/CPraRecord.h"
#include "core/ClientSettings.h"
#include "core/Paths.h"
#include "core/Prompts.h"
#include "pages/PageContext.h"
#include "pages/PlaylistPage.h"
#include "pages/SaveTarget.h"
#include "pages/professional/CToolPraAmplify.h"
#include "pages/professional/CToolPraEQualizer.h"
#include "pages/professional/CToolPraEcho.h"
#include "pages/professional/CToolPraPhaseShift.h"
#include "pages/professional/TakeSaver.h"
#include "platform/DeviceSystems.h"
#include "skin/CProSliderCtrl.h"
#include "skin/SkinControls.h"
#include "skin/SkinTable.h"
#include "ui/CToolWaiting.h"
#include "ui/ControlId.h"
#include "views/CWaveView.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>

#include <string_view>

namespace mervo {
namespace {

using State = CPraRecord::State;

// MakeControls creates these transport and panel buttons and LayOut places them, both from this
// one table. Every id that the commands and panelButtons tables in MakeControls connect must
// appear here, or FindControl finds nothing to connect.
constexpr SkinControlSpec kButtons[] = {
    {CToolPraRecord::kEchoPanelId, SkinControlKind::kButton, "回响", "EchoBtn", "srPraRecEchoBtn"},
    {CToolPraRecord::kPhaseShiftPanelId, SkinControlKind::kButton, "环绕", "PhaseShiftBtn",
     "srPraRecPhaseShiftBtn"},
    {CToolPraRecord::kAmplifyPanelId, SkinControlKind::kButton, "放大", "AmplifyBtn",
     "srPraRecAmplifyBtn"},
    {CToolPraRecord::kEqualizerPanelId, SkinControlKind::kButton, "均衡", "EQualizerBtn",
     "srPraRecEQualizerBtn"},
    {CToolPraRecord::kSkipStartId, SkinControlKind::kButton, "开头", "SkipStartBtn",
     "srPraRecSkipStartBtn"},
    {CToolPraRecord::kPlayId, SkinControlKind::kButton, "播放", "PraPlayBtn", "srPraRecPlayBtn"},
    {CToolPraRecord::kRecordId, SkinControlKind::kButton, "录音", "PraRecordBtn",
     "srPraRecRecordBtn"},
    {CToolPraRecord::kPauseId, SkinControlKind::kButton, "暂停", "PraPauseBtn", "srPraRecPauseBtn"},
    {CToolPraRecord::kStopId, SkinControlKind::kButton, "停止", "PraStopBtn", "srPraRecStopBtn"},
    {CToolPraRecord::kSkipEndId, SkinControlKind::kButton, "结尾", "SkipEndBtn",
     "srPraRecSkipEndBtn"},
    {CToolPraRecord::kSaveId, SkinControlKind::kButton, "保存", "PraSaveBtn", "srPraRecPraSaveBtn"},
};

// Control ids and skin keys passed to RecordingSetup in the constructor for the device, line,
// channel, speaker, volume and link controls.
constexpr RecordingSetup::Controls kSetup = {
    {CToolPraRecord::kDeviceId, "srPraRecDevCmd"},
    {CToolPraRecord::kLineId, "srPraRecLineCmd"},
    {CToolPraRecord::kChannelsId, "srPraRecTrackCmd"},
    {CToolPraRecord::kLeftId, "srPraRecLeftCK"},
    {CToolPraRecord::kRightId, "srPraRecRightCK"},
    {CToolPraRecord::kMicHeardId, "srPraRecMicCK"},
    {CToolPraRecord::kMicVolumeId, "srPraRecMicSld"},
    {CToolPraRecord::kPlayVolumeId, "srPraRecPlaySld"},
    {CToolPraRecord::kRecordVolumeId, "srPraRecRecordSld"},
    {CToolPraRecord::kLinkId, "srPraRecLianDongCK"},
};

// The effect boxes: number, caption, rectangle key and the stage each switches.
struct EffectBox {
  // Given to the check box through SetControlId, so that LayOut can find the box again by this id.
  int id;
  const char* caption;
  // Skin rectangle key that LayOut reads to place the box.
  const char* rectKey;
  // CPraEffects member that is called with the box's new ticked state on each click.
  void (CPraEffects::*turn)(bool);
};
constexpr EffectBox kEffectBoxes[] = {
    {CToolPraRecord::kEchoOnId, "回响", "srPraRecEchoCK", &CPraEffects::SetEchoOn},
    {CToolPraRecord::kPhaseShiftOnId, "立体环绕", "srPraRecPhaseShiftCK",
     &CPraEffects::SetPhaseShiftOn},
    {CToolPraRecord::kAmplifyOnId, "放大", "srPraRecAmplifyCK", &CPraEffects::SetAmplifyOn},
    {CToolPraRecord::kEqualizerOnId, "混音", "srPraRecEQualizerCK", &CPraEffects::SetEqualizerOn},
};

// Passed to ChooseSaveTarget as the save dialog's filter.
constexpr std::string_view kSaveFilter = "音乐(*.MP3)|*.MP3|";

// Every button off: used while a command runs and while a save is under way.
constexpr PraTransportButtons kNone{};
// The set that both a running record and a running playback earn: only pause and stop.
constexpr PraTransportButtons kPauseStop{.pause = true, .stop = true};

}  // namespace

CToolPraRecord::CToolPraRecord(QWidget* parent, const PageContext& context,
                               PlaylistPage* videoPage)
    : CSkinnedWindow(parent, kDialogId, context.skin.Image("PraRecord")),
      skin_(context.skin),
      prompts_(context.prompts),
      videoPage_(videoPage) {
  // view_ is made here and must exist before the engine's Init receives it below.
  MakeControls();
  setup_ = new RecordingSetup(this, context, kSetup, "录音时同步播放视频");
  saver_ = new TakeSaver(prompts_, this);
  // Each percentage the saver reports rewrites the waiting window's text. waiting_ is a QPointer,
  // so nothing happens if the window's owner has already destroyed it.
  connect(saver_, &TakeSaver::Progress, this, [this](int percent) {
    if (waiting_) waiting_->SetText(QString("%1\n%2%").arg(kSavingText).arg(percent));
  });
  connect(saver_, &TakeSaver::Finished, this, &CToolPraRecord::OnSaveFinished);
  // Single-shot: each device-close notice restarts the same delay, so two closes in quick
  // succession give one refresh kRefreshDelay after the last.
  refreshTimer_.setSingleShot(true);
  refreshTimer_.setInterval(kRefreshDelay);
  connect(&refreshTimer_, &QTimer::timeout, this, &CToolPraRecord::OnRefreshTimer);

  // The page passes itself as PraRecordOwner, and the engine calls back through that base into
  // Progress, EnableButtons and RecordNotify.
  engine_ = std::make_unique<CPraRecord>(context.devices.Waves(), context.devices.Mixers(),
                                         prompts_, static_cast<PraRecordOwner*>(this),
                                         context.settings.mp3EncoderLibrary);
  // Only Record is offered before any take exists.
  EnableButtons({.record = true});
  const int device = setup_->ChooseDevice();
  // A failed Init only shows a message; the page stays open with Record still enabled.
  if (!engine_->Init(device, kBufferBytes, view_))
    prompts_.ShowMessage("加载声卡出错，请检查声音设备安装状态，谢谢!");
  setup_->BindSpeakerControls();
  // The engine records one file: no split entry here.
  setup_->FillChannels(false);
  // shownPanel_ already starts at the equalizer but that panel is hidden, so ShowPanel hides it
  // and shows it again, and it takes focus.
  ShowPanel(kEqualizerPanel);
  LayOut();
}

CToolPraRecord::~CToolPraRecord() {
  // A save still running is abandoned before the take it reads goes.
  delete saver_;
  saver_ = nullptr;
  delete waiting_;
  // Reset explicitly after the saver's thread has been joined, while every child widget, the view
  // among them, still exists.
  engine_.reset();
}

void CToolPraRecord::MakeControls() {
  MakeSkinControls(this, skin_, kButtons);
  // The wave view is placed at its skin rectangle; the constructor later hands it to the engine's
  // Init.
  view_ = CWaveView::Place(CPraRecord::kViewLabels, this,
                           ToQRect(skin_.Rect("srPraRecWaveAudioST")));
  SetControlId(view_, kWaveViewId);
  position_ = new CProSliderCtrl(skin_.Colours(), kPositionId, this);
  // Empty range until the first Progress call supplies the take's length.
  position_->setRange(0, 0);
  // Seeking happens only on release, not while dragging; OnPositionReleased uses the state to
  // decide whether the value moves playback or the write point.
  connect(position_, &QSlider::sliderReleased, this, &CToolPraRecord::OnPositionReleased);
  // seconds_ stays hidden, but Progress still updates it.
  seconds_ = new QLabel("0", this);
  SetControlId(seconds_, kSecondsId);
  seconds_->hide();

  for (const EffectBox& e : kEffectBoxes) {
    auto* box = new QCheckBox(QString::fromUtf8(e.caption), this);
    SetControlId(box, e.id);
    QPalette colours = box->palette();
    colours.setColor(QPalette::WindowText, Qt::white);
    box->setPalette(colours);
    // The member pointer is copied out so that the lambda captures a value rather than the loop
    // reference e, which does not outlive the loop.
    const auto turn = e.turn;
    // A click switches the stage on the engine's effect chain at once; the page keeps no copy of
    // the ticked state.
    connect(box, &QCheckBox::clicked, this,
            [this, turn](bool ticked) { (engine_->Effects().*turn)(ticked); });
  }

  // Indexed by the Panel enum, so the order must stay echo, phase shift, amplify, equalizer;
  // ShowPanel and panelButtons index by those values.
  panels_ = {new CToolPraEcho(this, skin_), new CToolPraPhaseShift(this, skin_),
             new CToolPraAmplify(this, skin_), new CToolPraEQualizer(this, skin_)};
  for (CPraEffectPanel* panel : panels_) {
    // Each panel reports its values through this page's PraEffectSettings setters.
    panel->SetSettings(this);
    // All four panels share one rectangle; ShowPanel keeps only one of them visible.
    panel->setGeometry(ToQRect(skin_.Rect("srEffectView")));
    panel->hide();
  }

  // Pairs each button id with its handler. Each id must have an entry in kButtons for FindControl
  // to find its button.
  const std::pair<int, void (CToolPraRecord::*)()> commands[] = {
      {kSkipStartId, &CToolPraRecord::OnSkipStart}, {kPlayId, &CToolPraRecord::OnPlay},
      {kRecordId, &CToolPraRecord::OnRecord},       {kPauseId, &CToolPraRecord::OnPause},
      {kStopId, &CToolPraRecord::OnStop},           {kSkipEndId, &CToolPraRecord::OnSkipEnd},
      {kSaveId, &CToolPraRecord::OnSave},
  };
  for (const auto& [id, handler] : commands)
    connect(qobject_cast<QAbstractButton*>(FindControl(this, id)), &QAbstractButton::clicked, this,
            handler);
  // Pairs each panel button with the index of the panel it shows.
  const std::pair<int, int> panelButtons[] = {{kEchoPanelId, kEchoPanel},
                                              {kPhaseShiftPanelId, kPhaseShiftPanel},
                                              {kAmplifyPanelId, kAmplifyPanel},
                                              {kEqualizerPanelId, kEqualizerPanel}};
  for (const auto& [id, panel] : panelButtons)
    connect(qobject_cast<QAbstractButton*>(FindControl(this, id)), &QAbstractButton::clicked, this,
            [this, panel] { ShowPanel(panel); });
}

// Runs from the constructor and again on every paint, so the skin rectangles are reapplied each
// time.
void CToolPraRecord::LayOut() {
  PlaceSkinControls(this, skin_, kButtons);
  setup_->LayOut();
  position_->setGeometry(ToQRect(skin_.Rect("srPraRecWaveEdit")));
  for (const EffectBox& e : kEffectBoxes)
    FindControl(this, e.id)->setGeometry(ToQRect(skin_.Rect(e.rectKey)));
}

void CToolPraRecord::paintEvent(QPaintEvent* event) {
  CSkinnedWindow::paintEvent(event);
  LayOut();
}

void CToolPraRecord::keyPressEvent(QKeyEvent* event) {
  // Enter and Escape do not close the page.
  const int key = event->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) return;
  CSkinnedWindow::keyPressEvent(event);
}

void CToolPraRecord::closeEvent(QCloseEvent* event) {
  // A take being recorded is stopped and its device given time to close and finish the file.
  engine_->StopCurrent();
  // Waits at most 2000 ms for both the capture and the output device to go. Events are processed
  // in 50 ms slices so that close notices are delivered; once time is up, the close goes ahead
  // anyway.
  QElapsedTimer waited;
  waited.start();
  while ((engine_->Core().HasCaptureDevice() || engine_->Core().HasOutputDevice()) &&
         waited.elapsed() < 2000)
    QEventLoop().processEvents(QEventLoop::AllEvents, 50);
  CSkinnedWindow::closeEvent(event);
}

void CToolPraRecord::ShowPanel(int panel) {
  // Indexes outside 0–3 are ignored, so panels_ is never read out of range.
  if (panel < kEchoPanel || panel > kEqualizerPanel) return;
  // Nothing is hidden or shown when the requested panel is already the visible one.
  if (panel != shownPanel_ || !panels_[panel]->isVisible()) {
    panels_[shownPanel_]->hide();
    shownPanel_ = panel;
    panels_[panel]->show();
  }
  // Only the equalizer panel takes keyboard focus, and it does so on every request, even when it
  // is already shown.
  if (panel == kEqualizerPanel) panels_[panel]->setFocus(Qt::OtherFocusReason);
}

bool CToolPraRecord::IsWorking() const {
  const State state = engine_->GetState();
  // Playback does not count as work; only a take being recorded, or paused mid-record, does.
  return state == State::kRecording || state == State::kRecordPaused;
}

// --- Transport ----------------------------------------------------------------------------

void CToolPraRecord::EnableButtons(const PraTransportButtons& b) {
  // Every one of the seven buttons is set from its flag, so an unset flag switches that button
  // off.
  const std::pair<int, bool> buttons[] = {{kSkipStartId, b.skipStart}, {kPlayId, b.play},
                                          {kRecordId, b.record},       {kPauseId, b.pause},
                                          {kStopId, b.stop},           {kSkipEndId, b.skipEnd},
                                          {kSaveId, b.save}};
  for (const auto& [id, on] : buttons) FindControl(this, id)->setEnabled(on);
}

PraTransportButtons CToolPraRecord::ButtonsForState() const {
  switch (engine_->GetState()) {
    case State::kCreated:
    case State::kReady:
      return {.record = true};
    case State::kRecording:
    case State::kPlaying:
      return kPauseStop;
    case State::kRecordPaused:
      // A paused recording continues with Record; Play and the skip buttons stay off until the
      // take is stopped.
      return {.record = true, .stop = true};
    case State::kPlayPaused:
      return {.play = true, .stop = true};
    case State::kStopped:
      // Only a stopped take allows skipping to either end, playback, recording and saving.
      return {.skipStart = true, .play = true, .record = true, .skipEnd = true, .save = true};
  }
  // Reached only for a state value that no case above names.
  return {.record = true};
}

void CToolPraRecord::Settle(bool succeeded, const PraTransportButtons& onSuccess) {
  if (succeeded) {
    EnableButtons(onSuccess);
    return;
  }
  // A device closing after a stop sends its notice and timer 203 gives the buttons back; with
  // none closing nothing would, so they follow the engine's state now.
  const State state = engine_->GetState();
  // Example: Stop during a recording leaves kStopped with the capture device still open, so
  // closing is true and the buttons wait for the refresh timer. A Play from kReady fails with no
  // device open, so Record comes back at once.
  const bool closing = (state == State::kStopped || state == State::kReady) &&
                       (engine_->Core().HasCaptureDevice() || engine_->Core().HasOutputDevice());
  if (!closing) EnableButtons(ButtonsForState());
}

void CToolPraRecord::OnRecord() {
  const State state = engine_->GetState();
  // Record is refused while playback is running or paused.
  if (state == State::kPlaying || state == State::kPlayPaused) return;
  // Every button is off while the engine works, so a second click cannot start a second command.
  EnableButtons(kNone);
  bool started = false;
  // A core that still reports recording resumes. A stopped take whose file is still open is
  // appended to. Anything else begins a new 44100 Hz, 16-bit take in the setup's channel mode and
  // opens audio\PraRecord.wav.
  if (engine_->Core().IsRecording()) {
    started = engine_->ResumeRecord();
  } else if (state == State::kStopped && engine_->HasOpenFile()) {
    started = engine_->AppendRecord();
  } else {
    // The && means OpenRecordFile is tried only after BeginRecord has succeeded.
    started = engine_->BeginRecord(setup_->ChannelMode(), kSampleRate, kBitsPerSample) &&
              engine_->OpenRecordFile(ProgramPath("audio\\PraRecord.wav"));
  }
  Settle(started, kPauseStop);
  // Linked video playback starts only when the engine has actually reached kRecording, so a failed
  // start leaves the video alone.
  if (engine_->GetState() == State::kRecording && setup_->Linked() && videoPage_)
    videoPage_->OnPlay();
}

void CToolPraRecord::OnPlay() {
  const State state = engine_->GetState();
  // Play is refused during any recording, whether running or paused.
  if (engine_->Core().IsRecording() || state == State::kRecording ||
      state == State::kRecordPaused)
    return;
  EnableButtons(kNone);
  bool started = false;
  // From kStopped, playback starts over; from kPlayPaused, it resumes. Any other state leaves
  // started false, and Settle then restores the buttons from the state.
  if (state == State::kStopped)
    started = engine_->BeginPlay();
  else if (state == State::kPlayPaused)
    started = engine_->ResumePlay();
  Settle(started, kPauseStop);
}

void CToolPraRecord::OnPause() {
  EnableButtons(kNone);
  const State state = engine_->GetState();
  if (state == State::kPlaying) {
    // Pausing playback counts as a success only if the engine also reports play paused afterwards.
    Settle(engine_->PausePlay() && engine_->IsPlayPaused(), {.play = true, .stop = true});
  } else if (state == State::kRecording) {
    Settle(engine_->PauseRecord(), {.record = true, .stop = true});
  } else {
    // In any other state Pause changes nothing; Settle(false) re-enables whatever the state
    // allows.
    Settle(false, kNone);
  }
}

void CToolPraRecord::OnStop() {
  EnableButtons(kNone);
  // Read before StopCurrent ends the recording; it decides whether the linked video must stop too.
  const bool wasRecording = engine_->Core().IsRecording();
  engine_->StopCurrent();
  if (wasRecording && setup_->Linked() && videoPage_) videoPage_->OnStop();
  // The buttons come back through timer 203 once the device has closed.
  Settle(false, kNone);
}

void CToolPraRecord::RecordNotify(WaveNotice notice) {
  // Only a device close restarts the refresh delay; every other notice is ignored.
  if (notice == WaveNotice::kCaptureClose || notice == WaveNotice::kOutputClose)
    refreshTimer_.start();
}

void CToolPraRecord::OnRefreshTimer() {
  refreshTimer_.stop();
  const State state = engine_->GetState();
  // While saving, OnSaveFinished owns the buttons, so the refresh must not re-enable them.
  if (Saving()) return;
  // A command given meanwhile has set the buttons itself.
  if (state != State::kStopped && state != State::kReady) return;
  // With no open file only Record is offered; otherwise the state decides. For example, kStopped
  // gives skip-start, play, record, skip-end and save.
  EnableButtons(engine_->HasOpenFile() ? ButtonsForState() : PraTransportButtons{.record = true});
  position_->setValue(0);
}

void CToolPraRecord::OnSkipStart() {
  engine_->SkipToStart();
  position_->setValue(0);
}

void CToolPraRecord::OnSkipEnd() {
  engine_->SkipToEnd();
  // The thumb jumps to whatever maximum the last Progress call set.
  position_->setValue(position_->maximum());
}

void CToolPraRecord::OnPositionReleased() {
  const int value = position_->value();
  switch (engine_->GetState()) {
    case State::kPlayPaused:
      // In paused playback the value becomes the play position. In a paused record or a stopped
      // take it becomes the write position, the point recording continues from.
      engine_->SetPlayPosition(static_cast<uint32_t>(value));
      break;
    case State::kRecordPaused:
    case State::kStopped:
      engine_->SetWritePosition(value);
      break;
    // While recording or playing, a released drag is ignored, and the next Progress call moves the
    // thumb back.
    default:
      break;
  }
}

void CToolPraRecord::Progress(uint32_t position, uint32_t range) {
  // The slider's range follows the take's length on every report.
  position_->setRange(0, static_cast<int>(range));
  // While the user holds the thumb it stays where it is; the mark shows where the take is.
  if (position_->isSliderDown()) {
    // SetProgressRange takes int16_t, so the range is clamped; for example, a range of 40000 gives
    // 0–32767.
    position_->SetProgressRange(0, static_cast<int16_t>(std::min<uint32_t>(range, INT16_MAX)));
    position_->SetProgress(static_cast<int32_t>(position));
  } else {
    position_->setValue(static_cast<int>(position));
  }
  seconds_->setNum(static_cast<int>(position));
}

// --- Save ---------------------------------------------------------------------------------

bool CToolPraRecord::Saving() const { return saving_; }

void CToolPraRecord::OnSave() {
  // A click while a save runs is ignored.
  if (Saving()) return;
  // Checks the file on disk, not the engine: any PraRecord.wav present counts as a take to save.
  if (!PathExists(ProgramPath("audio\\PraRecord.wav"))) {
    prompts_.ShowMessage("没有录音文件，请先录音");
    return;
  }
  const std::optional<std::string> chosen =
      ChooseSaveTarget(prompts_, kSaveFilter, "PraRecord.mp3");
  // A cancelled dialog leaves everything as it was.
  if (!chosen) return;

  saving_ = true;
  // Parented to the top-level window, which may delete it before the page does; this is why
  // waiting_ is a QPointer.
  waiting_ = new CToolWaiting(window());
  waiting_->SetText(kSavingText);
  waiting_->setWindowFlag(Qt::WindowStaysOnTopHint);
  // Nothing else in the program is used while the take is converted.
  waiting_->setWindowModality(Qt::ApplicationModal);
  waiting_->show();
  // Centred over its parent after show, once its size is known.
  if (waiting_->parentWidget())
    waiting_->move(waiting_->parentWidget()->geometry().center() - waiting_->rect().center());
  // Closing the take may give Record back; nothing is usable until the save has ended.
  engine_->CloseTake();
  EnableButtons(kNone);
  StartConversion(*chosen);
}

void CToolPraRecord::StartConversion(const std::string& destination) {
  // A device still closing finishes the take file when it has closed.
  if (engine_->HasOpenFile()) {
    // Checks again every 50 ms until the engine's file has closed; each retry carries its own copy
    // of the destination.
    QTimer::singleShot(50, this, [this, destination] { StartConversion(destination); });
    return;
  }
  // The conversion description is fetched only after the file has closed, so it reads a complete
  // take.
  saver_->Start(engine_->TakeConversion(), destination);
}

void CToolPraRecord::OnSaveFinished() {
  // Closes the waiting window; TakeSaver shows its held messages only after emitting Finished, so
  // they do not appear behind it.
  delete waiting_;
  saving_ = false;
  // The saved flag is ignored: the buttons follow the engine's state whether or not the MP3 was
  // written.
  EnableButtons(ButtonsForState());
  position_->setValue(0);
}

// --- The panels' setters ------------------------------------------------------------------

void CToolPraRecord::SetGain(int32_t gainDb) {
  // Each setter skips a value equal to the stored copy, stores a new one, and passes it to the
  // engine's effect chain.
  if (gainDb == effects_.gain) return;
  effects_.gain = gainDb;
  engine_->Effects().SetGain(gainDb);
}

void CToolPraRecord::SetDelay(int32_t delayMs) {
  if (delayMs == effects_.delay) return;
  effects_.delay = delayMs;
  engine_->Effects().SetDelay(delayMs);
}

void CToolPraRecord::SetDecay(float decay) {
  // Floats are compared exactly, so any difference, however small, is passed on.
  if (decay == effects_.decay) return;
  effects_.decay = decay;
  engine_->Effects().SetDecay(decay);
}

void CToolPraRecord::SetDry(float dry) {
  if (dry == effects_.dry) return;
  effects_.dry = dry;
  engine_->Effects().SetDry(dry);
}

void CToolPraRecord::SetWet(float wet) {
  if (wet == effects_.wet) return;
  effects_.wet = wet;
  engine_->Effects().SetWet(wet);
}

void CToolPraRecord::SetFeedback(float feedback) {
  if (feedback == effects_.feedback) return;
  effects_.feedback = feedback;
  engine_->Effects().SetFeedback(feedback);
}

void CToolPraRecord::SetSweepRate(float sweepRate) {
  if (sweepRate == effects_.sweepRate) return;
  effects_.sweepRate = sweepRate;
  engine_->Effects().SetSweepRate(sweepRate);
}

void CToolPraRecord::SetDepth(float octaves) {
  if (octaves == effects_.depth) return;
  effects_.depth = octaves;
  engine_->Effects().SetDepth(octaves);
}

void CToolPraRecord::SetBaseFrequency(float hz) {
  if (hz == effects_.baseFrequency) return;
  effects_.baseFrequency = hz;
  engine_->Effects().SetBaseFrequency(hz);
}

void CToolPraRecord::SetBandGain(int band, int32_t gainDb) {
  // Bands are numbered from 1, so band 1 is stored at bands[0] and band 8 at bands[7]; bands out
  // of range change nothing.
  if (band < 1 || band > CPraEffects::kBandCount) return;
  int32_t& stored = effects_.bands[static_cast<size_t>(band - 1)];
  if (gainDb == stored) return;
  stored = gainDb;
  engine_->Effects().SetBandGain(band, gainDb);
}

}  // namespace mervo
