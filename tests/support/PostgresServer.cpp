/*
 * Runs a throwaway PostgreSQL server for tests. It finds the newest installed binaries, makes a
 * temporary folder, creates a cluster with trust authentication for user mervo, and starts it
 * listening only on a Unix socket in that folder. Any failed step leaves a reason in why_ and
 * running_ false. NewDatabase adds numbered databases and returns their connection strings. The
 * destructor stops the server and deletes the folder. SharedPostgres builds a single server per
 * process on first use.
 */
#include "support/PostgresServer.h"

#include <gtest/gtest.h>

#include <glob.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace mervo::test {
namespace {

constexpr char kUser[] = "mervo";

// The newest installed server's programs ("/usr/lib/postgresql/15/bin"); empty when none.
std::string FindInstallation() {
  glob_t found{};
  std::vector<std::string> folders;
  // glob returns nonzero when nothing matches, and the list then stays empty.
  if (::glob("/usr/lib/postgresql/*/bin/initdb", 0, nullptr, &found) == 0)
    for (size_t i = 0; i < found.gl_pathc; ++i)
      folders.push_back(std::filesystem::path(found.gl_pathv[i]).parent_path().string());
  ::globfree(&found);
  // Sorting by length first puts "9/bin" before "15/bin", so back() is the highest version.
  std::sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  return folders.empty() ? std::string() : folders.back();
}

uint16_t FreePort() {
  // Binding port 0 on loopback lets the kernel choose a free port, which is read back before the
  // socket closes. The result is 0 if any call fails.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  uint16_t port = 0;
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  if (fd >= 0) ::close(fd);
  return port;
}

}  // namespace

PostgresServer::PostgresServer() : bin_(FindInstallation()) {
  if (bin_.empty()) {
    why_ = "no /usr/lib/postgresql/*/bin/initdb (Debian's postgresql package is not installed)";
    return;
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "mervo-pg-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    why_ = "cannot make a temporary folder";
    return;
  }
  dir_ = pattern;
  // PostgreSQL refuses to run as root, so under root the folder is handed to nobody, who then runs
  // the cluster.
  if (::geteuid() == 0) {
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody || ::chown(dir_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
      why_ = "cannot give the temporary folder to the user nobody";
      return;
    }
  }
  port_ = FreePort();
  // listen_addresses='' turns off TCP, so the port only names the socket file in dir_. fsync=off
  // skips flushing to disk.
  const std::string options = "-k " + dir_ + " -p " + std::to_string(port_) +
                              " -c listen_addresses='' -c fsync=off";
  why_ = Run({"initdb", "-D", dir_ + "/data", "-A", "trust", "-U", kUser, "-E", "UTF8",
              "--locale=C", "--no-sync"},
             true);
  // The server starts only if initdb succeeded, and -w waits until it accepts connections.
  if (why_.empty())
    why_ = Run({"pg_ctl", "-D", dir_ + "/data", "-l", dir_ + "/log", "-w", "-o", options,
                "start"},
               true);
  running_ = why_.empty();
}

PostgresServer::~PostgresServer() {
  // Immediate mode stops the server without a clean shutdown, and -w waits for it to exit.
  if (running_) Run({"pg_ctl", "-D", dir_ + "/data", "-m", "immediate", "-w", "stop"}, true);
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
}

std::string PostgresServer::NewDatabase() {
  // The counter yields the names store1, store2 and so on.
  const std::string name = "store" + std::to_string(++databases_);
  if (const std::string failure = Run({"createdb", "-h", dir_, "-p", std::to_string(port_),
                                       "-U", kUser, name},
                                      false);
      !failure.empty()) {
    // ADD_FAILURE fails the running test but lets it continue, and the caller gets an empty
    // string.
    ADD_FAILURE() << failure;
    return {};
  }
  return "host=" + dir_ + " port=" + std::to_string(port_) + " user=" + kUser +
         " dbname=" + name;
}

std::string PostgresServer::Run(std::vector<std::string> arguments, bool asOwner) const {
  arguments[0] = bin_ + "/" + arguments[0];
  // Under root, owner commands run through runuser as nobody, matching the folder's owner.
  if (asOwner && ::geteuid() == 0)
    arguments.insert(arguments.begin(), {"runuser", "-u", "nobody", "--"});
  const std::string output = dir_ + "/run.out";
  const pid_t child = ::fork();
  if (child == 0) {
    // The cluster's owner must be able to enter the working folder.
    if (::chdir(dir_.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Both stdout and stderr go to run.out, which each call overwrites, so the error text below
    // comes from this run.
    if (!std::freopen(output.c_str(), "w", stdout) || ::dup2(STDOUT_FILENO, STDERR_FILENO) < 0)
      ::_exit(126);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return "cannot run " + arguments[0];
  // An empty string means success; any other return is the failure's description, carrying the raw
  // wait status and the output.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  std::ifstream in(output);
  std::stringstream text;
  text << in.rdbuf();
  return arguments[0] + " failed (status " + std::to_string(status) + "): " + text.str();
}

PostgresServer& SharedPostgres() {
  static PostgresServer server;
  return server;
}

}  // namespace mervo::test
