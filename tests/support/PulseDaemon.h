#pragma once

#include <string>
#include <sys/types.h>

namespace mervo::test {

// A PulseAudio daemon of the test's own, in a fresh temporary folder (its socket, runtime
// folder and home), with a null sink "speakers" as the default output and a sine source "mic"
// singing `micHz` as the default input. PULSE_SERVER points this process and its children at
// it while it lives. The daemon is stopped and waited for when the object goes.
class PulseDaemon {
 public:
  explicit PulseDaemon(int micHz = 440);
  ~PulseDaemon();
  PulseDaemon(const PulseDaemon&) = delete;
  PulseDaemon& operator=(const PulseDaemon&) = delete;

  bool Running() const { return pid_ > 0; }
  // Why the daemon is not running (for the skip message).
  const std::string& Why() const { return why_; }
  // Ends the daemon at once, as a crash would.
  void Kill();
  // What `pactl ARGS` prints on this daemon.
  std::string Pactl(const std::string& args) const;

 private:
  std::string dir_;
  std::string why_;
  pid_t pid_ = -1;
};

// Amplitude (of full scale) of the `hz` component of 16-bit samples, read every `stride`
// samples from `first` (Goertzel over the whole run).
double ToneAmplitude(const int16_t* first, size_t count, size_t stride, double rate, double hz);

}  // namespace mervo::test

// Skips the test, saying why, when the daemon could not run here.
#define MERVO_REQUIRE_PULSE(daemon) \
  if (!(daemon).Running()) GTEST_SKIP() << "no PulseAudio daemon: " << (daemon).Why()
