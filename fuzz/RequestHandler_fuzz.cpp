// The server's protocol over any request, from a client that is logged in and from one that is
// not: a refusal or no reply, never a crash.
#include "net/Message.h"
#include "net/PasswordDigest.h"
#include "server/RequestHandler.h"
#include "server/SqliteStore.h"
#include "server/UploadStore.h"
#include "server/UserStore.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kLoggedInPeer = 0x0100007F;  // 127.0.0.1
constexpr uint32_t kOtherPeer = 0x0200007F;

// Logins hash for every try; a work factor of one lets the campaign reach its counts.
constexpr int kFuzzHashIterations = 1;

// A made-up folder for a server's users and uploads.
std::string MakeFolder() {
  std::string path = "/tmp/mervo-server-fuzz-XXXXXX";
  if (!mkdtemp(path.data())) std::abort();
  return path;
}

// A server with the user "bob" logged in from kLoggedInPeer.
struct Server {
  Server()
      : folder(MakeFolder()),
        users(store, kFuzzHashIterations),
        uploads(folder, store),
        handler(users, uploads, store) {
    std::string error;
    if (!store.Open(&error) ||
        !uploads.Prepare(&error) || !users.SetUser("bob", "secret", &error))
      std::abort();
    std::vector<uint8_t> login(mervo::kMessageBlockBytes);
    mervo::MessageHeader header;
    header.command = static_cast<uint16_t>(mervo::Command::kLogin);
    mervo::WriteHeader(login.data(), header);
    mervo::WriteLoginBody(login.data() + mervo::kHeaderBytes,
                          {"bob", mervo::PasswordDigest("secret"), 0});
    handler.Handle(login.data(), login.size(), kLoggedInPeer);
  }
  ~Server() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  std::string folder;
  mervo::SqliteStore store{folder + "/users.sqlite", folder + "/forum.sqlite"};
  mervo::UserStore users;
  mervo::UploadStore uploads;
  mervo::RequestHandler handler;
};

// Uploads fill the folder; a fresh server now and then keeps a long campaign within the disk.
constexpr int kRunsPerServer = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<Server> server;
  static int runs = 0;
  if (!server || ++runs % kRunsPerServer == 0) {
    server.reset();
    server = std::make_unique<Server>();
  }
  if (size == 0) return 0;
  // The first byte chooses the sender, the rest is the request as one connection delivers it.
  const uint32_t peer = (data[0] & 1) ? kLoggedInPeer : kOtherPeer;
  const std::vector<uint8_t> request(data + 1, data + size);
  (void)server->handler.Handle(request.data(), request.size(), peer);
  (void)server->handler.HandleKeepAlive(request.data(), request.size(), peer);
  return 0;
}
