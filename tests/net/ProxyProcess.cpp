/*
 * Starts a real proxy program for the tests and stops it again. The constructor finds the program
 * in PATH or an sbin folder and forks it into its own process group, with its output going to a
 * log file. It then polls every 20 ms, for up to five seconds, until a connect to the port
 * succeeds or the child exits. The destructor sends SIGTERM to the whole group, waits up to five
 * seconds, then falls back to SIGKILL.
 */
#include "ProxyProcess.h"

#include "net/SocketIo.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace mervo::test {
namespace {

constexpr std::chrono::milliseconds kStartWaitMs{5000};
constexpr std::chrono::milliseconds kStopWaitMs{5000};
constexpr std::chrono::milliseconds kPollStepMs{20};

// A non-blocking connect given 200 ms; the socket is closed whatever the outcome.
bool Accepts(uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  const bool ok = ConnectWithin(fd, MakeAddress(inet_addr("127.0.0.1"), port), kPollStepMs * 10);
  CloseFd(fd);
  return ok;
}

// The do-while checks at least once, so even a zero wait reaps a child that has already exited.
bool Reaped(pid_t pid, std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  do {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(kPollStepMs);
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

}  // namespace

std::string ProxyProcess::Find(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(std::string(path ? path : "") + ":/usr/sbin:/sbin:/usr/local/sbin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::string candidate = folder + "/" + program;
    // Empty entries, as from an unset PATH, are skipped, so no candidate is a bare "/program".
    if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

ProxyProcess::ProxyProcess(const std::string& program, const std::vector<std::string>& arguments,
                           uint16_t port, const std::string& logFile) {
  const std::string executable = Find(program);
  if (executable.empty()) return;
  // argv is built before fork, so the child only calls setpgid, dup2, execv and _exit.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(executable.c_str()));
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // If the log cannot be opened, log is -1; dup2 then fails in the child and its output stays
  // where the test's goes.
  const int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // Child and parent both call setpgid, so the group exists whichever runs first, before the
  // destructor may signal -pid_.
  pid_ = ::fork();
  if (pid_ == 0) {
    ::setpgid(0, 0);
    ::dup2(log, STDOUT_FILENO);
    ::dup2(log, STDERR_FILENO);
    ::execv(executable.c_str(), argv.data());
    ::_exit(127);
  }
  if (log >= 0) ::close(log);
  if (pid_ < 0) return;
  ::setpgid(pid_, pid_);
  const auto deadline = std::chrono::steady_clock::now() + kStartWaitMs;
  while (!running_ && std::chrono::steady_clock::now() < deadline) {
    // An early exit, such as a failed execv (status 127) or a rejected config, sets pid_ to -1 so
    // the destructor signals nothing.
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    running_ = Accepts(port);
    if (!running_) std::this_thread::sleep_for(kPollStepMs);
  }
}

ProxyProcess::~ProxyProcess() {
  if (pid_ <= 0) return;
  // The whole group: a proxy may have forked workers of its own.
  ::kill(-pid_, SIGTERM);
  if (!Reaped(pid_, kStopWaitMs)) {
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

}  // namespace mervo::test
