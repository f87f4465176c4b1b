/*
 * Turns a configured signal into PCM bytes. Configure picks silence, a 440 Hz tone or a looped WAV
 * file decoded once into 16-bit samples. SampleOf computes one 16-bit value per frame and channel,
 * and Put encodes it as 8 or 16 bits. Produce and Skip both advance one frame counter, so skipped
 * frames keep the signal in step.
 */
#include "platform/wave/virtual/SignalSource.h"

#include <cmath>
#include <numbers>

namespace mervo {

bool SignalSource::Configure(const std::string& input, const PcmFormat& format,
                             std::string* error) {
  // The position resets before the input is examined, so each Configure starts the signal at frame
  // 0.
  format_ = format;
  frame_ = 0;
  file_.clear();
  if (input == "silence") {
    kind_ = Kind::kSilence;
    return true;
  }
  if (input.empty() || input == "tone") {
    kind_ = Kind::kTone;
    return true;
  }
  WavReader reader;
  if (!reader.Open(input)) {
    if (error) *error = reader.Error();
    return false;
  }
  const WavInfo& info = reader.Info();
  const uint16_t bits = info.format.bitsPerSample;
  // Format tag 1 is integer PCM; other encodings and widths are refused.
  if (info.formatTag != 1 || (bits != 8 && bits != 16)) {
    if (error) *error = input + ": not an 8- or 16-bit PCM WAV file";
    return false;
  }
  std::vector<uint8_t> raw(info.dataSize);
  // Keeps only the bytes the reader returned, which may be fewer than the header's data size.
  raw.resize(reader.Read(raw.data(), raw.size()));
  const size_t samples = raw.size() / (bits / 8);
  // Drops a trailing partial frame: 5 samples of a stereo file keep 4.
  file_.resize(samples - samples % info.format.channels);
  for (size_t i = 0; i < file_.size(); ++i)
    file_[i] = bits == 8 ? static_cast<int16_t>((raw[i] - 128) << 8)
                         : static_cast<int16_t>(raw[2 * i] | raw[2 * i + 1] << 8);
  fileFormat_ = info.format;
  // An empty file falls back to silence, so SampleOf never takes a modulo by zero file frames.
  kind_ = file_.empty() ? Kind::kSilence : Kind::kFile;
  return true;
}

int SignalSource::SampleOf(size_t frame, int channel) const {
  switch (kind_) {
    case Kind::kSilence:
      return 0;
    case Kind::kTone:
      // 440 Hz is a whole number of cycles per second, so wrapping the frame at the rate keeps the
      // phase exact; at 8000 Hz, frame 8000 repeats frame 0.
      return static_cast<int>(std::lround(
          kToneAmplitude * std::sin(2 * std::numbers::pi * kToneHz * static_cast<double>(frame % format_.sampleRate) /
                                    format_.sampleRate)));
    case Kind::kFile: {
      // Nearest sample of the file's own rate; a mono file feeds every channel, a stereo file
      // feeds a mono device with the mean of its two channels.
      const size_t fileFrames = file_.size() / fileFormat_.channels;
      // A 22050 Hz file on a 44100 Hz device maps frame 100 to file frame 50; the modulo loops the
      // file.
      const size_t at = static_cast<size_t>(static_cast<uint64_t>(frame) *
                                            fileFormat_.sampleRate / format_.sampleRate) %
                        fileFrames;
      const int16_t* f = &file_[at * fileFormat_.channels];
      if (fileFormat_.channels == 1) return f[0];
      if (format_.channels == 1) return (f[0] + f[1]) / 2;
      return f[channel < fileFormat_.channels ? channel : 0];
    }
  }
  return 0;
}

void SignalSource::Put(uint8_t* at, int sample) const {
  if (format_.bitsPerSample == 8) {
    // Shifting down and re-centring on 128: 8192 becomes 160.
    at[0] = static_cast<uint8_t>((sample >> 8) + 128);
  } else {
    at[0] = static_cast<uint8_t>(sample);
    at[1] = static_cast<uint8_t>(sample >> 8);
  }
}

void SignalSource::Produce(uint8_t* data, size_t bytes) {
  const size_t sampleBytes = format_.bitsPerSample / 8;
  const size_t frames = bytes / format_.BlockAlign();
  for (size_t i = 0; i < frames; ++i, ++frame_)
    for (int c = 0; c < format_.channels; ++c)
      Put(data + i * format_.BlockAlign() + c * sampleBytes,
          SampleOf(static_cast<size_t>(frame_), c));
}

}  // namespace mervo
