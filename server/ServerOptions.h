#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace mervo {

// Where the store lives: `--store sqlite:PATH` (the default; `--db PATH` says the same) or
// `--store postgres:CONNINFO`, for several servers sharing one community.
struct StoreChoice {
  enum class Kind { kSqlite, kPostgres };
  Kind kind = Kind::kSqlite;
  std::string location;  // the SQLite file (empty: "users.sqlite" in the data folder) or conninfo
};

// How mervo-server runs; the defaults suit a local run from the program directory.
struct ServerOptions {
  std::string bindAddress = "127.0.0.1";
  uint16_t tcpPort = 8870;  // 0: any free port (tests)
  uint16_t udpPort = 8871;
  uint16_t notifyPort = 8872;
  uint16_t httpPort = 8080;  // the community web site
  std::string dataDir = "mervo-data";
  StoreChoice store;
  // A logged-in user not heard from for this long is dropped and told so.
  std::chrono::seconds idleTimeout{90};

  // The SQLite server database's file.
  std::string DatabasePath() const;
  // The store as an operator may read it: the SQLite file, never a conninfo (it may hold a
  // password).
  std::string StoreDescription() const;
  // The forum's file, "forum.sqlite" in the data folder.
  std::string ForumPath() const;
};

struct AddUserCommand {
  std::string name;
  std::string password;
  ServerOptions options;  // only the store and the data folder matter
};

// Brings the database to the newest schema and exits, so an operator can migrate before
// starting the servers of a new version.
struct MigrateCommand {
  ServerOptions options;  // only the store and the data folder matter
};

// "--help" or "-h" anywhere: print the usage and exit successfully.
struct HelpCommand {};

struct CommandLineError {
  std::string message;
};

using ServerCommand =
    std::variant<ServerOptions, AddUserCommand, MigrateCommand, HelpCommand, CommandLineError>;

// `mervo-server [--bind ADDR] [--tcp-port N] [--udp-port N] [--notify-port N] [--http-port N]
//  [--data DIR] [--store sqlite:FILE|postgres:CONNINFO] [--db FILE] [--idle-timeout SECONDS]`
// or `mervo-server adduser NAME PASSWORD [--store ...] [--db FILE] [--data DIR]` or
// `mervo-server migrate [--store ...] [--db FILE] [--data DIR]`; arguments without the program
// name.
ServerCommand ParseServerCommandLine(const std::vector<std::string>& arguments);

extern const char kServerUsage[];

}  // namespace mervo
