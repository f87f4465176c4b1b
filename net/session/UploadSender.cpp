/*
 * Cuts a file into fixed-size blocks and sends them on a SessionThread, one CSvrRequest per block,
 * reading each block fresh from disk. The worker repeats SendStep with a short pause until the
 * last block is accepted or a stop arrives. nextBlock_ is the only progress state and moves
 * forward only after a send succeeds, so a failed step retries the same block. The login and
 * server address are taken from the session's LoginState at every step.
 */
#include "net/session/UploadSender.h"

#include "core/UniqueFd.h"
#include "net/CSvrRequest.h"
#include "net/Message.h"
#include "net/session/ClientSession.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>

namespace mervo {
namespace {

constexpr std::chrono::milliseconds kStepPause{2};

// Reads exactly `size` bytes at `offset`; false on any shortfall.
bool ReadBlockAt(const std::string& path, uint64_t offset, uint8_t* data, size_t size) {
  // The file is reopened for each block. pread loops over short reads, and end of file (0) or an
  // error fails the block.
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.Valid()) return false;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd.Get(), data + done, size - done,
                              static_cast<off_t>(offset + done));
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

UploadBlocks PlanBlocks(uint64_t size) {
  // Example: 2500 bytes gives 3 blocks with 452 bytes in the last; 2048 gives 2 full blocks; 0
  // gives a count of 0.
  if (size % kBlockDataBytes == 0)
    return {static_cast<uint32_t>(size / kBlockDataBytes), static_cast<uint32_t>(kBlockDataBytes)};
  return {static_cast<uint32_t>(size / kBlockDataBytes + 1),
          static_cast<uint32_t>(size % kBlockDataBytes)};
}

bool UploadSender::Start(UploadJob job, Progress progress) {
  // Joining any earlier sender before nextBlock_ is reset keeps an old thread from writing it.
  Stop();
  nextBlock_ = 0;
  return thread_.Start([this, job = std::move(job), progress = std::move(progress)](
                           const StopToken& stop) {
    while (!stop.StopRequested()) {
      if (SendStep(job, stop, progress)) return;
      if (SleepUnlessStopped(stop, kStepPause)) return;
    }
  });
}

void UploadSender::Stop() { thread_.Stop(); }

bool UploadSender::SendStep(const UploadJob& job, const StopToken& stop,
                            const Progress& progress) {
  // While nobody is logged in (the server dropped the login) nothing is sent.
  const auto login = session_.Login().Get();
  if (!login.LoggedIn() || login.serverAddress.empty()) return false;
  const uint32_t index = nextBlock_.load();
  BlockRecord record;
  record.index = index;
  // Only the final block uses the planned short length.
  record.length = index + 1 == job.blocks.count ? job.blocks.lastBlockBytes
                                                : static_cast<uint32_t>(kBlockDataBytes);
  record.remoteName = job.remoteName;
  if (!ReadBlockAt(job.localPath, uint64_t{index} * kBlockDataBytes, record.data.data(),
                   record.length))
    return false;
  CSvrRequest request(session_.RequestSettings(stop.WaitFd()), login.serverAddress,
                      login.userName, session_.RequestPort());
  if (!request.SendBlock(record)) return false;
  const uint32_t next = index + 1;
  nextBlock_ = next;
  if (next >= job.blocks.count) return true;
  // Example with 3 blocks: progress gets 33 after block 0 and 66 after block 1, and the last block
  // returns true without a call.
  if (progress) progress(static_cast<int>(uint64_t{next} * 100 / job.blocks.count));
  return false;
}

}  // namespace mervo
