#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace mervo {

// How mervo-server runs; the defaults suit a local run from the program directory.
struct ServerOptions {
  std::string bindAddress = "127.0.0.1";
  uint16_t tcpPort = 8870;  // 0: any free port (tests)
  uint16_t udpPort = 8871;
  uint16_t notifyPort = 8872;
  uint16_t httpPort = 8080;  // the community web site
  std::string dataDir = "mervo-data";
  std::string dbPath;  // empty: "users.sqlite" in the data folder
  // A logged-in user not heard from for this long is dropped and told so.
  std::chrono::seconds idleTimeout{90};

  std::string DatabasePath() const;
  // The forum's file, "forum.sqlite" in the data folder.
  std::string ForumPath() const;
};

struct AddUserCommand {
  std::string name;
  std::string password;
  std::string dbPath;
  std::string forumPath;
};

// Brings the database to the newest schema and exits, so an operator can migrate before
// starting the servers of a new version.
struct MigrateCommand {
  std::string dbPath;
  std::string forumPath;
};

// "--help" or "-h" anywhere: print the usage and exit successfully.
struct HelpCommand {};

struct CommandLineError {
  std::string message;
};

using ServerCommand =
    std::variant<ServerOptions, AddUserCommand, MigrateCommand, HelpCommand, CommandLineError>;

// `mervo-server [--bind ADDR] [--tcp-port N] [--udp-port N] [--notify-port N] [--http-port N]
//  [--data DIR] [--db FILE] [--idle-timeout SECONDS]` or
// `mervo-server adduser NAME PASSWORD [--db FILE] [--data DIR]` or
// `mervo-server migrate [--db FILE] [--data DIR]`; arguments without the program name.
ServerCommand ParseServerCommandLine(const std::vector<std::string>& arguments);

extern const char kServerUsage[];

}  // namespace mervo
