#pragma once

#include "net/session/SessionThread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace mervo {

class ClientSession;

inline constexpr uint64_t kUploadLimitBytes = 104857600;  // 100 MiB

// How a file of `size` bytes is cut into 1024-byte blocks; an empty file has no blocks.
struct UploadBlocks {
  uint32_t count = 0;
  uint32_t lastBlockBytes = 0;
};
UploadBlocks PlanBlocks(uint64_t size);

struct UploadJob {
  std::string localPath;
  std::string remoteName;  // UTF-8
  UploadBlocks blocks;
};

// Sends an announced upload one block per connection, pausing 2 ms between steps. A block
// that fails (no login, no connection, refused, short read) is tried again at the next step
// without limit. After the last block is taken the thread ends by itself; the server's
// completion notice tells the rest. Stop wakes the thread wherever it waits and joins it.
class UploadSender {
 public:
  // Called on the sender's thread with the new percentage after each block but the last.
  using Progress = std::function<void(int percent)>;

  explicit UploadSender(ClientSession& session) : session_(session) {}
  UploadSender(const UploadSender&) = delete;
  UploadSender& operator=(const UploadSender&) = delete;

  // Stops any earlier upload first.
  bool Start(UploadJob job, Progress progress);
  void Stop();
  // Whether a sender thread exists (also one that ended after the last block).
  bool Exists() const { return thread_.Exists(); }
  bool Sending() const { return thread_.Active(); }
  uint32_t NextBlock() const { return nextBlock_.load(); }

 private:
  // One block; true when it was the last one.
  bool SendStep(const UploadJob& job, const StopToken& stop, const Progress& progress);

  ClientSession& session_;
  std::atomic<uint32_t> nextBlock_{0};
  SessionThread thread_;
};

}  // namespace mervo
