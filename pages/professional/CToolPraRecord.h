#pragma once

#include "audio/engine/RecordOwner.h"
#include "pages/RecordingSetup.h"
#include "pages/WorkingPage.h"
#include "pages/professional/PraEffectSettings.h"
#include "skin/CSkinnedWindow.h"
#include "ui/CToolWaiting.h"

#include <QPointer>
#include <QTimer>

#include <array>
#include <memory>
#include <string>

class QCheckBox;
class QLabel;

namespace mervo {

class CPraEffectPanel;
class CPraRecord;
class CProSliderCtrl;
class CWaveView;
class PlaylistPage;
class Prompts;
class SkinTable;
class TakeSaver;
struct PageContext;

// The professional recording page: takes recorded through the effect chain into
// "audio\PraRecord.wav", paused, continued and overwritten from any point of the position
// slider, played back, and saved as MP3. The four effect boxes switch the stages on; the four
// panel buttons show the panel that sets them. Its work is a take being recorded.
class CToolPraRecord final : public CSkinnedWindow,
                             public WorkingPage,
                             public PraEffectSettings,
                             private PraRecordOwner {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 198;
  enum ControlId {
    kEchoPanelId = 1133,
    kPhaseShiftPanelId = 1134,
    kAmplifyPanelId = 1121,
    kEqualizerPanelId = 1122,
    kEchoOnId = 1135,
    kPhaseShiftOnId = 1123,
    kAmplifyOnId = 1136,
    kEqualizerOnId = 1124,
    kWaveViewId = 1138,
    kDeviceId = 1141,
    kLineId = 1142,
    kChannelsId = 1143,
    kLeftId = 1144,
    kRightId = 1146,
    kMicHeardId = 1151,
    kMicVolumeId = 1152,
    kPlayVolumeId = 1153,
    kRecordVolumeId = 1154,
    kLinkId = 1156,
    kPositionId = 1137,
    kSkipStartId = 1127,
    kPlayId = 1128,
    kRecordId = 1129,
    kPauseId = 1130,
    kStopId = 1131,
    kSkipEndId = 1132,
    kSaveId = 1038,
    kSecondsId = 1188,
  };
  enum Panel { kEchoPanel = 0, kPhaseShiftPanel = 1, kAmplifyPanel = 2, kEqualizerPanel = 3 };
  static constexpr int kRefreshTimerId = 203;
  static constexpr std::chrono::milliseconds kRefreshDelay{1000};
  static constexpr size_t kBufferBytes = 4096;
  static constexpr uint32_t kSampleRate = 44100;
  static constexpr uint16_t kBitsPerSample = 16;
  static constexpr char kSavingText[] = "正在保存，请等待......";

  // `videoPage` is the container's video playlist page; null when there is none.
  CToolPraRecord(QWidget* parent, const PageContext& context, PlaylistPage* videoPage);
  ~CToolPraRecord() override;

  void OnRecord();
  void OnPlay();
  void OnPause();
  void OnStop();
  void OnSkipStart();
  void OnSkipEnd();
  void OnSave();
  void OnPositionReleased();
  void ShowPanel(int panel);

  bool IsWorking() const override;
  void StopWork() override { OnStop(); }

  // The effect panels' setters: an unchanged value is ignored.
  void SetGain(int32_t gainDb) override;
  void SetDelay(int32_t delayMs) override;
  void SetDecay(float decay) override;
  void SetDry(float dry) override;
  void SetWet(float wet) override;
  void SetFeedback(float feedback) override;
  void SetSweepRate(float sweepRate) override;
  void SetDepth(float octaves) override;
  void SetBaseFrequency(float hz) override;
  void SetBandGain(int band, int32_t gainDb) override;

  CPraRecord& Engine() { return *engine_; }
  CPraEffectPanel& EffectPanel(int panel) const { return *panels_[panel]; }
  int ShownPanel() const { return shownPanel_; }
  bool Saving() const;
  // The please-wait window while a save runs, else null.
  const CToolWaiting* Waiting() const { return waiting_.data(); }
  const TakeSaver& Saver() const { return *saver_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // The page's copies of the effect settings, which the setters compare against.
  struct EffectValues {
    int32_t gain = 3;
    int32_t delay = 100;
    float decay = 0.4f;
    float dry = 1.0f;
    float wet = 1.0f;
    float feedback = 0.5f;
    float sweepRate = 1.0f;
    float depth = 4.0f;
    float baseFrequency = 100.0f;
    std::array<int32_t, 8> bands{};
  };

  void Progress(uint32_t position, uint32_t range) override;
  void EnableButtons(const PraTransportButtons& buttons) override;
  void RecordNotify(WaveNotice notice) override;

  void MakeControls();
  void LayOut();
  // After a transport command: the buttons it earned, or when it failed, whatever the
  // engine's state allows unless a device is about to close (timer 203 then brings them).
  void Settle(bool succeeded, const PraTransportButtons& onSuccess);
  PraTransportButtons ButtonsForState() const;
  void OnRefreshTimer();
  void StartConversion(const std::string& destination);
  void OnSaveFinished();

  const SkinTable& skin_;
  Prompts& prompts_;
  PlaylistPage* videoPage_;
  RecordingSetup* setup_ = nullptr;
  CWaveView* view_ = nullptr;
  CProSliderCtrl* position_ = nullptr;
  QLabel* seconds_ = nullptr;
  std::array<CPraEffectPanel*, 4> panels_{};
  int shownPanel_ = kEqualizerPanel;
  EffectValues effects_;
  QTimer refreshTimer_;
  // Held by the main window, so it may be gone before the page.
  QPointer<CToolWaiting> waiting_;
  bool saving_ = false;
  TakeSaver* saver_ = nullptr;
  // Made last: its destructor closes a take still open, before the view goes.
  std::unique_ptr<CPraRecord> engine_;
};

}  // namespace mervo
