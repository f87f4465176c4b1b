#pragma once

#include "audio/engine/WaveBufferSet.h"
#include "core/Prompts.h"
#include "platform/mixer/MixerSystem.h"
#include "platform/wave/WaveSystem.h"

#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace mervo {

class RecordOwner;
class WaveDisplay;

// What an engine supplies to its capture core. The core calls these on the engine's thread,
// from its notice handling and its close timers.
class WaveEngineHooks {
 public:
  // True while captured buffers are to be handled and queued again (the engine's recording
  // state); otherwise they drain.
  virtual bool CaptureRunning() const = 0;
  // True while capture is paused: the last drained buffer then leaves the device open.
  virtual bool CapturePaused() const { return false; }
  // What the engine does with a filled block (`bytes` bytes in `block`, already split into the
  // display buffers, `bytesPerChannel` each): effects, files, progress. False after a short
  // write: the core then stops the engine, drops the buffer and shows "Write file failed".
  virtual bool TakeCapturedBlock(uint8_t* block, size_t bytes, size_t bytesPerChannel) = 0;
  // Which halves of the view show the block.
  virtual void HalvesToDraw(bool* upper, bool* lower) const { *upper = *lower = true; }
  // True while output-done notices are to be refilled (the engine's playing state).
  virtual bool PlaybackRunning() const = 0;
  // Up to `bytes` more bytes of the sound being played; 0 at the end.
  virtual size_t ReadPlayback(uint8_t* into, size_t bytes) = 0;
  // A done buffer was refilled with `bytes` bytes and queued again (positions, progress).
  virtual void PlaybackRefilled(size_t /*bytes*/) {}
  // The sound has no more bytes. By default the engine stops, which resets the device and cuts
  // off the buffers still queued; an engine may instead leave the playing state without a
  // reset, so they play out and the last one back closes the device.
  virtual void PlaybackReachedEnd() { StopCurrent(); }
  // After the core's handling of a close notice (which clears the recording and playing flags
  // and, for capture, the outstanding count).
  virtual void CaptureClosed() {}
  virtual void OutputClosed() {}
  // The close timers' work, also run when the last drained buffer comes home: close the
  // capture device (finalising whatever the engine writes), or the output device.
  virtual void CloseInput() = 0;
  virtual void CloseOutput() = 0;
  // Stops capture or playback, whichever runs, arming the matching close timer.
  virtual void StopCurrent() = 0;

 protected:
  ~WaveEngineHooks() = default;
};

// The capture core and playback queue the recording engines (the professional CPraRecord and
// the simple CAutoRecord) each hold as a member. It owns the buffer set, the capture and output
// devices and the two one-shot close timers, dispatches the device notices to the engine's
// hooks and then to the owner page, and draws each block on the engine's display.
//
// Threads: everything runs on the thread that made the engine, which must run a Qt event loop
// (the devices' notices and the timers arrive through it), one notice at a time, so nothing
// here is locked. Ownership: the core owns its devices and buffers; a device holds a header
// only between queueing and its notice. The display and the owner belong to the page and must
// outlive the engine.
//
// Every failing device call is shown as one OK box "WAVEIN:%x:%s %s" (code in hex, the
// device's text for it, the operation), through the Prompts the engine was made with; so is a
// device that stops working during a take, which then ends as if stopped.
class WaveEngineCore final : public WaveNoticeSink {
 public:
  static constexpr std::chrono::milliseconds kCloseDelay{1000};
  static constexpr std::chrono::milliseconds kCaptureResetWait{10};
  static constexpr std::chrono::milliseconds kOutputResetWait{100};
  static constexpr size_t kDefaultBufferBytes = 1024;

  // `owner` may be null (then nobody hears of the notices).
  WaveEngineCore(WaveSystem& waves, MixerSystem& mixers, Prompts& prompts, WaveEngineHooks& hooks,
                 RecordOwner* owner);
  // Devices still open stop without notices.
  ~WaveEngineCore() override;
  WaveEngineCore(const WaveEngineCore&) = delete;
  WaveEngineCore& operator=(const WaveEngineCore&) = delete;

  // The device index (-1 = the default device), the name of its capture device (empty when
  // unknown) and the mixer lines found for it by SetDevice (0 when none).
  int Device() const { return device_; }
  const std::string& DeviceName() const { return deviceName_; }
  uint32_t MicrophoneLine() const { return microphoneLine_; }
  uint32_t LineInLine() const { return lineInLine_; }

  const PcmFormat& Format() const { return format_; }
  int ChannelMode() const { return channelMode_; }
  // The direction flags: recording is set while capturing (errors then use the capture side's
  // texts), playing while the output device is open.
  bool IsRecording() const { return recording_; }
  bool IsPlaying() const { return playing_; }
  int OutstandingBuffers() const { return outstanding_; }
  bool HasCaptureDevice() const { return capture_ != nullptr; }
  bool HasOutputDevice() const { return output_ != nullptr; }

  // --- Set-up -------------------------------------------------------------------------------
  // A device index other than -1 must be below both device counts; otherwise the box "Error
  // audio device" and false.
  bool AcceptsDevice(int device);
  // Closes both devices when open (through the engine's CloseInput / CloseOutput), frees the
  // buffer set, stores `device`, reads its name and finds its microphone and line-in lines,
  // and clears the lower half of the display.
  void SetDevice(int device);
  // The buffer size and where blocks are drawn (null: nowhere).
  void Attach(size_t bufferBytes, WaveDisplay* display);
  void SetFormat(const PcmFormat& format, int channelMode);
  void SetRecording(bool recording) { recording_ = recording; }
  void SetPlaying(bool playing) { playing_ = playing; }

  // --- Capture ------------------------------------------------------------------------------
  WaveBufferSet& Buffers() { return buffers_; }
  size_t BufferBytes() const { return bufferBytes_; }
  // Builds the buffer set for the format and buffer size; false when memory ran out.
  bool BuildBuffers() { return buffers_.Build(format_, bufferBytes_); }
  void FreeBuffers() { buffers_.Free(); }
  // Opens the capture device with the current format; error box "waveInOpen()" on failure.
  bool OpenCaptureDevice();
  // Queues every buffer for the first time (error boxes "AddInputBufferToQueue Failed",
  // "waveInAddBuffer() failed"; a buffer that fails is left out). Counts the ones queued.
  void QueueAllCaptureBuffers();
  // Starts capture; error box with `failText` on failure.
  bool StartCapture(std::string_view failText);
  // Resets (every queued buffer comes back) and stops capture; error box "waveInReset()
  // failed". Used by pause.
  bool ResetAndStopCapture();
  // Resets capture, waits kCaptureResetWait and closes it (error box `closeFailText`), clearing
  // the handle. The caller finalises its files in `betweenResetAndClose`.
  void ShutCaptureDevice(std::string_view closeFailText,
                         const std::function<void()>& betweenResetAndClose);
  // After a start that failed, no buffer is out any more.
  void ForgetOutstandingBuffers() { outstanding_ = 0; }

  // --- Playback -----------------------------------------------------------------------------
  // Opens the output device with the current format; error box "waveOutOpen() failed".
  bool OpenOutputDevice();
  // Queues buffer i with `bytes` bytes already in it, then shows it on the display. False when
  // preparing failed (the buffer is not queued); a failed write still counts it outstanding,
  // as the close timer is what recovers from that.
  bool QueueOutputBuffer(size_t i, size_t bytes);
  // Resets the output device; error box "waveOutReset() failed".
  void ResetOutput();
  // Pause and restart of the output device; error box with `failText` on failure.
  bool PauseOutput(std::string_view failText);
  bool RestartOutput(std::string_view failText);
  // Closes the output device (error box "waveOutClose() failed") and clears the handle and the
  // playing flag. With `takeBackQueued` it first resets (every queued buffer comes back; then
  // waits kOutputResetWait) and pauses, which also drops what the device still holds; without,
  // the device plays out what it holds before it closes — for when every buffer is back.
  void ShutOutputDevice(bool takeBackQueued);

  // --- Timers, messages, display ------------------------------------------------------------
  // One-shot, kCloseDelay: the capture timer runs the engine's CloseInput, the output timer its
  // CloseOutput.
  void ArmCaptureCloseTimer() { captureCloseTimer_.start(); }
  void ArmOutputCloseTimer() { outputCloseTimer_.start(); }
  void ShowWaveError(WaveResult code, std::string_view operation);
  void ShowMessage(std::string_view text) { prompts_.ShowMessage(text); }
  void ShowGrid();
  // Waits on the engine thread for the device to settle; notices stay queued meanwhile.
  static void Wait(std::chrono::milliseconds time);

  void OnWaveNotice(WaveNotice notice, WaveHeader* header) override;

 private:
  void HandleCaptureData(WaveHeader* header);
  // The device stopped working: the error box, then the engine stops what it was doing.
  void HandleDeviceFailure(bool capture);
  // A buffer that came back while capture is not running: it stays home; the last one closes
  // the device unless capture is paused.
  void DrainCaptureBuffer();
  void HandleOutputDone(WaveHeader* header);
  void DrawDisplayBlock(size_t bytesPerChannel);

  WaveSystem& waves_;
  MixerSystem& mixers_;
  Prompts& prompts_;
  WaveEngineHooks& hooks_;
  RecordOwner* owner_;
  WaveDisplay* display_ = nullptr;
  PcmFormat format_;
  int channelMode_ = kChannelModeMono;
  size_t bufferBytes_ = kDefaultBufferBytes;
  WaveBufferSet buffers_;
  // Declared after the buffers, so a device still open at destruction goes first.
  std::unique_ptr<WaveInDevice> capture_;
  std::unique_ptr<WaveOutDevice> output_;
  bool recording_ = false;
  bool playing_ = false;
  int outstanding_ = 0;
  int device_ = -1;
  std::string deviceName_;
  uint32_t microphoneLine_ = 0;
  uint32_t lineInLine_ = 0;
  QTimer captureCloseTimer_;
  QTimer outputCloseTimer_;
};

}  // namespace mervo
