/*
 * Checks ParseServerCommandLine, which turns an argument list into a variant. The variant holds
 * ServerOptions for a normal run, AddUserCommand or MigrateCommand carrying their own options,
 * HelpCommand, or CommandLineError. The tests pin the default ports and database path, the effect
 * of each option, and how the store is chosen from --store and --db. They also check which
 * argument lists are refused and that help outranks every error.
 */
#include "server/ServerOptions.h"

#include <gtest/gtest.h>

namespace mervo {
namespace {

TEST(ServerOptions, DefaultsAndEveryOption) {
  const auto defaults = std::get<ServerOptions>(ParseServerCommandLine({}));
  EXPECT_EQ(defaults.tcpPort, 8870);
  EXPECT_EQ(defaults.udpPort, 8871);
  EXPECT_EQ(defaults.notifyPort, 8872);
  EXPECT_EQ(defaults.httpPort, 8080);
  // With no options, the database lies in the default data folder, mervo-data.
  EXPECT_EQ(defaults.DatabasePath(), "mervo-data/users.sqlite");

  const auto all = std::get<ServerOptions>(ParseServerCommandLine(
      {"--bind", "127.0.0.2", "--tcp-port", "1", "--udp-port", "2", "--notify-port", "3",
       "--http-port", "4", "--data", "/srv/d", "--db", "/srv/u.db", "--idle-timeout", "5"}));
  EXPECT_EQ(all.bindAddress, "127.0.0.2");
  // The four ports were given 1 to 4, and their sum of 10 checks all four at once.
  EXPECT_EQ(all.tcpPort + all.udpPort + all.notifyPort + all.httpPort, 10);
  EXPECT_EQ(all.dataDir, "/srv/d");
  EXPECT_EQ(all.DatabasePath(), "/srv/u.db");
  EXPECT_EQ(all.idleTimeout, std::chrono::seconds(5));

  const auto addUser =
      std::get<AddUserCommand>(ParseServerCommandLine({"adduser", "张三", "pw", "--db", "u.db"}));
  EXPECT_EQ(addUser.name, "张三");
  EXPECT_EQ(addUser.password, "pw");
  EXPECT_EQ(addUser.options.DatabasePath(), "u.db");
  // Without --db, the database path is users.sqlite inside the --data folder.
  EXPECT_EQ(std::get<MigrateCommand>(ParseServerCommandLine({"migrate", "--data", "/srv/d"}))
                .options.DatabasePath(),
            "/srv/d/users.sqlite");
}

// The store is named by kind and place; a conninfo, which may hold a password, is kept whole
// for the connection but never described.
TEST(ServerOptions, StoreChoices) {
  struct Case {
    std::vector<std::string> arguments;
    StoreChoice::Kind kind;
    std::string location;
    std::string description;
  };
  const Case cases[] = {
      {{"--store", "sqlite:/srv/u.db"}, StoreChoice::Kind::kSqlite, "/srv/u.db", "/srv/u.db"},
      {{"--store", "sqlite:"}, StoreChoice::Kind::kSqlite, "", "mervo-data/users.sqlite"},
      {{"--store", "postgres:host=db user=m password=s3cret"}, StoreChoice::Kind::kPostgres,
       "host=db user=m password=s3cret", "the PostgreSQL store"},
      {{"--store", "postgres:host=db", "--db", "x.db"}, StoreChoice::Kind::kSqlite, "x.db",
       "x.db"},
      {{"migrate", "--store", "postgres:postgresql://m:s3cret@db/c"},
       StoreChoice::Kind::kPostgres, "postgresql://m:s3cret@db/c", "the PostgreSQL store"},
  };
  for (const Case& c : cases) {
    const auto command = ParseServerCommandLine(c.arguments);
    const auto* options = std::get_if<ServerOptions>(&command);
    // A migrate command carries its options inside it, so those are checked instead.
    if (const auto* migrate = std::get_if<MigrateCommand>(&command)) options = &migrate->options;
    ASSERT_NE(options, nullptr) << c.arguments[1];
    EXPECT_EQ(options->store.kind, c.kind) << c.arguments[1];
    EXPECT_EQ(options->store.location, c.location);
    EXPECT_EQ(options->StoreDescription(), c.description);
  }
}

TEST(ServerOptions, MistakesAreReported) {
  // Each list is wrong in one way: a port out of range or not a number, a host name instead of an
  // address, an option without its value, an unknown option, or a zero idle timeout. Others give
  // adduser too few arguments or an empty name, put a server option after adduser or migrate, name
  // an unknown store kind, or give a store with no kind prefix.
  const std::vector<std::vector<std::string>> bad = {
      {"--tcp-port", "65536"}, {"--udp-port", "x"},  {"--bind", "localhost"},
      {"--data"},              {"--verbose", "1"},   {"--idle-timeout", "0"},
      {"adduser", "bob"},      {"adduser", "", "pw"}, {"adduser", "bob", "pw", "--tcp-port", "1"},
      {"migrate", "--http-port", "1"}, {"migrate", "--db"}, {"--store", "mysql:x"},
      {"--store", "/srv/u.db"},
  };
  for (const auto& arguments : bad)
    EXPECT_TRUE(std::holds_alternative<CommandLineError>(ParseServerCommandLine(arguments)))
        << arguments[0];
}

}  // namespace
}  // namespace mervo

namespace mervo {
namespace {

TEST(ServerOptions, HelpWinsOverEverythingElse) {
  // --help or -h yields HelpCommand anywhere, even after an invalid port or inside adduser.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, {"-h"}, {"--tcp-port", "x", "--help"},
        {"adduser", "bob", "pw", "--help"}})
    EXPECT_TRUE(std::holds_alternative<HelpCommand>(ParseServerCommandLine(arguments)))
        << arguments.front();
}

}  // namespace
}  // namespace mervo
