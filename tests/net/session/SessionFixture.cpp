/*
 * Implements the session test fixture and a recorder for session notices. RecordedNotices appends
 * each notice under a mutex and wakes every waiter. Next hands notices out in arrival order by
 * advancing a read index, so each one is taken once, while Count still includes those already
 * taken. SessionOnServer opens a probe session to learn a free endpoint port, starts the loopback
 * server aimed at that port, then binds the real session to the same port and routes its notices
 * into the recorder. Teardown stops the session's channel before the server.
 */
#include "SessionFixture.h"

#include <gtest/gtest.h>

namespace mervo::test {

std::optional<int> RecordedNotices::Next(std::chrono::milliseconds within) {
  std::unique_lock lock(mutex_);
  // The predicate also guards against spurious wakeups. A false result means no unread notice came
  // within the wait: with two recorded and two taken, the call waits the full period and returns
  // nothing.
  if (!changed_.wait_for(lock, within, [&] { return taken_ < notices_.size(); }))
    return std::nullopt;
  return notices_[taken_++];
}

size_t RecordedNotices::Count() const {
  std::lock_guard lock(mutex_);
  return notices_.size();
}

void RecordedNotices::Add(int notice) {
  std::lock_guard lock(mutex_);
  notices_.push_back(notice);
  changed_.notify_all();
}

NetSettings QuickSettings() {
  NetSettings settings;
  settings.timeout = std::chrono::milliseconds(5000);
  return settings;
}

SessionOnServer::SessionOnServer(std::chrono::seconds idleTimeout,
                                 std::chrono::milliseconds keepAlive) {
  // The session needs its endpoint's port before the server, and the server's ports before
  // the session's requests: a probe session finds the port, the real one reuses it.
  auto probe = std::make_unique<ClientSession>(QuickSettings());
  EXPECT_TRUE(probe->OpenEndpoint(0));
  const uint16_t endpoint = probe->EndpointPort();
  // The probe is dropped before the real session reopens the same endpoint port.
  probe.reset();
  server = std::make_unique<LoopbackServer>(endpoint, idleTimeout);
  session = std::make_unique<ClientSession>(
      QuickSettings(), ServerPorts{server->Port(), server->UdpPort()}, keepAlive);
  EXPECT_TRUE(session->OpenEndpoint(endpoint));
  session->SetNotices(&notices);
}

SessionOnServer::~SessionOnServer() {
  session->StopChannel();
  server->Server().Stop();
}

bool SessionOnServer::LogIn(const std::string& user, const std::string& password) {
  StopToken stop;
  const auto digest = session->RequestLogin(user, password, "127.0.0.1", stop);
  // Only a returned digest is stored as the login. A failed request leaves the login state
  // untouched and makes LogIn return false.
  if (digest) session->Login().SetLogin(user, *digest);
  return digest.has_value();
}

}  // namespace mervo::test
