/*
 * Runs capture and playback for an engine on its Qt thread. Set-up picks a device, its mixer lines
 * and the format; the engine then opens a device, queues the buffer set, and each device notice
 * comes back through OnWaveNotice. Filled capture buffers are split for the view, handed to
 * TakeCapturedBlock and queued again, and done output buffers are refilled from ReadPlayback.
 * outstanding_ counts the buffers a device holds; once the engine stops running, returning buffers
 * count it down and the last one closes the device. The close timers run CloseInput or CloseOutput
 * after kCloseDelay, and ShutCaptureDevice and ShutOutputDevice stop theirs.
 */
#include "audio/engine/WaveEngineCore.h"

#include "audio/engine/RecordOwner.h"
#include "audio/engine/WaveDisplay.h"
#include "mixer/EnumRecordLines.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <thread>

namespace mervo {
namespace {

std::string AsciiLower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

WaveEngineCore::WaveEngineCore(WaveSystem& waves, MixerSystem& mixers, Prompts& prompts,
                               WaveEngineHooks& hooks, RecordOwner* owner)
    : waves_(waves), mixers_(mixers), prompts_(prompts), hooks_(hooks), owner_(owner) {
  for (QTimer* timer : {&captureCloseTimer_, &outputCloseTimer_}) {
    timer->setSingleShot(true);
    timer->setInterval(kCloseDelay);
  }
  // The timer is the connection's context, so the lambda cannot run once the timer is destroyed.
  QObject::connect(&captureCloseTimer_, &QTimer::timeout, &captureCloseTimer_,
                   [this] { hooks_.CloseInput(); });
  QObject::connect(&outputCloseTimer_, &QTimer::timeout, &outputCloseTimer_,
                   [this] { hooks_.CloseOutput(); });
}

WaveEngineCore::~WaveEngineCore() {
  // The timers are stopped first, so no close fires while the core is being destroyed.
  captureCloseTimer_.stop();
  outputCloseTimer_.stop();
  // Devices still open stop without notices; they go before the buffers they hold.
  capture_.reset();
  output_.reset();
}

bool WaveEngineCore::AcceptsDevice(int device) {
  // -1 always passes; with 2 capture and 3 output devices, indices 0 and 1 pass and 2 fails.
  if (device != -1 && (device < 0 || device >= waves_.CaptureDeviceCount() ||
                       device >= waves_.OutputDeviceCount())) {
    ShowMessage("Error audio device");
    return false;
  }
  return true;
}

void WaveEngineCore::Attach(size_t bufferBytes, WaveDisplay* display) {
  bufferBytes_ = bufferBytes;
  display_ = display;
}

void WaveEngineCore::SetFormat(const PcmFormat& format, int channelMode) {
  format_ = format;
  channelMode_ = channelMode;
}

void WaveEngineCore::SetDevice(int device) {
  // Closing through the hooks lets the engine finish a take before the buffers it used are freed.
  if (capture_) hooks_.CloseInput();
  if (output_) hooks_.CloseOutput();
  FreeBuffers();
  device_ = device;
  deviceName_.clear();
  // A failed lookup leaves the name empty rather than half written.
  if (!waves_.CaptureDeviceName(device, &deviceName_)) deviceName_.clear();
  microphoneLine_ = lineInLine_ = 0;
  EnumRecordLines(waves_, mixers_, device, [this](uint32_t, const MixerLine& line) {
    const std::string name = AsciiLower(line.name);
    // A line matches by its lowercased name or by its mixer component type; when several lines
    // match, the last one enumerated wins.
    if (name.find("microphone") != std::string::npos || line.componentType == kMixerSrcMicrophone)
      microphoneLine_ = line.lineId;
    if (name.find("line in") != std::string::npos || line.componentType == kMixerSrcLine)
      lineInLine_ = line.lineId;
    return 1;
  });
  if (display_) display_->ClearLowerHalf();
}

void WaveEngineCore::OnWaveNotice(WaveNotice notice, WaveHeader* header) {
  switch (notice) {
    case WaveNotice::kOutputOpen:
    case WaveNotice::kCaptureOpen:
      break;
    case WaveNotice::kOutputClose:
      // Both close notices clear both direction flags; only the capture close also zeroes the
      // outstanding count.
      recording_ = playing_ = false;
      hooks_.OutputClosed();
      break;
    case WaveNotice::kCaptureClose:
      outstanding_ = 0;
      recording_ = playing_ = false;
      hooks_.CaptureClosed();
      break;
    case WaveNotice::kOutputDone:
      HandleOutputDone(header);
      break;
    case WaveNotice::kCaptureData:
      HandleCaptureData(header);
      break;
    case WaveNotice::kCaptureFailed:
    case WaveNotice::kOutputFailed:
      HandleDeviceFailure(notice == WaveNotice::kCaptureFailed);
      break;
  }
  // The owner hears every notice, opens included, after the engine's hooks have run.
  if (owner_) owner_->RecordNotify(notice);
}

void WaveEngineCore::HandleCaptureData(WaveHeader* header) {
  // Buffers handed back by a reset just before the device was closed arrive after the close;
  // they are home again and need nothing more.
  if (!capture_) return;
  if (header->flags & WaveHeader::kInQueue) {
    // Returned by a reset, then queued again before this notice came: it was counted twice.
    --outstanding_;
    return;
  }
  // The header is unprepared before its data is used or it is queued again.
  if (const WaveResult r = capture_->Unprepare(header); r != kWaveOk) {
    ShowWaveError(r, "waveInUnprepareHeader() failed");
    return;
  }
  if (!hooks_.CaptureRunning()) {
    DrainCaptureBuffer();
    return;
  }
  const size_t bytes = header->bytesRecorded;
  // The block is split before the engine sees it, so the hook and the drawing below share the same
  // display buffers.
  const size_t perChannel =
      Deinterleave(header->data, bytes, format_, buffers_.Left(), buffers_.Right());
  if (!hooks_.TakeCapturedBlock(header->data, bytes, perChannel)) {
    // The buffer is not queued again, so it stops counting as outstanding.
    hooks_.StopCurrent();
    --outstanding_;
    ShowMessage("Write file failed");
    return;
  }
  // The owner may have stopped or paused from its progress call.
  if (!hooks_.CaptureRunning()) {
    DrainCaptureBuffer();
    return;
  }
  if (const WaveResult r = capture_->Prepare(header); r != kWaveOk) {
    ShowWaveError(r, "waveInPrepareHeader() failed");
    return;
  }
  if (const WaveResult r = capture_->AddBuffer(header); r != kWaveOk) {
    // A device that lost its stream (the sound server ended, the card went) refuses every
    // buffer; it says so once in its failure notice, which comes after the buffers it handed
    // back, so those are all written and the take then ends with what it holds.
    if (r == kWaveNoDriver) {
      --outstanding_;
      return;
    }
    ShowWaveError(r, "waveInAddBuffer() failed");
    return;
  }
  // The block is drawn only once its buffer is back in the queue.
  DrawDisplayBlock(perChannel);
}

void WaveEngineCore::HandleDeviceFailure(bool capture) {
  // A device closed since the failure, or one of a take that already ended (a buffer the lost
  // device refused has ended it, with its own box), needs nothing more.
  if (capture ? !capture_ : !output_) return;
  // A failure while nothing runs, such as after a stop, shows no box.
  if (!(capture ? hooks_.CaptureRunning() : hooks_.PlaybackRunning())) return;
  ShowWaveError(kWaveError, capture ? "waveIn device stopped" : "waveOut device stopped");
  // The take ends as if the user stopped it: the buffers come back, what was written is kept
  // and the device closes.
  hooks_.StopCurrent();
}

void WaveEngineCore::DrainCaptureBuffer() {
  // With 7 buffers out after a stop, the first six returns only count down; the seventh closes the
  // device unless capture is paused.
  if (outstanding_ > 1) {
    --outstanding_;
  } else if (hooks_.CapturePaused()) {
    // The device stays open while paused; resuming queues every buffer again.
    outstanding_ = 0;
  } else {
    hooks_.CloseInput();
  }
}

void WaveEngineCore::HandleOutputDone(WaveHeader* header) {
  if (!output_) return;
  if (const WaveResult r = output_->Unprepare(header); r != kWaveOk) {
    ShowWaveError(r, "waveOutUnprepareHeader() failed");
    return;
  }
  --outstanding_;
  if (hooks_.PlaybackRunning()) {
    // The header carries its buffer's index, so the same data buffer is refilled and queued again.
    const size_t i = header->user;
    const size_t n = hooks_.ReadPlayback(buffers_.Data(i), buffers_.BufferBytes());
    if (n > 0) {
      QueueOutputBuffer(i, n);
      hooks_.PlaybackRefilled(n);
      return;
    }
    // By default this stops playback; an engine that only leaves the playing state lets the queued
    // buffers play out.
    hooks_.PlaybackReachedEnd();
  }
  // If 3 buffers are still queued at the end, the third return brings the count to 0 and closes
  // the device.
  if (outstanding_ == 0 && !hooks_.PlaybackRunning()) hooks_.CloseOutput();
}

void WaveEngineCore::DrawDisplayBlock(size_t bytesPerChannel) {
  if (!display_) return;
  bool upper = true;
  bool lower = true;
  // Both halves default to drawn, and the engine's hook may clear either.
  hooks_.HalvesToDraw(&upper, &lower);
  display_->ShowBlock(buffers_.Left(), buffers_.Right(), bytesPerChannel, upper, lower);
}

bool WaveEngineCore::OpenCaptureDevice() {
  if (const WaveResult r = waves_.OpenCapture(device_, format_, this, &capture_); r != kWaveOk) {
    // The handle is dropped on failure, so HasCaptureDevice stays false.
    capture_.reset();
    ShowWaveError(r, "waveInOpen()");
    return false;
  }
  return true;
}

void WaveEngineCore::QueueAllCaptureBuffers() {
  for (size_t i = 0; i < buffers_.Count(); ++i) {
    // Each header is cleared and given the full buffer length before it is queued.
    WaveHeader& header = buffers_.ResetHeader(i, buffers_.BufferBytes());
    if (const WaveResult r = capture_->Prepare(&header); r != kWaveOk) {
      ShowWaveError(r, "AddInputBufferToQueue Failed");
      continue;
    }
    if (const WaveResult r = capture_->AddBuffer(&header); r != kWaveOk) {
      ShowWaveError(r, "waveInAddBuffer() failed");
      continue;
    }
    // Only buffers the device accepted are counted, so the count matches the buffers that will
    // come back.
    ++outstanding_;
  }
}

bool WaveEngineCore::StartCapture(std::string_view failText) {
  if (const WaveResult r = capture_->Start(); r != kWaveOk) {
    ShowWaveError(r, failText);
    return false;
  }
  return true;
}

bool WaveEngineCore::ResetAndStopCapture() {
  WaveResult r = capture_->Reset();
  // Stop runs only after a good reset, and either failure shows the reset text.
  if (r == kWaveOk) r = capture_->Stop();
  if (r != kWaveOk) {
    ShowWaveError(r, "waveInReset() failed");
    return false;
  }
  return true;
}

void WaveEngineCore::ShutCaptureDevice(std::string_view closeFailText,
                                       const std::function<void()>& betweenResetAndClose) {
  // The timer is stopped so it cannot close the device a second time.
  captureCloseTimer_.stop();
  if (const WaveResult r = capture_->Reset(); r != kWaveOk)
    ShowWaveError(r, "waveInReset() failed");
  // The thread sleeps here, so the buffers the reset returned stay queued as notices. They arrive
  // after the close, when HandleCaptureData ignores them because capture_ is empty.
  Wait(kCaptureResetWait);
  if (betweenResetAndClose) betweenResetAndClose();
  if (const WaveResult r = capture_->Close(); r != kWaveOk) ShowWaveError(r, closeFailText);
  // The handle is cleared even when the close failed.
  capture_.reset();
}

bool WaveEngineCore::OpenOutputDevice() {
  if (const WaveResult r = waves_.OpenOutput(device_, format_, this, &output_); r != kWaveOk) {
    output_.reset();
    ShowWaveError(r, "waveOutOpen() failed");
    return false;
  }
  return true;
}

bool WaveEngineCore::QueueOutputBuffer(size_t i, size_t bytes) {
  // The header's length is the number of bytes actually filled, which is short for the last block
  // of a sound.
  WaveHeader& header = buffers_.ResetHeader(i, bytes);
  if (const WaveResult r = output_->Prepare(&header); r != kWaveOk) {
    ShowWaveError(r, "waveOutPrepareHeader() failed");
    return false;
  }
  // A device that lost its stream tells its owner once, in its failure notice.
  if (const WaveResult r = output_->Write(&header); r != kWaveOk && r != kWaveNoDriver)
    ShowWaveError(r, "waveOutWrite() failed");
  ++outstanding_;
  DrawDisplayBlock(
      Deinterleave(buffers_.Data(i), bytes, format_, buffers_.Left(), buffers_.Right()));
  return true;
}

void WaveEngineCore::ResetOutput() {
  if (const WaveResult r = output_->Reset(); r != kWaveOk)
    ShowWaveError(r, "waveOutReset() failed");
}

bool WaveEngineCore::PauseOutput(std::string_view failText) {
  if (const WaveResult r = output_->Pause(); r != kWaveOk) {
    ShowWaveError(r, failText);
    return false;
  }
  return true;
}

bool WaveEngineCore::RestartOutput(std::string_view failText) {
  if (const WaveResult r = output_->Restart(); r != kWaveOk) {
    ShowWaveError(r, failText);
    return false;
  }
  return true;
}

void WaveEngineCore::ShutOutputDevice(bool takeBackQueued) {
  outputCloseTimer_.stop();
  WaveResult r = kWaveOk;
  if (takeBackQueued) {
    ResetOutput();
    Wait(kOutputResetWait);
    // A failed pause skips the close but is still shown with the close text, and the handle is
    // dropped either way.
    r = output_->Pause();
  }
  if (r == kWaveOk) r = output_->Close();
  if (r != kWaveOk) ShowWaveError(r, "waveOutClose() failed");
  output_.reset();
  playing_ = false;
}

void WaveEngineCore::ShowWaveError(WaveResult code, std::string_view operation) {
  // The error text follows the capture or output side according to recording_, but the prefix is
  // WAVEIN for both.
  const std::string text = WaveErrorText(code, recording_);
  char box[256];
  // snprintf cuts the box off at 255 characters.
  std::snprintf(box, sizeof box, "WAVEIN:%x:%s %.*s", code, text.c_str(),
                static_cast<int>(operation.size()), operation.data());
  prompts_.ShowMessage(box);
}

void WaveEngineCore::ShowGrid() {
  if (display_) display_->ShowGrid();
}

// This blocks the engine thread, and with it the event loop, for the whole wait.
void WaveEngineCore::Wait(std::chrono::milliseconds time) { std::this_thread::sleep_for(time); }

}  // namespace mervo
