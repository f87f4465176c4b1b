/*
 * Checks the device index and format, then builds a VirtualPort around a signal source for capture
 * or an optional WAV writer for output. WaveStream::Open wraps that port in a stream. Failures to
 * read or write the configured WAV files leave their reason in lastError_.
 */
#include "platform/wave/virtual/VirtualWaveSystem.h"

#include "platform/wave/WaveStream.h"
#include "platform/wave/virtual/VirtualPort.h"

namespace mervo {
namespace {

// Both -1, the default device, and 0 name the single device.
bool IsValidIndex(int index) { return index == -1 || index == 0; }

bool IsSupported(const PcmFormat& format) {
  // Mono or stereo, 8 or 16 bits, 4000 to 192000 Hz: the layouts SignalSource can produce.
  return (format.channels == 1 || format.channels == 2) &&
         (format.bitsPerSample == 8 || format.bitsPerSample == 16) &&
         format.sampleRate >= 4000 && format.sampleRate <= 192000;
}

}  // namespace

bool VirtualWaveSystem::CaptureDeviceName(int index, std::string* name) {
  if (!IsValidIndex(index)) return false;
  *name = kDeviceName;
  return true;
}

bool VirtualWaveSystem::OutputDeviceName(int index, std::string* name) {
  // Output uses the same single name and indices as capture.
  return CaptureDeviceName(index, name);
}

WaveResult VirtualWaveSystem::OpenCapture(int index, const PcmFormat& format,
                                          WaveNoticeSink* sink,
                                          std::unique_ptr<WaveInDevice>* device) {
  if (!IsValidIndex(index)) return kWaveBadDeviceId;
  if (!IsSupported(format)) return kWaveBadFormat;
  auto source = std::make_unique<SignalSource>();
  // An unreadable WAV input fails the open before any port exists, with the reason in lastError_.
  if (!source->Configure(config_.input, format, &lastError_)) return kWaveError;
  auto port = std::make_unique<VirtualPort>(format, config_.paced, std::move(source), nullptr);
  std::unique_ptr<WaveStream> stream;
  const WaveResult result =
      WaveStream::Open(WaveStream::Direction::kCapture, std::move(port), format, sink, &stream);
  *device = std::move(stream);
  return result;
}

WaveResult VirtualWaveSystem::OpenOutput(int index, const PcmFormat& format, WaveNoticeSink* sink,
                                         std::unique_ptr<WaveOutDevice>* device) {
  if (!IsValidIndex(index)) return kWaveBadDeviceId;
  if (!IsSupported(format)) return kWaveBadFormat;
  std::unique_ptr<WavWriter> writer;
  // Without an output path no writer is made, and the port discards what is played.
  if (!config_.output.empty()) {
    writer = std::make_unique<WavWriter>();
    if (!writer->Open(config_.output, format)) {
      lastError_ = writer->Error();
      return kWaveError;
    }
  }
  auto port = std::make_unique<VirtualPort>(format, config_.paced, nullptr, std::move(writer));
  std::unique_ptr<WaveStream> stream;
  const WaveResult result =
      WaveStream::Open(WaveStream::Direction::kOutput, std::move(port), format, sink, &stream);
  *device = std::move(stream);
  return result;
}

}  // namespace mervo
