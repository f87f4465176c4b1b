#include "net/SocketIo.h"

#include <gtest/gtest.h>

#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace mervo {
namespace {

// A "NetTimeout" of weeks is a wait of weeks, however the milliseconds fit the system call: here
// 2^32 ms + 100 ms, which cut to an int would be 100 ms, and nothing comes but the wake-up.
TEST(WaitForFd, TimeOutsBeyondWhatOnePollTakesStillWaitTheirWholeTime) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  const int wake = ::eventfd(0, EFD_CLOEXEC);
  ASSERT_GE(wake, 0);
  std::thread waker([wake] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const uint64_t one = 1;
    EXPECT_EQ(::write(wake, &one, sizeof one), 8);
  });
  const Milliseconds longest((int64_t{1} << 32) + 100);
  EXPECT_EQ(WaitForFd(pair[0], false, longest, wake), WaitResult::kWoken);
  waker.join();
  for (int fd : {pair[0], pair[1], wake}) ::close(fd);
}

}  // namespace
}  // namespace mervo
