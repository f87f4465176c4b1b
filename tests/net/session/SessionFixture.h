#pragma once

#include "LoopbackServer.h"
#include "net/session/ClientSession.h"
#include "net/session/SessionNotices.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace mervo::test {

// Notices as the receiver delivers them, with a wait for the next one.
class RecordedNotices final : public SessionNotices {
 public:
  void NotLoggedIn() override { Add(-1); }
  void UploadFinished(uint32_t value) override { Add(static_cast<int>(value)); }

  // -1 for "not logged in", else the upload value; nothing when none came in time.
  std::optional<int> Next(std::chrono::milliseconds within = std::chrono::milliseconds(5000));
  size_t Count() const;

 private:
  void Add(int notice);
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int> notices_;
  size_t taken_ = 0;
};

NetSettings QuickSettings();

// A session bound to a free loopback port, and the reference server sending its notices there.
struct SessionOnServer {
  explicit SessionOnServer(std::chrono::seconds idleTimeout = std::chrono::seconds(90),
                           std::chrono::milliseconds keepAlive = kKeepAliveInterval);
  ~SessionOnServer();
  bool LogIn(const std::string& user = "bob", const std::string& password = "secret");

  RecordedNotices notices;
  std::unique_ptr<ClientSession> session;
  std::unique_ptr<LoopbackServer> server;
};

}  // namespace mervo::test
