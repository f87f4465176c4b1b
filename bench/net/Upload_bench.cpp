#include "LoopbackServer.h"
#include "net/CSvrDatagram.h"
#include "net/CSvrRequest.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <random>
#include <string>

namespace mervo {
namespace {

constexpr size_t kFileBytes = 10 * 1024 * 1024;
const uint32_t kLoopback = inet_addr("127.0.0.1");

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Building a block request as SendBlock does, without the network.
void BM_BuildBlockRequest(benchmark::State& state) {
  const std::string file(2048, 'x');
  uint8_t message[kBlockRequestBytes];
  for (auto _ : state) {
    const BlockRecord record = test::FileBlock(file, 1, "Music\\mp3");
    MessageHeader header;
    header.userName = "bob";
    header.command = static_cast<uint16_t>(Command::kSendBlock);
    header.value = BlockIndexHeaderValue(record.index);
    WriteHeader(message, header);
    WriteBlockRecord(message + kHeaderBytes, record);
    benchmark::DoNotOptimize(message);
  }
}
BENCHMARK(BM_BuildBlockRequest);

// A 10 MB file to mervo-server on loopback, one connection per 1024-byte block, as the upload
// sender does it (without its 2 ms pause), until the completion notice. The client thread's
// CPU time per block (building, connecting, sending, reading the reply) is reported apart from
// the time spent waiting on the network and the server.
void BM_UploadTenMegabytes(benchmark::State& state) {
  NetSettings settings;
  CSvrDatagram endpoint;
  endpoint.Open(settings);
  endpoint.Bind(INADDR_LOOPBACK, 0);
  test::LoopbackServer server(endpoint.LocalPort());
  CSvrRequest(settings, "127.0.0.1", "", server.Port()).Login("bob", "secret", "127.0.0.1");
  std::string file(kFileBytes, '\0');
  std::mt19937 random(10);
  for (char& c : file) c = static_cast<char>(random());
  const uint32_t blocks = test::BlockCount(file.size());

  double clientCpu = 0;
  double wall = 0;
  size_t sent = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuSeconds();
    if (!CSvrRequest(settings, "127.0.0.1", "bob", server.Port()).StartUpload("Music\\mp3", blocks)) {
      state.SkipWithError("upload refused");
      return;
    }
    for (uint32_t i = 0; i < blocks; ++i) {
      if (!CSvrRequest(settings, "127.0.0.1", "bob", server.Port())
               .SendBlock(test::FileBlock(file, i, "Music\\mp3"))) {
        state.SkipWithError("block refused");
        return;
      }
    }
    clientCpu += ThreadCpuSeconds() - cpuStart;
    sent += blocks;
    bool done = false;
    while (!done && endpoint.WaitReadable(std::chrono::milliseconds(5000))) {
      uint8_t buffer[2048];
      uint32_t sender = 0;
      const long n = endpoint.ReceiveFrom(buffer, sizeof buffer, &sender, nullptr);
      const auto notice = AcceptNotification(buffer, n, sender, kLoopback);
      done = notice && notice->command == static_cast<uint16_t>(Command::kUploadDone);
    }
    if (!done) {
      state.SkipWithError("no completion notice");
      return;
    }
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["blocks_per_s"] = benchmark::Counter(static_cast<double>(sent) / wall);
  state.counters["client_cpu_us_per_block"] = benchmark::Counter(1e6 * clientCpu / sent);
  state.counters["wait_us_per_block"] = benchmark::Counter(1e6 * (wall - clientCpu) / sent);
  state.SetBytesProcessed(static_cast<int64_t>(sent * kBlockDataBytes));
}
BENCHMARK(BM_UploadTenMegabytes)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace mervo
