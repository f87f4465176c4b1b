#pragma once

#include "keyboard/SoundSink.h"

#include <memory>
#include <string>

typedef struct _snd_pcm snd_pcm_t;

namespace klavo {

// Sound out through an ALSA playback device with a short buffer, so a key is heard quickly.
class AlsaPcmSink final : public SoundSink {
 public:
  // The buffer the device is asked for: with one synthesizer block on top, a note is heard
  // within about 15 ms of its message.
  static constexpr unsigned kBufferLatencyUs = 10'000;

  // Nothing when the device cannot be opened or set up; `error` says why.
  static std::unique_ptr<AlsaPcmSink> Create(const std::string& device, std::string* error);
  ~AlsaPcmSink() override;
  AlsaPcmSink(const AlsaPcmSink&) = delete;
  AlsaPcmSink& operator=(const AlsaPcmSink&) = delete;

  bool Write(const std::int16_t* samples, std::size_t frames) override;
  // The buffer the device granted, in microseconds.
  unsigned BufferUs() const { return bufferUs_; }

 private:
  explicit AlsaPcmSink(snd_pcm_t* pcm) : pcm_(pcm) {}

  snd_pcm_t* pcm_;
  unsigned bufferUs_ = 0;
};

}  // namespace klavo
