#include "core/StopToken.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <thread>

namespace mervo {
namespace {

bool Readable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, timeoutMs) == 1 && (p.revents & POLLIN);
}

TEST(StopToken, WakesAThreadWaitingOnItAndStaysStopped) {
  StopToken stop;
  ASSERT_TRUE(stop.Valid());
  EXPECT_FALSE(stop.StopRequested());
  EXPECT_FALSE(Readable(stop.WaitFd(), 0));

  std::atomic<bool> sawStop{false};
  std::thread waiter([&] {
    // Waits far longer than the test may take: only the token can end the wait in time.
    if (Readable(stop.WaitFd(), 60'000)) sawStop = stop.StopRequested();
  });
  stop.RequestStop();
  waiter.join();
  EXPECT_TRUE(sawStop);

  // Every later wait wakes at once, however many threads look and however often it is asked.
  stop.RequestStop();
  EXPECT_TRUE(Readable(stop.WaitFd(), 0));
  EXPECT_TRUE(Readable(stop.WaitFd(), 0));
  EXPECT_TRUE(stop.StopRequested());
}

}  // namespace
}  // namespace mervo
