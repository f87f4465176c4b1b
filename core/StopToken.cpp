#include "core/StopToken.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace mervo {

StopToken::StopToken() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void StopToken::RequestStop() {
  // The flag first: a thread woken by the descriptor must see it set.
  stopped_.store(true, std::memory_order_release);
  // The counter is never read, so once written it stays readable and wakes every wait.
  if (fd_.Valid()) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd_.Get(), &one, sizeof one);
  }
}

}  // namespace mervo
