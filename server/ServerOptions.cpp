/*
 * Turns the server's command-line words into one ServerCommand. ParseServerCommandLine picks the
 * mode from the first word, then walks the rest as name and value pairs. It hands each pair to
 * ApplyOption, which checks the value and writes it into a ServerOptions that starts from its
 * declared defaults. The first bad pair ends the walk with a CommandLineError. The ServerOptions
 * methods then derive file paths from the data folder and the store choice.
 */
#include "server/ServerOptions.h"

#include "net/SocketIo.h"

#include <charconv>

namespace mervo {
namespace {

constexpr long kMaxIdleTimeoutSeconds = 24 * 3600;

// Accepts only a whole decimal number within [low, high], and writes out only on success. "80x"
// stops early, so end misses the text's end. "" and "+80" fail inside from_chars. "70000" is above
// a port's 65535.
template <typename Number>
bool ParseNumber(const std::string& text, long low, long high, Number* out) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return false;
  *out = static_cast<Number>(value);
  return true;
}

// Applies one "--name value" pair; empty on success, else the message.
std::string ApplyOption(const std::string& name, const std::string& value, ServerOptions* run) {
  // A name given twice keeps its last value, since each pair simply overwrites its field; "--db"
  // and "--store" write the same field, so the later of the two wins.
  if (name == "--bind") {
    if (!ParseIPv4(value)) return "--bind needs a dotted IPv4 address: " + value;
    run->bindAddress = value;
  } else if (name == "--tcp-port" || name == "--udp-port" || name == "--notify-port" ||
             name == "--http-port") {
    uint16_t* port = name == "--tcp-port"    ? &run->tcpPort
                     : name == "--udp-port"  ? &run->udpPort
                     : name == "--notify-port" ? &run->notifyPort
                                             : &run->httpPort;
    if (!ParseNumber(value, 0, 65535, port)) return name + " needs a port number: " + value;
  } else if (name == "--data") {
    run->dataDir = value;
  } else if (name == "--db") {
    run->store = {StoreChoice::Kind::kSqlite, value};
  } else if (name == "--store") {
    // The prefix is cut off, so "sqlite:users.db" stores "users.db". A bare "sqlite:" leaves the
    // location empty, and DatabasePath then falls back to users.sqlite in the data folder.
    if (value.starts_with("sqlite:"))
      run->store = {StoreChoice::Kind::kSqlite, value.substr(7)};
    else if (value.starts_with("postgres:"))
      run->store = {StoreChoice::Kind::kPostgres, value.substr(9)};
    else
      return "--store needs sqlite:FILE or postgres:CONNINFO";
  } else if (name == "--idle-timeout") {
    long seconds = 0;
    // Read as a long, kept between 1 second and 24 hours, and only then turned into a duration.
    if (!ParseNumber(value, 1, kMaxIdleTimeoutSeconds, &seconds))
      return "--idle-timeout needs a number of seconds: " + value;
    run->idleTimeout = std::chrono::seconds(seconds);
  } else {
    return "unknown option " + name;
  }
  return {};
}

}  // namespace

const char kServerUsage[] =
    "usage: mervo-server [--bind ADDR] [--tcp-port 8870] [--udp-port 8871] [--notify-port 8872]\n"
    "                    [--http-port 8080] [--data DIR] [--idle-timeout SECONDS]\n"
    "                    [--store sqlite:FILE | --store postgres:CONNINFO | --db FILE]\n"
    "       mervo-server adduser NAME PASSWORD [--store ...] [--db FILE] [--data DIR]\n"
    "       mervo-server migrate [--store ...] [--db FILE] [--data DIR]\n"
    "Servers sharing one postgres: store must share one --data folder.\n";

std::string ServerOptions::DatabasePath() const {
  // Example: dataDir "mervo-data" with no location gives "mervo-data/users.sqlite".
  return store.location.empty() ? dataDir + "/users.sqlite" : store.location;
}

std::string ServerOptions::StoreDescription() const {
  return store.kind == StoreChoice::Kind::kSqlite ? DatabasePath() : "the PostgreSQL store";
}

std::string ServerOptions::ForumPath() const { return dataDir + "/forum.sqlite"; }

ServerCommand ParseServerCommandLine(const std::vector<std::string>& arguments) {
  // Checked before anything else, so a help flag wins even where it stands as another option's
  // value, as in "--data -h".
  for (const std::string& argument : arguments)
    if (argument == "--help" || argument == "-h") return HelpCommand{};
  ServerOptions run;
  size_t first = 0;
  const std::string command = arguments.empty() ? "" : arguments[0];
  const bool addUser = command == "adduser";
  const bool migrate = command == "migrate";
  if (addUser) {
    if (arguments.size() < 3) return CommandLineError{"adduser needs NAME and PASSWORD"};
    if (arguments[1].empty()) return CommandLineError{"the user name is empty"};
    first = 3;
  }
  if (migrate) first = 1;
  // Options are read in pairs from first onward. For "adduser bob pw --data d" the walk starts at
  // index 3. With no command word it starts at 0, and a leading word that is not an option is
  // refused as unknown.
  for (size_t i = first; i < arguments.size(); i += 2) {
    const std::string& name = arguments[i];
    if (i + 1 >= arguments.size()) return CommandLineError{name + " needs a value"};
    // adduser and migrate only use the store and the data folder, so port, bind and timeout
    // options are refused for them.
    if ((addUser || migrate) && name != "--store" && name != "--db" && name != "--data")
      return CommandLineError{command + " takes only --store, --db and --data, not " + name};
    if (auto error = ApplyOption(name, arguments[i + 1], &run); !error.empty())
      return CommandLineError{error};
  }
  if (addUser) return AddUserCommand{arguments[1], arguments[2], run};
  if (migrate) return MigrateCommand{run};
  return run;
}

}  // namespace mervo
