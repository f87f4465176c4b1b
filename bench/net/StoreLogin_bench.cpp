#include "LoopbackServer.h"
#include "net/CSvrRequest.h"
#include "support/PostgresServer.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace mervo {
namespace {

constexpr int kClients = 50;
constexpr uint32_t kBlocksPerUpload = 40;
// Nothing listens there; completion notices go nowhere.
constexpr uint16_t kNotifyPort = 9;

// The communities measured, by the benchmark's argument.
enum Setup { kOneOnSqlite, kOneOnPostgres, kTwoOnPostgres };

struct Community {
  test::TempDir shared{"mervo-bench"};
  std::vector<std::unique_ptr<test::LoopbackServer>> servers;

  test::LoopbackServer& For(int client) { return *servers[client % servers.size()]; }
};

// One server on SQLite, or one or two servers over one PostgreSQL database and one data
// folder; nullptr (with the reason) when PostgreSQL cannot run here.
std::unique_ptr<Community> StartCommunity(Setup setup, benchmark::State& state) {
  auto community = std::make_unique<Community>();
  StoreChoice store;
  if (setup != kOneOnSqlite) {
    if (!test::SharedPostgres().Running()) {
      state.SkipWithError(("no PostgreSQL server: " + test::SharedPostgres().Why()).c_str());
      return nullptr;
    }
    store = {StoreChoice::Kind::kPostgres, test::SharedPostgres().NewDatabase()};
  }
  const int count = setup == kTwoOnPostgres ? 2 : 1;
  for (int i = 0; i < count; ++i)
    community->servers.push_back(std::make_unique<test::LoopbackServer>(
        kNotifyPort, std::chrono::seconds(90), store, community->shared.File("data")));
  return community;
}

// Runs `client(i)` on kClients threads at once and waits for them all.
template <typename Client>
void AllAtOnce(Client&& client) {
  std::vector<std::jthread> clients;
  for (int i = 0; i < kClients; ++i) clients.emplace_back([&client, i] { client(i); });
}

void EverySetup(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("setup")
      ->Arg(kOneOnSqlite)
      ->Arg(kOneOnPostgres)
      ->Arg(kTwoOnPostgres)
      ->UseRealTime()
      ->MinTime(4)
      ->Unit(benchmark::kMillisecond);
}

NetSettings Settings() {
  NetSettings settings;
  settings.timeout = std::chrono::seconds(20);
  return settings;
}

// Logins per second from 50 concurrent clients, each its own connection, spread over the
// servers. A login reads the user's record from the store, checks the password's slow hash and
// writes the session.
void BM_ConcurrentLogins(benchmark::State& state) {
  const auto community = StartCommunity(static_cast<Setup>(state.range(0)), state);
  if (!community) return;
  std::atomic<int> failures = 0;
  for (auto _ : state)
    AllAtOnce([&](int i) {
      CSvrRequest request(Settings(), "127.0.0.1", "", community->For(i).Port());
      if (!request.Login("bob", "secret", "127.0.0.1")) ++failures;
    });
  state.SetItemsProcessed(state.iterations() * kClients);
  if (failures) state.SkipWithError("a login failed");
}
BENCHMARK(BM_ConcurrentLogins)->Apply(EverySetup);

// Blocks per second from 50 concurrent clients, each a user of its own uploading a 40-block
// file, its blocks sent in turn to each server. A block checks the session, finds the upload,
// writes 1024 bytes at its offset and counts the block in the store; the last one finishes the
// file.
void BM_ConcurrentBlocks(benchmark::State& state) {
  const auto community = StartCommunity(static_cast<Setup>(state.range(0)), state);
  if (!community) return;
  std::string error;
  for (int i = 0; i < kClients; ++i)
    if (!community->servers[0]->Server().Users().SetUser("singer" + std::to_string(i), "pw",
                                                         &error))
      return state.SkipWithError(error.c_str());
  std::atomic<int> failures = 0;
  AllAtOnce([&](int i) {
    CSvrRequest request(Settings(), "127.0.0.1", "", community->For(i).Port());
    if (!request.Login("singer" + std::to_string(i), "pw", "127.0.0.1")) ++failures;
  });
  const std::string file(kBlocksPerUpload * kBlockDataBytes, 'b');
  for (auto _ : state)
    AllAtOnce([&](int i) {
      const std::string user = "singer" + std::to_string(i);
      if (!CSvrRequest(Settings(), "127.0.0.1", user, community->For(i).Port())
               .StartUpload("Music\\mp3", kBlocksPerUpload)) {
        ++failures;
        return;
      }
      for (uint32_t block = 0; block < kBlocksPerUpload; ++block)
        if (!CSvrRequest(Settings(), "127.0.0.1", user, community->For(i + block).Port())
                 .SendBlock(test::FileBlock(file, block, "Music\\mp3")))
          ++failures;
    });
  state.SetItemsProcessed(state.iterations() * kClients * kBlocksPerUpload);
  if (failures) state.SkipWithError("a request failed");
}
BENCHMARK(BM_ConcurrentBlocks)->Apply(EverySetup);

}  // namespace
}  // namespace mervo
