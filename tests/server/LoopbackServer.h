#pragma once

#include "net/Message.h"
#include "net/NetSettings.h"
#include "server/CommunityServer.h"
#include "support/TempDir.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace mervo::test {

// A mervo-server on loopback ports of the system's choosing, with its data in a private folder
// and one user, "bob" with password "secret", already added; its store is SQLite in that
// folder unless `store` names another. Servers sharing a store share a data folder, given as
// `dataDir`.
class LoopbackServer {
 public:
  explicit LoopbackServer(uint16_t notifyPort,
                          std::chrono::seconds idleTimeout = std::chrono::seconds(90),
                          StoreChoice store = {}, std::string dataDir = {});

  bool Started() const { return started_; }
  uint16_t Port() { return server_.TcpPort(); }
  uint16_t UdpPort() { return server_.UdpPort(); }
  CommunityServer& Server() { return server_; }

 private:
  static ServerOptions Options(const TempDir& temp, uint16_t notifyPort,
                               std::chrono::seconds idleTimeout, StoreChoice store,
                               std::string dataDir);

  TempDir temp_{"mervo-server"};
  CommunityServer server_;
  bool started_ = false;
};

// Block `index` of `file` as the upload sender fills it.
BlockRecord FileBlock(std::string_view file, uint32_t index, const std::string& remoteName);
uint32_t BlockCount(size_t fileBytes);

}  // namespace mervo::test
