/*
 * Starts a private PulseAudio daemon in a child process, and separately measures one frequency in
 * sampled sound. The constructor checks that the program exists, makes a temporary folder and
 * writes a start-up script into it. It then forks and execs the daemon with its home and runtime
 * paths in that folder, and polls the socket until it accepts, the child exits or fifteen seconds
 * pass. Only after that is PULSE_SERVER set. The destructor and Kill both signal and reap the
 * child, and pid_ at -1 marks that there is no child left to wait for.
 */
#include "support/PulseDaemon.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mervo::test {
namespace {

constexpr char kDaemon[] = "/usr/bin/pulseaudio";

// Only a successful connect counts, so a socket file with nobody accepting on it still reads as
// not ready; the path is copied into the zeroed address with room left for its terminating zero.
bool Answers(const std::string& socketPath) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
  const bool connected =
      ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

}  // namespace

PulseDaemon::PulseDaemon(int micHz) {
  // Returning here leaves pid_ at -1, so Running() is false and why_ carries the skip message.
  if (::access(kDaemon, X_OK) != 0) {
    why_ = std::string(kDaemon) + " is not installed (Debian package pulseaudio)";
    return;
  }
  // No spaces: the daemon's module arguments split at them.
  std::string pattern = (std::filesystem::temp_directory_path() / "mervo-pulse-XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in place, so pattern becomes the name of the folder it made.
  if (!::mkdtemp(pattern.data())) {
    why_ = "cannot make a temporary folder";
    return;
  }
  dir_ = pattern;
  const std::string socketPath = dir_ + "/native";
  std::filesystem::create_directories(dir_ + "/runtime");
  {
    // Scoped so the script is flushed and closed before the daemon is started and reads it.
    std::ofstream script(dir_ + "/daemon.pa");
    script << "load-module module-native-protocol-unix socket=" << socketPath
           << " auth-anonymous=1\n"
           << "load-module module-null-sink sink_name=speakers "
              "sink_properties=device.description=Speakers\n"
           << "load-module module-sine-source source_name=mic rate=44100 frequency=" << micHz
           << "\n"
           << "set-default-sink speakers\n"
           << "set-default-source mic\n";
  }
  const std::string log = dir_ + "/daemon.log";
  // The child branch below only sets its environment, redirects its output and execs, ending with
  // 126 or 127 when either fails.
  pid_ = ::fork();
  if (pid_ == 0) {
    // A test killed by its time-out takes its daemon with it.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    ::setenv("HOME", dir_.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (dir_ + "/runtime").c_str(), 1);
    ::setenv("PULSE_RUNTIME_PATH", (dir_ + "/runtime").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Both streams go to one log, stderr opened for appending after stdout truncated it, so the
    // parent can show the daemon's complaints.
    if (!std::freopen(log.c_str(), "w", stdout) || !std::freopen(log.c_str(), "a", stderr))
      ::_exit(126);
    const std::string script = "--file=" + dir_ + "/daemon.pa";
    ::execl(kDaemon, "pulseaudio", "-n", script.c_str(), "--daemonize=no",
            "--exit-idle-time=-1", "--use-pid-file=no", "--disallow-exit=yes",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The folder made above stays in dir_ and is removed by the destructor.
  if (pid_ < 0) {
    why_ = "cannot fork";
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!Answers(socketPath)) {
    int status = 0;
    // Gives up when the child has already exited (this waitpid reaps it) or the deadline has
    // passed.
    if (::waitpid(pid_, &status, WNOHANG) == pid_ || std::chrono::steady_clock::now() > deadline) {
      // A result of 0 means the child is still running, as only a time-out leaves it, so it is
      // killed and reaped before the log is read.
      if (::waitpid(pid_, &status, WNOHANG) == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
      }
      // The child is gone, so the destructor and Kill must not signal or wait for this pid.
      pid_ = -1;
      std::ifstream in(log);
      why_ = "the daemon did not start: " +
             std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      return;
    }
    // Polls every 20 ms, so a 15 s deadline allows about 750 tries.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::setenv("PULSE_SERVER", ("unix:" + socketPath).c_str(), 1);
}

// Runs whether or not the start succeeded: a live child is terminated and reaped, PULSE_SERVER is
// cleared and the folder is removed with its log.
PulseDaemon::~PulseDaemon() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  ::unsetenv("PULSE_SERVER");
  if (!dir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
}

// Reaps the child and clears pid_, so the destructor then only cleans the environment and folder.
void PulseDaemon::Kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

// Runs pactl through the shell with stderr merged into the text; it reaches this daemon through
// the inherited PULSE_SERVER, and a failed popen yields an empty string.
std::string PulseDaemon::Pactl(const std::string& args) const {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(("pactl " + args + " 2>&1").c_str(), "r"),
                                             ::pclose);
  std::string out;
  char line[512];
  while (pipe && std::fgets(line, sizeof line, pipe.get())) out += line;
  return out;
}

// Goertzel recurrence over every stride-th sample, for example stride 2 for the left channel of
// interleaved stereo; a sine at `hz` of amplitude A gives about A, such as 0.5 for peaks of 16384,
// and count 0 gives 0.
double ToneAmplitude(const int16_t* first, size_t count, size_t stride, double rate, double hz) {
  const double coefficient = 2 * std::cos(2 * M_PI * hz / rate);
  double s1 = 0, s2 = 0;
  for (size_t i = 0; i < count; ++i) {
    // Dividing by 32768 scales samples to full scale, so the result is a fraction of full scale.
    const double s0 = first[i * stride] / 32768.0 + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  // The recurrence's final two states give the squared magnitude at `hz`; clamping at 0 below
  // keeps rounding from reaching sqrt as a negative.
  const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
  return count ? 2 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(count) : 0;
}

}  // namespace mervo::test
