#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace mervo::test {

// A real SOCKS5 proxy started by a test on a loopback port, in its own process group, and
// stopped with SIGTERM and a wait when the object goes.
class ProxyProcess {
 public:
  // Nothing is started when the program is not installed (Running() tells).
  ProxyProcess(const std::string& program, const std::vector<std::string>& arguments,
               uint16_t port, const std::string& logFile);
  ~ProxyProcess();
  ProxyProcess(const ProxyProcess&) = delete;
  ProxyProcess& operator=(const ProxyProcess&) = delete;

  // Whether the proxy accepts connections on its port.
  bool Running() const { return running_; }

  // The full path of an installed program (searched in PATH and the sbin folders), or empty.
  static std::string Find(const std::string& program);

 private:
  pid_t pid_ = -1;
  bool running_ = false;
};

}  // namespace mervo::test
