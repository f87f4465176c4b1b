#pragma once

#include "audio/engine/RecordOwner.h"
#include "audio/engine/WaveDisplay.h"
#include "audio/engine/WaveEngineCore.h"
#include "audio/engine/WavTakeFile.h"
#include "audio/mp3/ConvertToMp3.h"
#include "effects/CPraEffects.h"

#include <cstdint>
#include <string>

namespace mervo {

// The engine of the professional recording page: records a take into one WAV file through the
// effect chain, lets it be paused, continued and overwritten from any position (punch-in),
// plays it back with pause and seeking, and shows every block in its view ("L" / "R").
//
// Built on the shared capture core (WaveEngineCore): same thread and event-loop rules. Positions
// given to and reported by the engine are in position units (PositionUnit() bytes: one second
// of mono sound, two of stereo).
class CPraRecord final : private WaveEngineHooks {
 public:
  static constexpr WaveViewLabels kViewLabels{"L", "R", 4};

  enum class State : int {
    kCreated = 0,
    kReady = 1,
    kPlaying = 2,
    kRecording = 3,
    kStopped = 4,
    kRecordPaused = 5,
    kPlayPaused = 6,
  };

  // `owner` may be null (then nobody hears of progress or notices). `encoderLibrary` is the MP3
  // encoder library Save loads (the setting Mp3EncoderLibrary).
  CPraRecord(WaveSystem& waves, MixerSystem& mixers, Prompts& prompts, PraRecordOwner* owner,
             std::string encoderLibrary);
  // Closes the take (finalising the file) and both devices.
  ~CPraRecord();
  CPraRecord(const CPraRecord&) = delete;
  CPraRecord& operator=(const CPraRecord&) = delete;

  // Device index (-1 = default), buffer size (the page gives 4096) and the page's waveform view
  // (null: the blocks are drawn nowhere).
  bool Init(int device, size_t bufferBytes, WaveDisplay* display);
  // Closes the take and both devices, then takes `device` (see WaveEngineCore::SetDevice).
  void SetDevice(int device);

  // Channel mode 0 mono or 1 stereo; the first recording of the engine fixes the format.
  bool BeginRecord(int channelMode, uint32_t sampleRate, uint16_t bitsPerSample);
  // A path ending in ".wav" is opened (created) for writing unless a take is open already, which
  // is continued; any other name records without a file.
  bool OpenRecordFile(const std::string& path);
  bool PauseRecord();
  bool ResumeRecord();
  // Records again into the take still open, at the write position.
  bool AppendRecord();
  void StopCurrent() override;
  void CloseTake();
  // Converts the take "audio\prarecord.wav" into an MP3 file at `destination` in the engine's
  // current format, loading the encoder library for this conversion only.
  bool ConvertToMp3(const std::string& destination);
  // What ConvertToMp3 converts, for a caller that runs the conversion on a thread of its own
  // (the take must be closed and stay untouched until the conversion ends).
  Mp3Conversion TakeConversion() const;
  void CloseInput() override;
  void CloseOutput() override;

  void SetWritePosition(int32_t units);
  void SkipToStart();
  void SkipToEnd();

  // Opens an existing WAV file as a take to play (read only; it cannot be recorded into), as if
  // it had just been recorded and stopped. Only in the ready state without a take open.
  bool OpenTakeForPlaying(const std::string& path);
  bool BeginPlay();
  bool PausePlay();
  bool ResumePlay();
  void SetPlayPosition(uint32_t units);

  State GetState() const { return state_; }
  // The device side: device, format, direction flags, buffers out.
  const WaveEngineCore& Core() const { return core_; }
  CPraEffects& Effects() { return effects_; }
  const std::string& FileName() const { return fileName_; }
  bool HasOpenFile() const { return file_.IsOpen(); }
  bool IsRecordPaused() const { return recordPaused_; }
  bool IsPlayPaused() const { return playPaused_; }
  // Bytes per position unit: channels × bytes per second.
  uint32_t PositionUnit() const;
  uint32_t EndOfData() const { return endOfData_; }
  uint32_t WritePosition() const { return writePosition_; }
  uint32_t PlayPosition() const { return playPosition_; }

 private:
  bool CaptureRunning() const override { return state_ == State::kRecording; }
  bool CapturePaused() const override { return recordPaused_; }
  bool TakeCapturedBlock(uint8_t* block, size_t bytes, size_t bytesPerChannel) override;
  void HalvesToDraw(bool* upper, bool* lower) const override;
  bool PlaybackRunning() const override { return state_ == State::kPlaying; }
  size_t ReadPlayback(uint8_t* into, size_t bytes) override;
  void PlaybackRefilled(size_t bytes) override;
  void PlaybackReachedEnd() override;

  // Builds the buffers, opens, fills and starts the capture device; on failure nothing stays
  // open and the state is unchanged.
  bool StartCaptureRun();
  bool OpenForReading();
  void Finalize();
  uint32_t DataSize() const { return endOfData_ > dataStart_ ? endOfData_ - dataStart_ : 0; }
  // The slider range: whole units of the data, plus one.
  uint32_t Range() const { return DataSize() / PositionUnit() + 1; }
  void Progress(uint32_t position);
  // A device of an earlier run that is still waiting for its close timer is closed now, so a
  // new run never opens a second one.
  void FinishClosing();

  PraRecordOwner* owner_;
  Prompts& prompts_;
  std::string encoderLibrary_;
  WaveEngineCore core_;
  CPraEffects effects_;
  State state_ = State::kCreated;
  bool closeFile_ = false;
  std::string fileName_;
  WavTakeFile file_;
  uint32_t dataStart_ = WavTakeFile::kDataStart;
  uint32_t playPosition_ = 0;
  bool playPaused_ = false;
  bool formatFixed_ = false;
  uint32_t endOfData_ = 0;
  uint32_t writePosition_ = 0;  // 0: the data start, at the next write
  bool recordPaused_ = false;
};

}  // namespace mervo
