#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace mervo {

// Result of a wave-device call: 0 for success, otherwise one of the codes below.
using WaveResult = uint32_t;

inline constexpr WaveResult kWaveOk = 0;
inline constexpr WaveResult kWaveError = 1;          // unspecified failure of the device
inline constexpr WaveResult kWaveBadDeviceId = 2;
inline constexpr WaveResult kWaveAllocated = 4;      // the device is busy
inline constexpr WaveResult kWaveInvalidHandle = 5;  // the device is closed
inline constexpr WaveResult kWaveNoDriver = 6;
inline constexpr WaveResult kWaveNoMemory = 7;       // too many buffers queued
inline constexpr WaveResult kWaveNotSupported = 8;
inline constexpr WaveResult kWaveInvalidParam = 11;
inline constexpr WaveResult kWaveBadFormat = 32;
inline constexpr WaveResult kWaveStillPlaying = 33;  // buffers are still queued
inline constexpr WaveResult kWaveUnprepared = 34;

// The text for a result code, at most kWaveErrorTextMaxChars characters. `capture` picks the
// wording of the capture side where the two differ.
inline constexpr size_t kWaveErrorTextMaxChars = 100;
std::string WaveErrorText(WaveResult code, bool capture);

// Notices a device sends to its owner; the numbers are the ones the engines dispatch on.
enum class WaveNotice : uint32_t {
  kOutputOpen = 955,
  kOutputClose = 956,
  kOutputDone = 957,
  kCaptureOpen = 958,
  kCaptureClose = 959,
  kCaptureData = 960,
  // The device stopped working (its start or a transfer failed for good). It keeps the buffers
  // it holds until a reset returns them; the owner ends the take with what it has.
  kOutputFailed = 961,
  kCaptureFailed = 962,
};

// One buffer handed to a device. The owner keeps the header and its data; between queueing and
// the done or data notice the device holds them and the owner must not touch either. The flags
// are the one field both sides read while the device holds the buffer (the owner asks whether a
// buffer is queued), so they are atomic; a header is copied only while no device holds it.
struct WaveHeader {
  static constexpr uint32_t kDone = 0x1;
  static constexpr uint32_t kPrepared = 0x2;
  static constexpr uint32_t kInQueue = 0x10;

  WaveHeader() = default;
  WaveHeader(uint8_t* data, uint32_t bufferLength, uint32_t bytesRecorded, uintptr_t user,
             uint32_t flags)
      : data(data), bufferLength(bufferLength), bytesRecorded(bytesRecorded), user(user),
        flags(flags) {}
  WaveHeader(const WaveHeader& other) { *this = other; }
  WaveHeader& operator=(const WaveHeader& other) {
    data = other.data;
    bufferLength = other.bufferLength;
    bytesRecorded = other.bytesRecorded;
    user = other.user;
    flags.store(other.flags.load());
    return *this;
  }

  uint8_t* data = nullptr;
  uint32_t bufferLength = 0;   // bytes of `data`
  uint32_t bytesRecorded = 0;  // capture: bytes filled
  uintptr_t user = 0;          // the owner's value, handed back untouched
  std::atomic<uint32_t> flags{0};
};

}  // namespace mervo
