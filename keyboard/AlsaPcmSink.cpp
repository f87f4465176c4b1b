/*
 * Plays 16-bit mono samples on an ALSA playback device. Create opens and configures the device and
 * measures the buffer it granted. Write pushes samples until all are taken, recovering from
 * errors.
 */
#include "keyboard/AlsaPcmSink.h"

#include "keyboard/PianoSynth.h"

#include <alsa/asoundlib.h>

namespace klavo {

std::unique_ptr<AlsaPcmSink> AlsaPcmSink::Create(const std::string& device, std::string* error) {
  snd_pcm_t* pcm = nullptr;
  int rc = snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
  if (rc < 0) {
    if (error) *error = "cannot open the sound device " + device + ": " + snd_strerror(rc);
    return nullptr;
  }
  // The sink owns the handle from here on, so each return below closes the device through the
  // destructor.
  std::unique_ptr<AlsaPcmSink> sink(new AlsaPcmSink(pcm));
  // Interleaved little-endian 16-bit, one channel, at the synthesizer's rate; ALSA may resample,
  // and it is asked for a buffer of kBufferLatencyUs.
  rc = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                          PianoSynth::kSampleRateHz, 1, kBufferLatencyUs);
  if (rc < 0) {
    if (error) *error = "cannot set up the sound device " + device + ": " + snd_strerror(rc);
    return nullptr;
  }
  snd_pcm_uframes_t buffer = 0, period = 0;
  if (snd_pcm_get_params(pcm, &buffer, &period) == 0)
    sink->bufferUs_ = static_cast<unsigned>(buffer * 1'000'000 / PianoSynth::kSampleRateHz);
  return sink;
}

AlsaPcmSink::~AlsaPcmSink() {
  // Drop discards the frames still buffered, so closing does not wait for them to play.
  snd_pcm_drop(pcm_);
  snd_pcm_close(pcm_);
}

bool AlsaPcmSink::Write(const std::int16_t* samples, std::size_t frames) {
  while (frames > 0) {
    // writei may take fewer frames than offered; the loop moves past those taken and offers the
    // rest again.
    snd_pcm_sframes_t n = snd_pcm_writei(pcm_, samples, frames);
    if (n < 0) {
      // An underrun (this thread came late) or a suspend: recover and go on.
      if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) return false;
      continue;
    }
    samples += n;
    frames -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace klavo
