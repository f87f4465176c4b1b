/*
 * Records a capture device into a WAV writer until wanted_ bytes are written. Each data notice
 * writes the captured bytes, clipped to what is still wanted, and hands the header back to the
 * device. Finish sets stopping_ and resets the device so the rest of the buffers return; once
 * outstanding_ reaches zero the device is closed, and the close notice finalizes the file and
 * calls done_.
 */
#include "tools/sound/FileRecorder.h"

#include <algorithm>

namespace mervo {

FileRecorder::~FileRecorder() {
  if (device_) {
    device_->Reset();
    device_->Close();
  }
}

bool FileRecorder::Start(int device, const PcmFormat& format, const std::string& path,
                         double seconds) {
  if (!writer_.Open(path, format)) {
    error_ = writer_.Error();
    return false;
  }
  // Whole frames times frame size: 2.5 s at 44100 Hz stereo 16-bit gives 110250 × 4 = 441000
  // bytes.
  wanted_ = static_cast<uint64_t>(seconds * format.sampleRate) * format.BlockAlign();
  if (const WaveResult r = waves_.OpenCapture(device, format, this, &device_); r != kWaveOk) {
    error_ = "cannot open the capture device: " + WaveErrorText(r, true);
    writer_.Finalize();
    return false;
  }
  data_.assign(kBufferCount, std::vector<uint8_t>(kBufferBytes));
  headers_.resize(kBufferCount);
  for (size_t i = 0; i < kBufferCount; ++i) {
    headers_[i] = WaveHeader{data_[i].data(), static_cast<uint32_t>(kBufferBytes), 0, i, 0};
    // A buffer the device refuses is not counted in outstanding_.
    if (device_->Prepare(&headers_[i]) == kWaveOk && device_->AddBuffer(&headers_[i]) == kWaveOk)
      ++outstanding_;
  }
  if (const WaveResult r = device_->Start(); r != kWaveOk) {
    error_ = "cannot start capture: " + WaveErrorText(r, true);
    return false;
  }
  return true;
}

void FileRecorder::OnWaveNotice(WaveNotice notice, WaveHeader* header) {
  if (notice == WaveNotice::kCaptureClose) {
    const bool ok = writer_.Finalize() && !failed_;
    if (!ok && error_.empty()) error_ = writer_.Error();
    done_(ok);
    return;
  }
  if (notice == WaveNotice::kCaptureFailed) {
    failed_ = true;
    error_ = "the capture device stopped working";
    if (!stopping_) Finish();
    return;
  }
  if (notice != WaveNotice::kCaptureData) return;
  --outstanding_;
  if (!stopping_) {
    // This never goes below zero: Finish runs as soon as DataBytes reaches wanted_, and afterwards
    // stopping_ skips the write.
    const uint64_t room = wanted_ - writer_.DataBytes();
    const size_t n = static_cast<size_t>(std::min<uint64_t>(header->bytesRecorded, room));
    if (!writer_.Write(header->data, n)) {
      failed_ = true;
      error_ = writer_.Error();
    }
    if (failed_ || writer_.DataBytes() >= wanted_) {
      Finish();
    } else if (device_->AddBuffer(header) == kWaveOk) {
      ++outstanding_;
    }
  }
  if (stopping_ && outstanding_ == 0 && device_) {
    lostFrames_ = device_->LostFrames();
    device_->Close();
    device_.reset();
  }
}

void FileRecorder::Finish() {
  stopping_ = true;
  device_->Reset();
}

}  // namespace mervo
