/*
 * Builds and starts a test server whose TCP, UDP and HTTP ports are zero, so the system chooses
 * them. Its data folder sits inside the object's own temporary folder unless one is passed in, and
 * one user is added once it starts. The file also cuts a file into upload block records the way
 * the sender does. Options is static and reads temp_ during the member initializer list, which
 * works because temp_ is declared before server_ and is therefore built first.
 */
#include "LoopbackServer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace mervo::test {

ServerOptions LoopbackServer::Options(const TempDir& temp, uint16_t notifyPort,
                                      std::chrono::seconds idleTimeout, StoreChoice store,
                                      std::string dataDir) {
  ServerOptions options;
  options.store = std::move(store);
  options.tcpPort = 0;
  options.udpPort = 0;
  options.httpPort = 0;
  options.notifyPort = notifyPort;
  // An empty dataDir means a private "data" folder under temp; servers meant to share a store pass
  // the same non-empty path.
  options.dataDir = dataDir.empty() ? temp.File("data") : std::move(dataDir);
  options.idleTimeout = idleTimeout;
  return options;
}

LoopbackServer::LoopbackServer(uint16_t notifyPort, std::chrono::seconds idleTimeout,
                               StoreChoice store, std::string dataDir)
    : server_(Options(temp_, notifyPort, idleTimeout, std::move(store), std::move(dataDir))) {
  std::string error;
  started_ = server_.Start(&error);
  EXPECT_TRUE(started_) << error;
  EXPECT_TRUE(server_.Users().SetUser("bob", "secret", &error)) << error;
}

BlockRecord FileBlock(std::string_view file, uint32_t index, const std::string& remoteName) {
  BlockRecord record;
  record.index = index;
  const size_t offset = size_t{index} * kBlockDataBytes;
  // A block is full-sized except the last, which takes the remainder; index must be below
  // BlockCount(file.size()) so that offset stays within the file.
  record.length = static_cast<uint32_t>(std::min(kBlockDataBytes, file.size() - offset));
  std::copy_n(file.begin() + offset, record.length, record.data.begin());
  record.remoteName = remoteName;
  return record;
}

uint32_t BlockCount(size_t fileBytes) {
  // Ceiling division: one byte past a whole number of blocks adds a block, and zero bytes give
  // zero blocks.
  return static_cast<uint32_t>((fileBytes + kBlockDataBytes - 1) / kBlockDataBytes);
}

}  // namespace mervo::test
