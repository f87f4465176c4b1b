#include "platform/wave/WaveStream.h"

namespace mervo {

WaveResult WaveStream::Open(Direction direction, std::unique_ptr<PcmPort> port,
                            const PcmFormat& format, WaveNoticeSink* sink,
                            std::unique_ptr<WaveStream>* stream) {
  WaveNoticeChannel* channel = nullptr;
  if (sink) {
    channel = WaveNoticeChannel::Create(sink);
    if (!channel) return kWaveNoMemory;
  }
  stream->reset(new WaveStream(direction, std::move(port), format, channel));
  return kWaveOk;
}

WaveStream::WaveStream(Direction direction, std::unique_ptr<PcmPort> port,
                       const PcmFormat& format, WaveNoticeChannel* channel)
    : direction_(direction), port_(std::move(port)), format_(format), channel_(channel) {
  running_ = !IsCapture();
  Notify(IsCapture() ? WaveNotice::kCaptureOpen : WaveNotice::kOutputOpen, nullptr);
  thread_ = std::thread([this] { Run(); });
}

WaveStream::~WaveStream() {
  if (!open_) return;
  Order(Command::kQuit, direction_);
  thread_.join();
  if (channel_) channel_->Release();
}

WaveResult WaveStream::Prepare(WaveHeader* header) {
  if (!open_) return kWaveInvalidHandle;
  if (!header || !header->data || header->bufferLength == 0) return kWaveInvalidParam;
  if (header->flags & WaveHeader::kInQueue) return kWaveStillPlaying;
  header->flags |= WaveHeader::kPrepared;
  return kWaveOk;
}

WaveResult WaveStream::Unprepare(WaveHeader* header) {
  if (!open_) return kWaveInvalidHandle;
  if (!header) return kWaveInvalidParam;
  if (header->flags & WaveHeader::kInQueue) return kWaveStillPlaying;
  header->flags &= ~WaveHeader::kPrepared;
  return kWaveOk;
}

WaveResult WaveStream::AddBuffer(WaveHeader* header) { return Queue(header, Direction::kCapture); }
WaveResult WaveStream::Write(WaveHeader* header) { return Queue(header, Direction::kOutput); }

WaveResult WaveStream::Queue(WaveHeader* header, Direction direction) {
  if (!open_) return kWaveInvalidHandle;
  if (direction != direction_) return kWaveNotSupported;
  if (!header || !header->data || header->bufferLength == 0) return kWaveInvalidParam;
  if (!(header->flags & WaveHeader::kPrepared)) return kWaveUnprepared;
  if (header->flags & WaveHeader::kInQueue) return kWaveStillPlaying;
  std::lock_guard lock(mutex_);
  if (broken_) return kWaveNoDriver;
  const size_t inChannel = channel_ ? channel_->Pending() : 0;
  if (queueSize_ + inChannel >= queue_.size()) return kWaveNoMemory;
  header->flags = (header->flags & ~WaveHeader::kDone) | WaveHeader::kInQueue;
  if (IsCapture()) header->bytesRecorded = 0;
  queue_[(queueHead_ + queueSize_) % queue_.size()] = header;
  ++queueSize_;
  changed_.notify_all();
  return kWaveOk;
}

WaveResult WaveStream::Start() { return Order(Command::kRun, Direction::kCapture); }
WaveResult WaveStream::Stop() { return Order(Command::kStopCapture, Direction::kCapture); }
WaveResult WaveStream::Pause() { return Order(Command::kHalt, Direction::kOutput); }
WaveResult WaveStream::Restart() { return Order(Command::kRun, Direction::kOutput); }
WaveResult WaveStream::Reset() { return Order(Command::kReset, direction_); }

WaveResult WaveStream::Close() {
  if (!open_) return kWaveInvalidHandle;
  {
    std::lock_guard lock(mutex_);
    if (queueSize_ > 0) return kWaveStillPlaying;
  }
  Order(Command::kQuit, direction_);
  thread_.join();
  port_.reset();
  open_ = false;
  // The device thread has ended, so this thread is now the channel's only sender.
  Notify(IsCapture() ? WaveNotice::kCaptureClose : WaveNotice::kOutputClose, nullptr);
  if (channel_) channel_->Release();
  channel_ = nullptr;
  return kWaveOk;
}

uint64_t WaveStream::LostFrames() const {
  return port_ ? port_->LostFrames() : 0;
}

int WaveStream::MixerId() const { return port_ ? port_->MixerId() : -1; }

// Hands a command to the device thread and waits until it is carried out, so that every notice
// the command causes is in the channel when the call returns.
WaveResult WaveStream::Order(Command command, Direction direction) {
  if (!open_) return kWaveInvalidHandle;
  if (direction != direction_) return kWaveNotSupported;
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return command_ == Command::kNone; });
  command_ = command;
  changed_.notify_all();
  port_->Interrupt();
  changed_.wait(lock, [&] { return command_ == Command::kNone; });
  return kWaveOk;
}

void WaveStream::ReturnFront(std::unique_lock<std::mutex>&) {
  WaveHeader* header = queue_[queueHead_];
  queueHead_ = (queueHead_ + 1) % queue_.size();
  --queueSize_;
  if (IsCapture()) header->bytesRecorded = static_cast<uint32_t>(frontFilled_);
  frontFilled_ = 0;
  header->flags = (header->flags & ~WaveHeader::kInQueue) | WaveHeader::kDone;
  Notify(IsCapture() ? WaveNotice::kCaptureData : WaveNotice::kOutputDone, header);
}

void WaveStream::Notify(WaveNotice notice, WaveHeader* header) {
  if (channel_) channel_->Send(notice, header);
}

void WaveStream::Fail() {
  failed_ = true;
  Notify(IsCapture() ? WaveNotice::kCaptureFailed : WaveNotice::kOutputFailed, nullptr);
}

void WaveStream::Run() {
  const size_t blockBytes = format_.BlockAlign() ? format_.BlockAlign() : 1;
  bool active = false;
  auto halt = [&] {
    if (active) port_->Stop();
    active = false;
  };
  std::unique_lock lock(mutex_);
  for (;;) {
    if (command_ != Command::kNone) {
      const Command command = command_;
      switch (command) {
        case Command::kRun:
          running_ = true;
          failed_ = broken_;
          break;
        case Command::kHalt:
          running_ = false;
          halt();
          break;
        case Command::kStopCapture:
          running_ = false;
          halt();
          if (queueSize_ > 0 && frontFilled_ > 0) ReturnFront(lock);
          break;
        case Command::kReset:
          // Capture stops; output keeps its paused or playing state for the next write.
          if (IsCapture()) running_ = false;
          halt();
          while (queueSize_ > 0) ReturnFront(lock);
          break;
        case Command::kQuit:
          if (active && !IsCapture()) port_->Drain();
          halt();
          break;
        case Command::kNone:
          break;
      }
      command_ = Command::kNone;
      changed_.notify_all();
      if (command == Command::kQuit) return;
      continue;
    }
    // With no buffer queued the stream is left alone: its own buffer runs over (capture) or dry
    // (output), and the port counts what that costs once buffers come again.
    if (!running_ || failed_ || queueSize_ == 0) {
      changed_.wait(lock);
      continue;
    }
    if (!active) {
      active = port_->Start();
      if (!active) {
        Fail();
        continue;
      }
    }
    WaveHeader* header = queue_[queueHead_];
    const size_t usable = header->bufferLength - header->bufferLength % blockBytes;
    if (frontFilled_ >= usable) {  // shorter than one frame
      ReturnFront(lock);
      continue;
    }
    uint8_t* data = header->data + frontFilled_;
    const size_t bytes = usable - frontFilled_;
    lock.unlock();
    const long moved = port_->Transfer(data, bytes);
    lock.lock();
    if (moved < 0) {
      // The stream is gone for good (a card unplugged, the sound server ended). The buffer in
      // progress comes back with what it holds (perhaps nothing), so its owner keeps that and
      // finds the stream refusing buffers from now on; then the owner is told once. The others
      // stay queued until a reset.
      broken_ = true;
      halt();
      ReturnFront(lock);
      Fail();
      continue;
    }
    frontFilled_ += static_cast<size_t>(moved);
    if (frontFilled_ >= usable) ReturnFront(lock);
  }
}

}  // namespace mervo
