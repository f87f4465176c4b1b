#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mervo::test {

// A PostgreSQL server of the test's own: a cluster made by initdb in a fresh temporary folder,
// listening only on a Unix socket in that folder (on a free port number), with one trusted
// superuser. PostgreSQL refuses to run as root, so when the tests run as root the cluster
// belongs to "nobody" and its programs run as that user. The server is stopped and the folder
// removed when the object goes.
class PostgresServer {
 public:
  PostgresServer();
  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  bool Running() const { return running_; }
  // Why the server is not running (for the skip message).
  const std::string& Why() const { return why_; }
  // A new, empty database on the server: its conninfo, or empty (with a test failure).
  std::string NewDatabase();

 private:
  // Runs `arguments` (a program of the server's installation first), as the cluster's owner
  // when `asOwner`; empty on success, else what went wrong with the program's own output.
  std::string Run(std::vector<std::string> arguments, bool asOwner) const;

  std::string bin_;   // the installation's programs
  std::string dir_;   // the temporary folder: the cluster, its socket and its log
  uint16_t port_ = 0;
  bool running_ = false;
  std::string why_;
  int databases_ = 0;
};

// The one server a test program shares, started on first use.
PostgresServer& SharedPostgres();

}  // namespace mervo::test

// Skips the test, saying why, when PostgreSQL cannot run here.
#define MERVO_REQUIRE_POSTGRES(server) \
  if (!(server).Running()) GTEST_SKIP() << "no PostgreSQL server: " << (server).Why()
