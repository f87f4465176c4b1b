/*
 * Runs the server program: parses the command line and either prints usage, stores one user, opens
 * the store alone, or runs the community server until SIGINT or SIGTERM. Exit status is 2 for a
 * bad command line, 1 when the store cannot be opened or a step fails, and 0 otherwise. The
 * add-user and migrate commands share OpenStore, which makes the SQLite folders first. The run
 * command starts the server, waits on the main thread for a stop signal, and then lets requests in
 * progress drain for up to 20 seconds.
 */
#include "server/CommunityServer.h"
#include "server/MakeStore.h"
#include "server/ServerOptions.h"
#include "server/UserStore.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Long enough for any request in progress to end within its own deadline (the web site's is
// the longest, 15 s).
constexpr std::chrono::seconds kDrainTime{20};

// The store the options choose, opened (its folders made first); nullptr after saying why not.
std::unique_ptr<mervo::Store> OpenStore(const mervo::ServerOptions& options) {
  // Only the SQLite choice needs local folders: both the main database and the forum file get
  // their parent folders made. Errors here are ignored, so Open below decides whether the store
  // can be used.
  if (options.store.kind == mervo::StoreChoice::Kind::kSqlite) {
    std::error_code ignored;
    for (const auto& file : {options.DatabasePath(), options.ForumPath()}) {
      const auto folder = std::filesystem::path(file).parent_path();
      // A bare file name such as "users.db" has an empty parent, so nothing is made for it.
      if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
    }
  }
  auto store = mervo::MakeStore(options);
  std::string error;
  if (store->Open(&error)) return store;
  std::fprintf(stderr, "mervo-server: %s\n", error.c_str());
  return nullptr;
}

int AddUser(const mervo::AddUserCommand& command) {
  const auto store = OpenStore(command.options);
  if (!store) return 1;
  std::string error;
  // SetUser also replaces the password of an existing name, so running the command twice for one
  // user changes the password rather than failing.
  if (!mervo::UserStore(*store).SetUser(command.name, command.password, &error)) {
    std::fprintf(stderr, "mervo-server: %s\n", error.c_str());
    return 1;
  }
  std::printf("user %s stored in %s\n", command.name.c_str(),
              command.options.StoreDescription().c_str());
  return 0;
}

int Migrate(const mervo::MigrateCommand& command) {
  // Opening the store is the command's only work; the message is printed once Open succeeds.
  if (!OpenStore(command.options)) return 1;
  std::printf("%s is at the newest schema version\n", command.options.StoreDescription().c_str());
  return 0;
}

int Run(const mervo::ServerOptions& options) {
  // The signals are taken by sigwait below, never by a handler running inside a worker.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // The signals are blocked before the server starts, so every thread it creates inherits the mask
  // and a stop signal stays pending until sigwait takes it on this thread.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  mervo::CommunityServer server(options);
  std::string error;
  if (!server.Start(&error)) {
    std::fprintf(stderr, "mervo-server: %s\n", error.c_str());
    return 1;
  }
  std::printf("mervo-server: requests on %s:%u (TCP), keep-alive on UDP %u, notices to port %u, "
              "web site on http://%s:%u/site/, data in %s\n",
              options.bindAddress.c_str(), server.TcpPort(), server.UdpPort(), options.notifyPort,
              options.bindAddress.c_str(), server.HttpPort(), options.dataDir.c_str());
  // The start-up line is flushed before the thread blocks, so it shows at once even when stdout is
  // a pipe or a file.
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stopSignals, &signal);
  server.Shutdown(kDrainTime);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // argv[0] is skipped; only the arguments are parsed.
  const auto command = mervo::ParseServerCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (const auto* error = std::get_if<mervo::CommandLineError>(&command)) {
    std::fprintf(stderr, "mervo-server: %s\n%s", error->message.c_str(), mervo::kServerUsage);
    return 2;
  }
  if (std::holds_alternative<mervo::HelpCommand>(command)) {
    std::fputs(mervo::kServerUsage, stdout);
    return 0;
  }
  if (const auto* addUser = std::get_if<mervo::AddUserCommand>(&command)) return AddUser(*addUser);
  if (const auto* migrate = std::get_if<mervo::MigrateCommand>(&command)) return Migrate(*migrate);
  return Run(std::get<mervo::ServerOptions>(command));
}
