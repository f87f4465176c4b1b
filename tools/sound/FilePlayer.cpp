/*
 * Plays a WAV file by keeping up to kBufferCount blocks on an output device. Start opens the file
 * and the device and queues the first blocks. Each completion notice hands back a header, which
 * Queue refills from the reader until the file ends or an error is set. outstanding_ counts the
 * headers the device holds; once it drops to zero the device is closed, and the close notice
 * reports success to done_ as an empty error_.
 */
#include "tools/sound/FilePlayer.h"

namespace mervo {

FilePlayer::~FilePlayer() {
  if (device_) {
    device_->Reset();
    device_->Close();
  }
}

bool FilePlayer::Start(int device, const std::string& path) {
  if (!reader_.Open(path)) {
    error_ = reader_.Error();
    return false;
  }
  // Format tag 1 is PCM; any other encoding is refused.
  if (reader_.Info().formatTag != 1) {
    error_ = path + ": not a PCM WAV file";
    return false;
  }
  if (const WaveResult r = waves_.OpenOutput(device, Format(), this, &device_); r != kWaveOk) {
    error_ = "cannot open the output device: " + WaveErrorText(r, false);
    return false;
  }
  data_.assign(kBufferCount, std::vector<uint8_t>(kBufferBytes));
  headers_.resize(kBufferCount);
  for (size_t i = 0; i < kBufferCount; ++i) {
    headers_[i] = WaveHeader{data_[i].data(), static_cast<uint32_t>(kBufferBytes), 0, i, 0};
    // A short file fills fewer than eight buffers, and queueing stops at the first empty read.
    if (!Queue(&headers_[i])) break;
  }
  // No buffer is on the device, so it is closed here rather than by a final completion notice.
  if (outstanding_ == 0) {
    device_->Close();
    error_ = path + ": no sound data";
    return false;
  }
  return true;
}

bool FilePlayer::Queue(WaveHeader* header) {
  const size_t n = reader_.Read(header->data, kBufferBytes);
  if (n == 0) return false;
  header->bufferLength = static_cast<uint32_t>(n);
  WaveResult r = device_->Prepare(header);
  if (r == kWaveOk) r = device_->Write(header);
  if (r != kWaveOk) {
    error_ = "playing failed: " + WaveErrorText(r, false);
    return false;
  }
  ++outstanding_;
  return true;
}

void FilePlayer::OnWaveNotice(WaveNotice notice, WaveHeader* header) {
  if (notice == WaveNotice::kOutputClose) {
    done_(error_.empty());
    return;
  }
  if (notice == WaveNotice::kOutputFailed) {
    // Every buffer comes back; none is queued again.
    error_ = "the output device stopped working";
    device_->Reset();
    return;
  }
  if (notice != WaveNotice::kOutputDone) return;
  --outstanding_;
  if (error_.empty() && Queue(header)) return;
  // A device that refuses a buffer (its stream is lost) keeps the others until a reset.
  if (!error_.empty() && outstanding_ > 0) device_->Reset();
  // The device is closed only after every header has come back, since it holds their buffers until
  // then.
  if (outstanding_ == 0) {
    device_->Close();
    device_.reset();
  }
}

}  // namespace mervo
