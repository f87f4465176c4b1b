#include "LoopbackServer.h"
#include "net/CSvrRequest.h"
#include "support/PostgresServer.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace mervo {
namespace {

constexpr int kClients = 50;
// Nothing listens there; logins send no notices.
constexpr uint16_t kNotifyPort = 9;

std::unique_ptr<test::LoopbackServer> StartServer(bool postgres) {
  StoreChoice store;
  if (postgres)
    store = {StoreChoice::Kind::kPostgres, test::SharedPostgres().NewDatabase()};
  return std::make_unique<test::LoopbackServer>(kNotifyPort, std::chrono::seconds(90), store);
}

// Logins per second from 50 concurrent clients, each its own connection, against one server
// on SQLite (range 0) or on PostgreSQL (range 1). A login reads the user's record from the
// store and checks the password's slow hash.
void BM_ConcurrentLogins(benchmark::State& state) {
  const bool postgres = state.range(0) != 0;
  if (postgres && !test::SharedPostgres().Running()) {
    state.SkipWithError(("no PostgreSQL server: " + test::SharedPostgres().Why()).c_str());
    return;
  }
  const auto server = StartServer(postgres);
  NetSettings settings;
  settings.timeout = std::chrono::seconds(10);
  std::atomic<int> failures = 0;
  for (auto _ : state) {
    std::vector<std::jthread> clients;
    for (int i = 0; i < kClients; ++i)
      clients.emplace_back([&] {
        CSvrRequest request(settings, "127.0.0.1", "", server->Port());
        if (!request.Login("bob", "secret", "127.0.0.1")) ++failures;
      });
  }
  state.SetItemsProcessed(state.iterations() * kClients);
  if (failures) state.SkipWithError("a login failed");
}
BENCHMARK(BM_ConcurrentLogins)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mervo
