/*
 * Drives one ALSA PCM stream in non-blocking mode for the wave layer. Open checks the format,
 * opens the named PCM and configures it, then builds the port. The port's constructor collects the
 * stream's poll descriptors and appends an eventfd after them. Transfer loops on the available
 * frame count: when there is room or data it moves whole frames; when there is none it polls the
 * stream and the eventfd; on an xrun it calls Recover, which adds the stalled time to lost_ and
 * brings the stream back. Interrupt writes the eventfd from another thread so that a waiting
 * Transfer returns 0.
 */
#include "platform/wave/alsa/AlsaPcmPort.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>

namespace mervo {
namespace {

// These are the period and buffer lengths asked of the hardware, 20 ms and 100 ms; the _near
// setters may move them to what the device supports.
constexpr unsigned kPeriodUs = 20000;
constexpr unsigned kBufferUs = 100000;
// Transfer gives up a wait after this long so the device thread looks at its commands again.
constexpr int kPollTimeoutMs = 500;

// Maps a negative errno from snd_pcm_open to a result code. For example, -EBUSY (the PCM is held
// elsewhere) becomes kWaveAllocated, and any code not listed becomes kWaveError.
WaveResult OpenError(int error) {
  switch (-error) {
    case EBUSY: return kWaveAllocated;
    case ENOENT:
    case ENODEV: return kWaveBadDeviceId;
    case ENOMEM: return kWaveNoMemory;
    default: return kWaveError;
  }
}

// Requires interleaved access, the sample format, the channel count and the exact rate; any
// refusal returns false, which Open reports as kWaveBadFormat. 8-bit maps to unsigned U8, and
// 16-bit maps to signed little-endian.
bool Configure(snd_pcm_t* pcm, bool capture, const PcmFormat& format) {
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  unsigned period = kPeriodUs;
  unsigned buffer = kBufferUs;
  if (snd_pcm_hw_params_any(pcm, hw) < 0 ||
      snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
      snd_pcm_hw_params_set_format(
          pcm, hw, format.bitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE) < 0 ||
      snd_pcm_hw_params_set_channels(pcm, hw, format.channels) < 0 ||
      snd_pcm_hw_params_set_rate(pcm, hw, format.sampleRate, 0) < 0)
    return false;
  snd_pcm_hw_params_set_buffer_time_near(pcm, hw, &buffer, nullptr);
  snd_pcm_hw_params_set_period_time_near(pcm, hw, &period, nullptr);
  if (snd_pcm_hw_params(pcm, hw) < 0) return false;
  if (capture) return true;
  // Playback starts with the first period, so a take shorter than the buffer is still heard.
  snd_pcm_sw_params_t* sw = nullptr;
  snd_pcm_sw_params_alloca(&sw);
  snd_pcm_uframes_t periodFrames = 0;
  // The start threshold is counted in frames, so the period size the hardware settled on is read
  // back. At 44100 Hz, a 20 ms period is about 882 frames.
  snd_pcm_hw_params_get_period_size(hw, &periodFrames, nullptr);
  return snd_pcm_sw_params_current(pcm, sw) == 0 &&
         snd_pcm_sw_params_set_start_threshold(pcm, sw, periodFrames) == 0 &&
         snd_pcm_sw_params(pcm, sw) == 0;
}

}  // namespace

WaveResult AlsaPcmPort::Open(const std::string& pcmName, bool capture, const PcmFormat& format,
                             int mixerId, std::unique_ptr<AlsaPcmPort>* port) {
  if (format.channels == 0 || (format.bitsPerSample != 8 && format.bitsPerSample != 16))
    return kWaveBadFormat;
  snd_pcm_t* pcm = nullptr;
  // With SND_PCM_NONBLOCK, a busy device fails the open at once instead of blocking, and the
  // stream stays non-blocking for Transfer's poll loop.
  const int opened =
      snd_pcm_open(&pcm, pcmName.c_str(),
                   capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  if (opened < 0) return OpenError(opened);
  // No port owns the PCM yet, so it is closed here.
  if (!Configure(pcm, capture, format)) {
    snd_pcm_close(pcm);
    return kWaveBadFormat;
  }
  port->reset(new AlsaPcmPort(pcm, capture, format, mixerId));
  return (*port)->wakeFd_.Valid() ? kWaveOk : kWaveNoMemory;
}

AlsaPcmPort::AlsaPcmPort(snd_pcm_t* pcm, bool capture, const PcmFormat& format, int mixerId)
    : pcm_(pcm),
      capture_(capture),
      format_(format),
      mixerId_(mixerId),
      wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  // A negative count is treated as zero, so the eventfd slot always exists and is always last;
  // Transfer relies on fds_.back() being the eventfd.
  const int count = std::max(0, snd_pcm_poll_descriptors_count(pcm_));
  fds_.resize(count + 1);
  snd_pcm_poll_descriptors(pcm_, fds_.data(), count);
  fds_[count] = pollfd{wakeFd_.Get(), POLLIN, 0};
}

AlsaPcmPort::~AlsaPcmPort() {
  snd_pcm_drop(pcm_);
  snd_pcm_close(pcm_);
}

bool AlsaPcmPort::Start() {
  const snd_pcm_state_t state = snd_pcm_state(pcm_);
  // A stream in any other state, for example one that Stop dropped, is prepared again; a prepared
  // or running stream is left as it is.
  if (state != SND_PCM_STATE_PREPARED && state != SND_PCM_STATE_RUNNING &&
      snd_pcm_prepare(pcm_) < 0)
    return false;
  // Capture has to be started explicitly. Playback starts by itself once a period is written,
  // because of the start threshold set in Configure.
  return !capture_ || snd_pcm_state(pcm_) == SND_PCM_STATE_RUNNING || snd_pcm_start(pcm_) == 0;
}

void AlsaPcmPort::Stop() { snd_pcm_drop(pcm_); }

void AlsaPcmPort::Drain() {
  if (snd_pcm_state(pcm_) != SND_PCM_STATE_RUNNING) return;
  // Drain waits for the device, which holds at most one buffer time of sound.
  snd_pcm_nonblock(pcm_, 0);
  snd_pcm_drain(pcm_);
  snd_pcm_nonblock(pcm_, 1);
}

void AlsaPcmPort::Interrupt() {
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(wakeFd_.Get(), &one, sizeof one);
}

bool AlsaPcmPort::Recover(long error) {
  if (error == -EPIPE) {
    // The stream ran dry or over at the trigger time stamp; it has been stalled since.
    snd_pcm_status_t* status = nullptr;
    snd_pcm_status_alloca(&status);
    if (snd_pcm_status(pcm_, status) == 0) {
      snd_htimestamp_t since{}, now{};
      snd_pcm_status_get_trigger_htstamp(status, &since);
      snd_pcm_status_get_htstamp(status, &now);
      // Example: a trigger at 10.2 s and a current time of 10.7 s at 44100 Hz give 0.5 s, which
      // adds 22050 lost frames.
      const double seconds =
          static_cast<double>(now.tv_sec - since.tv_sec) + (now.tv_nsec - since.tv_nsec) / 1e9;
      if (seconds > 0)
        lost_.fetch_add(static_cast<uint64_t>(seconds * format_.sampleRate),
                        std::memory_order_relaxed);
    }
  }
  // Re-prepares the stream after an xrun or resumes it after a suspend. If recovery fails,
  // Transfer ends with -1.
  if (snd_pcm_recover(pcm_, static_cast<int>(error), 1) < 0) return false;
  return !capture_ || snd_pcm_start(pcm_) == 0;
}

long AlsaPcmPort::Transfer(uint8_t* data, size_t bytes) {
  // Rounds the request down to whole frames: 1001 bytes of 16-bit stereo, with 4-byte frames, is
  // 250 frames.
  const snd_pcm_uframes_t frames = bytes / format_.BlockAlign();
  for (;;) {
    const snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm_);
    if (avail < 0) {
      if (!Recover(avail)) return -1;
      continue;
    }
    if (avail == 0) {
      for (auto& fd : fds_) fd.revents = 0;
      // A timeout returns 0 so that the caller's thread can check its commands again; an
      // interrupted poll (EINTR) is also answered with 0.
      const int ready = poll(fds_.data(), fds_.size(), kPollTimeoutMs);
      if (ready < 0 && errno != EINTR) return -1;
      if (ready <= 0) return 0;
      // Interrupt was called: the read clears the eventfd counter so that the next poll waits
      // again.
      if (fds_.back().revents & POLLIN) {
        uint64_t count = 0;
        [[maybe_unused]] ssize_t n = read(wakeFd_.Get(), &count, sizeof count);
        return 0;
      }
      unsigned short revents = 0;
      // POLLERR on the stream's descriptors means an xrun happened while waiting, so it is
      // recovered like -EPIPE.
      snd_pcm_poll_descriptors_revents(pcm_, fds_.data(), fds_.size() - 1, &revents);
      if (revents & POLLERR) {
        if (!Recover(-EPIPE)) return -1;
      }
      continue;
    }
    // Moving no more than is available keeps the non-blocking call from returning -EAGAIN in the
    // usual case; a short transfer returns only what moved.
    const snd_pcm_uframes_t n = std::min<snd_pcm_uframes_t>(frames, avail);
    const snd_pcm_sframes_t moved =
        capture_ ? snd_pcm_readi(pcm_, data, n) : snd_pcm_writei(pcm_, data, n);
    if (moved == -EAGAIN) continue;
    if (moved < 0) {
      if (!Recover(moved)) return -1;
      continue;
    }
    // The result is in bytes: 250 frames of 4 bytes each is 1000.
    return static_cast<long>(moved) * format_.BlockAlign();
  }
}

}  // namespace mervo
