#pragma once

#include "audio/engine/RecordOwner.h"
#include "audio/engine/WaveDisplay.h"
#include "audio/engine/WaveEngineCore.h"
#include "audio/engine/WavTakeFile.h"
#include "audio/mp3/Mp3EncoderLibrary.h"
#include "audio/mp3/Mp3Output.h"

#include <cstdint>
#include <string>

namespace mervo {

// The engine of the simple recording page: every take goes into fresh files, a WAV file and an
// MP3 file encoded live at the same time, on up to two output slots. In split mode a stereo
// capture is written as two mono takes, the left channel on slot 0 and the right on slot 1.
// Playback plays a WAV file from its start to its end. No effects, no pause, no positions.
//
// Built on the shared capture core (WaveEngineCore): same thread and event-loop rules. The
// encoder library is loaded by the first MP3 output of a take and unloaded when its capture
// device closes.
class CAutoRecord final : private WaveEngineHooks {
 public:
  static constexpr WaveViewLabels kViewLabels{"左", "右", 8};
  enum class State : int {
    kCreated = 0,
    kReady = 1,
    kPlaying = 2,
    kRecording = 3,
    kStopping = 4,  // a stop was asked for; the device closes by timer or when drained
  };
  static constexpr int kSlotCount = 2;

  // `owner` may be null (then nobody hears of the notices). `encoderLibrary` is the MP3 encoder
  // library to load (the setting Mp3EncoderLibrary).
  CAutoRecord(WaveSystem& waves, MixerSystem& mixers, Prompts& prompts, RecordOwner* owner,
              std::string encoderLibrary);
  // Closes both devices when open, completing the files of a take still being written.
  ~CAutoRecord();
  CAutoRecord(const CAutoRecord&) = delete;
  CAutoRecord& operator=(const CAutoRecord&) = delete;

  // Device index (-1 = default), buffer size (the page gives 4096) and the page's waveform view
  // (null: the blocks are drawn nowhere).
  bool Init(int device, size_t bufferBytes, WaveDisplay* display);

  // Channel mode 0 mono, 1 stereo or 2 split (stereo capture, two mono outputs); only from
  // the ready state ("Class status error" otherwise). The format follows the arguments every
  // time, bits limited to 16.
  bool BeginRecord(int channelMode, uint32_t sampleRate, uint16_t bitsPerSample);
  // Opens slot 0 or 1: a path ending in ".mp3" (any case) as the slot's MP3 output, any other
  // as its WAV file (an existing file is replaced). Told through the prompts when it fails.
  bool OpenOutput(int slot, const std::string& path);
  void StopCurrent() override;
  void CloseInput() override;

  // Plays the WAV file at `path` from its start; only from the ready state.
  bool BeginPlay(const std::string& path);
  void CloseOutput() override;

  State GetState() const { return state_; }
  // The device side: device, format, direction flags, buffers out.
  const WaveEngineCore& Core() const { return core_; }
  bool HasWavFile(int slot) const { return slots_[slot].wav.IsOpen(); }
  bool HasMp3File(int slot) const { return slots_[slot].mp3.IsOpen(); }
  // Sound bytes written to the slot's WAV file in this take.
  uint32_t WavBytes(int slot) const { return slots_[slot].wavBytes; }
  bool IsEncoderLoaded() const { return encoder_.IsLoaded(); }

 private:
  bool CaptureRunning() const override { return state_ == State::kRecording; }
  bool TakeCapturedBlock(uint8_t* block, size_t bytes, size_t bytesPerChannel) override;
  void HalvesToDraw(bool* upper, bool* lower) const override;
  bool PlaybackRunning() const override { return state_ == State::kPlaying; }
  size_t ReadPlayback(uint8_t* into, size_t bytes) override;
  void PlaybackReachedEnd() override;
  void CaptureClosed() override;
  void OutputClosed() override;

  struct OutputSlot {
    OutputSlot(Mp3EncoderLibrary& library, Prompts& prompts) : mp3(library, prompts) {}
    WavTakeFile wav;  // also the file being played, on slot 0
    uint32_t wavBytes = 0;
    Mp3Output mp3;
  };

  // The format each slot's files hold: one channel of the capture in split mode.
  PcmFormat SlotFormat() const;
  bool OpenMp3(OutputSlot& slot, const std::string& path);
  bool OpenWav(OutputSlot& slot, const std::string& path);
  bool HasAnyFile() const;
  // Ends every MP3 output (padding its last chunk) and writes the sizes of every WAV file.
  void CompleteSlots();
  // Closes the capture device whatever the state, completing the take's files.
  void ShutCapture();
  // Opens the file for playing and takes its format; told through the prompts when it fails.
  bool OpenForPlaying(const std::string& path);

  Prompts& prompts_;
  WaveEngineCore core_;
  State state_ = State::kCreated;
  // Declared before the slots: their MP3 outputs use it until they go.
  Mp3EncoderLibrary encoder_;
  OutputSlot slots_[kSlotCount] = {OutputSlot(encoder_, prompts_), OutputSlot(encoder_, prompts_)};
  uint64_t playOffset_ = 0;
};

}  // namespace mervo
