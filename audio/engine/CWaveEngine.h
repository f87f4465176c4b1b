#pragma once

#include "app/Prompts.h"
#include "audio/engine/CWaveView.h"
#include "audio/engine/WaveBufferSet.h"
#include "platform/mixer/MixerSystem.h"
#include "platform/wave/WaveSystem.h"

#include <QPointer>
#include <QRect>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace mervo {

// Called after the engine's own handling of every device notice (955–960), with the notice's
// number and the user value given at Init.
using RecordNotifyFn = std::function<void(uint32_t notice, void* user)>;

// The capture core and playback queue shared by the recording engines (the professional
// CPraRecord and the simple CAutoRecord). It owns the buffer set, the capture and output
// devices, the waveform view and the two one-shot close timers, and dispatches the device
// notices; an engine adds its states, files and positions through the hooks below.
//
// Threads: everything runs on the thread that made the engine, which must run a Qt event loop
// (the devices' notices and the timers arrive through it), one notice at a time, so nothing
// here is locked. Ownership: the engine owns its devices and buffers; a device holds a header
// only between queueing and its notice. The view belongs to the page it was placed on (or to
// the engine when made without a parent) and is deleted with the engine.
//
// Every failing device call is shown as one OK box "WAVEIN:%x:%s %s" (code in hex, the
// device's text for it, the operation), through the Prompts the engine was made with.
class CWaveEngine : public WaveNoticeSink {
 public:
  static constexpr std::chrono::milliseconds kCloseDelay{1000};
  static constexpr std::chrono::milliseconds kCaptureResetWait{10};
  static constexpr std::chrono::milliseconds kOutputResetWait{100};
  static constexpr size_t kDefaultBufferBytes = 1024;

  CWaveEngine(WaveSystem& waves, MixerSystem& mixers, Prompts& prompts, WaveViewLabels labels);
  ~CWaveEngine() override;

  // The device index (-1 = the default device), the name of its capture device (empty when
  // unknown) and the mixer lines found for it by SetDevice (0 when none).
  int Device() const { return device_; }
  const std::string& DeviceName() const { return deviceName_; }
  uint32_t MicrophoneLine() const { return microphoneLine_; }
  uint32_t LineInLine() const { return lineInLine_; }

  const PcmFormat& Format() const { return format_; }
  int ChannelMode() const { return channelMode_; }
  bool IsRecording() const { return recording_; }
  bool IsPlaying() const { return playing_; }
  int OutstandingBuffers() const { return outstanding_; }
  bool HasCaptureDevice() const { return capture_ != nullptr; }
  bool HasOutputDevice() const { return output_ != nullptr; }
  // Null before Init.
  CWaveView* View() const { return view_; }

  // Closes both devices when open, frees the buffer set, stores `device`, reads its name and
  // finds its microphone and line-in lines, and clears the lower half of the view.
  virtual void SetDevice(int device);

  // The close timers' work, also run directly: close the capture device (finalising whatever
  // the engine writes) and the output device.
  virtual void CloseInput() = 0;
  virtual void CloseOutput() = 0;
  // Stops capture or playback, whichever runs, arming the matching close timer.
  virtual void StopCurrent() = 0;

  void OnWaveNotice(WaveNotice notice, WaveHeader* header) final;

 protected:
  // The shared part of an engine's Init: checks a device index other than -1 against both
  // device counts ("Error audio device"), applies it, stores the buffer size and the notify
  // callback, and makes the view (placed at `rect` on `parent` and given its pens when both are
  // given; hidden otherwise).
  bool InitCore(int device, size_t bufferBytes, QWidget* parent, const QRect& rect,
                RecordNotifyFn notify, void* user);

  // --- Hooks --------------------------------------------------------------------------------
  // True while captured buffers are to be handled and queued again (the engine's recording
  // state); otherwise they drain.
  virtual bool CaptureRunning() const = 0;
  // True while capture is paused: the last drained buffer then leaves the device open.
  virtual bool CapturePaused() const { return false; }
  // What the engine does with a filled block (`bytes` bytes in `block`, already split into the
  // display buffers, `bytesPerChannel` each): effects, files, progress. False after a short
  // write: the core then stops, drops the buffer and shows "Write file failed".
  virtual bool TakeCapturedBlock(uint8_t* block, size_t bytes, size_t bytesPerChannel) = 0;
  // Which halves of the view show the block; both unless the engine says otherwise.
  virtual void HalvesToDraw(bool* upper, bool* lower) const;
  // True while output-done notices are to be refilled (the engine's playing state).
  virtual bool PlaybackRunning() const = 0;
  // Up to `bytes` more bytes of the sound being played; 0 at the end.
  virtual size_t ReadPlayback(uint8_t* into, size_t bytes) = 0;
  // A done buffer was refilled with `bytes` bytes and queued again (positions, progress).
  virtual void PlaybackRefilled(size_t /*bytes*/) {}
  // The sound has no more bytes. By default this stops as StopCurrent does, which resets the
  // device and cuts off the buffers still queued; an engine may instead leave the playing
  // state without a reset, so they play out and the last one back closes the device.
  virtual void PlaybackReachedEnd() { StopCurrent(); }
  // After the core's handling of a close notice (which clears the recording and playing flags
  // and, for capture, the outstanding count).
  virtual void CaptureClosed() {}
  virtual void OutputClosed() {}

  // --- Capture core -------------------------------------------------------------------------
  // Builds the buffer set for `format_` and `bufferBytes_`; false when memory ran out.
  bool BuildBuffers();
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

  // --- Playback queue -----------------------------------------------------------------------
  // Opens the output device with the current format; error box "waveOutOpen() failed".
  bool OpenOutputDevice();
  // Queues buffer i with `bytes` bytes already in it, then shows it in the view. False when
  // preparing failed (the buffer is not queued); a failed write still counts it outstanding,
  // as the close timer is what recovers from that.
  bool QueueOutputBuffer(size_t i, size_t bytes);
  // Resets the output device; error box "waveOutReset() failed".
  void ResetOutput();
  // Closes the output device (error box "waveOutClose() failed") and clears the handle and the
  // playing flag. With `takeBackQueued` it first resets (every queued buffer comes back; then
  // waits kOutputResetWait) and pauses, which also drops what the device still holds; without,
  // the device plays out what it holds before it closes — for when every buffer is back.
  void ShutOutputDevice(bool takeBackQueued);

  // --- Timers, messages, view ---------------------------------------------------------------
  // One-shot, kCloseDelay: the capture timer runs CloseInput, the output timer CloseOutput.
  void ArmCaptureCloseTimer() { captureCloseTimer_.start(); }
  void ArmOutputCloseTimer() { outputCloseTimer_.start(); }
  void ShowWaveError(WaveResult code, std::string_view operation);
  void ShowMessage(std::string_view text) { prompts_.ShowMessage(text); }
  void ShowGrid();
  // Waits on the engine thread for the device to settle; notices stay queued meanwhile.
  static void Wait(std::chrono::milliseconds time);

  WaveSystem& waves_;
  MixerSystem& mixers_;
  Prompts& prompts_;
  PcmFormat format_;
  int channelMode_ = kChannelModeMono;
  size_t bufferBytes_ = kDefaultBufferBytes;
  WaveBufferSet buffers_;
  // Declared after the buffers, so a device still open at destruction goes first.
  std::unique_ptr<WaveInDevice> capture_;
  std::unique_ptr<WaveOutDevice> output_;
  // The direction flag: set while capturing, so errors use the capture side's texts.
  bool recording_ = false;
  bool playing_ = false;
  int outstanding_ = 0;

 private:
  void HandleCaptureData(WaveHeader* header);
  // A buffer that came back while capture is not running: it stays home; the last one closes
  // the device unless capture is paused.
  void DrainCaptureBuffer();
  void HandleOutputDone(WaveHeader* header);
  void DrawDisplayBlock(size_t bytesPerChannel);

  WaveViewLabels labels_;
  QPointer<CWaveView> view_;
  int device_ = -1;
  std::string deviceName_;
  uint32_t microphoneLine_ = 0;
  uint32_t lineInLine_ = 0;
  RecordNotifyFn notify_;
  void* user_ = nullptr;
  QTimer captureCloseTimer_;
  QTimer outputCloseTimer_;
};

}  // namespace mervo
