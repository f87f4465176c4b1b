#include "LoopbackServer.h"
#include "core/UniqueFd.h"
#include "net/CSvrDatagram.h"
#include "net/CSvrRequest.h"
#include "net/PasswordDigest.h"
#include "net/SocketIo.h"
#include "server/SqliteStore.h"
#include "server/UserStore.h"
#include "support/TempDir.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <sys/socket.h>

#include <atomic>
#include <thread>
#include <vector>

namespace mervo {
namespace {

constexpr int kClients = 50;
const uint32_t kLoopback = inet_addr("127.0.0.1");

// The server under load from 50 concurrent clients, with range(0) silent connections held open
// the whole time (reopened by a helper as the server drops them).
class IdleLoad {
 public:
  explicit IdleLoad(int idleCount) {
    endpoint_.Open(NetSettings{});
    endpoint_.Bind(INADDR_LOOPBACK, 0);
    server_ = std::make_unique<test::LoopbackServer>(endpoint_.LocalPort());
    for (int i = 0; i < idleCount; ++i) idle_.push_back(Connect());
    if (idleCount > 0) reopener_ = std::thread([this] { KeepIdleOpen(); });
  }
  ~IdleLoad() {
    stop_ = true;
    if (reopener_.joinable()) reopener_.join();
  }
  test::LoopbackServer& Server() { return *server_; }

 private:
  UniqueFd Connect() {
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ConnectWithin(fd.Get(), MakeAddress(kLoopback, server_->Port()), std::chrono::seconds(2));
    return fd;
  }
  // A peer the server dropped reads as closed; it is replaced at once.
  void KeepIdleOpen() {
    while (!stop_) {
      for (UniqueFd& fd : idle_) {
        char byte;
        if (::recv(fd.Get(), &byte, 1, MSG_DONTWAIT) == 0) fd = Connect();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  CSvrDatagram endpoint_;
  std::unique_ptr<test::LoopbackServer> server_;
  std::vector<UniqueFd> idle_;
  std::atomic<bool> stop_{false};
  std::thread reopener_;
};

// Each iteration: 50 clients log in at once. Reported as logins per second.
void BM_LoginsWithIdlePeers(benchmark::State& state) {
  IdleLoad load(static_cast<int>(state.range(0)));
  const uint16_t port = load.Server().Port();
  int64_t logins = 0;
  for (auto _ : state) {
    std::vector<std::thread> clients;
    std::atomic<int> failed{0};
    for (int c = 0; c < kClients; ++c)
      clients.emplace_back([&] {
        if (!CSvrRequest(NetSettings{}, "127.0.0.1", "", port).Login("bob", "secret", ""))
          ++failed;
      });
    for (auto& client : clients) client.join();
    logins += kClients - failed;
  }
  state.counters["logins/s"] = benchmark::Counter(static_cast<double>(logins),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoginsWithIdlePeers)->Arg(0)->Arg(500)->UseRealTime()->Unit(benchmark::kMillisecond);

// Each iteration: 50 clients send 20 blocks each of one announced upload. Reported as blocks
// per second.
void BM_BlocksWithIdlePeers(benchmark::State& state) {
  IdleLoad load(static_cast<int>(state.range(0)));
  const uint16_t port = load.Server().Port();
  CSvrRequest(NetSettings{}, "127.0.0.1", "", port).Login("bob", "secret", "127.0.0.1");
  const std::string file(1024 * 1000, 'x');
  int64_t blocks = 0;
  for (auto _ : state) {
    CSvrRequest(NetSettings{}, "127.0.0.1", "bob", port).StartUpload("Music\\mp3", 1000);
    std::vector<std::thread> clients;
    std::atomic<int> taken{0};
    for (int c = 0; c < kClients; ++c)
      clients.emplace_back([&, c] {
        for (int i = 0; i < 20; ++i)
          if (CSvrRequest(NetSettings{}, "127.0.0.1", "bob", port)
                  .SendBlock(test::FileBlock(file, static_cast<uint32_t>(c * 20 + i), "Music\\mp3")))
            ++taken;
      });
    for (auto& client : clients) client.join();
    blocks += taken;
  }
  state.counters["blocks/s"] = benchmark::Counter(static_cast<double>(blocks),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BlocksWithIdlePeers)->Arg(0)->Arg(500)->UseRealTime()->Unit(benchmark::kMillisecond);

// What a failed login costs the server for a name that exists (wrong password) and one that does
// not: the two should take the same time, so timing tells no names.
void BM_VerifyFailedLogin(benchmark::State& state) {
  test::TempDir temp("users");
  SqliteStore store(temp.File("users.sqlite"), temp.File("forum.sqlite"));
  UserStore users(store);
  std::string error;
  store.Open(&error);
  users.SetUser("bob", "secret", &error);
  const std::string name = state.range(0) ? "bob" : "nobody";
  const std::string digest = PasswordDigest("wrong");
  for (auto _ : state) benchmark::DoNotOptimize(users.Verify(name, digest));
  state.SetLabel(state.range(0) ? "wrong password" : "unknown user");
}
BENCHMARK(BM_VerifyFailedLogin)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mervo
