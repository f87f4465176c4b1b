/*
 * Resolves the program's folder once, from the /proc/self/exe link, and returns that cached copy
 * on every later call.
 */
#include "core/ProgramDir.h"

#include <climits>
#include <unistd.h>

namespace mervo {

std::string ProgramDirectory() {
  static const std::string dir = [] {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string(".");
    std::string exe(buf, static_cast<size_t>(n));
    const auto slash = exe.rfind('/');
    if (slash == std::string::npos) return std::string(".");
    // A program directly under the root keeps "/" rather than an empty string.
    if (slash == 0) return std::string("/");
    return exe.substr(0, slash);
  }();
  return dir;
}

}  // namespace mervo
