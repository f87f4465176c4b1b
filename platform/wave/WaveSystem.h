#pragma once

#include "core/WavFile.h"
#include "platform/wave/WaveTypes.h"

#include <memory>
#include <string>

namespace mervo {

// Receives a device's notices on the thread that opened the device, in the order the device
// sent them, one at a time. `header` is set for the done and data notices only. A sink that is
// destroyed drops the notices still on their way to it.
class WaveNoticeSink {
 public:
  WaveNoticeSink() : alive_(std::make_shared<WaveNoticeSink*>(this)) {}
  WaveNoticeSink(const WaveNoticeSink&) = delete;
  WaveNoticeSink& operator=(const WaveNoticeSink&) = delete;

  virtual void OnWaveNotice(WaveNotice notice, WaveHeader* header) = 0;

  std::weak_ptr<WaveNoticeSink*> Token() const { return alive_; }

 protected:
  virtual ~WaveNoticeSink() = default;

 private:
  std::shared_ptr<WaveNoticeSink*> alive_;
};

// Operations shared by an open capture and an open output device. Every call is made on the
// thread that opened the device.
class WaveDevice {
 public:
  virtual ~WaveDevice() = default;
  WaveDevice() = default;
  WaveDevice(const WaveDevice&) = delete;
  WaveDevice& operator=(const WaveDevice&) = delete;

  virtual WaveResult Prepare(WaveHeader* header) = 0;
  virtual WaveResult Unprepare(WaveHeader* header) = 0;
  // Every queued buffer comes back at once, each with its notice, in queue order.
  virtual WaveResult Reset() = 0;
  // Fails with kWaveStillPlaying while buffers are queued; otherwise sends the close notice.
  virtual WaveResult Close() = 0;
  // Frames the device lost to overruns or underruns since it was opened.
  virtual uint64_t LostFrames() const = 0;
};

// A device whose stream is lost for good (a card unplugged, the sound server gone) hands back
// the buffer it was filling or playing with what it holds, and from then on refuses buffers with
// kWaveNoDriver; Reset and Close still work.
class WaveInDevice : public WaveDevice {
 public:
  virtual WaveResult AddBuffer(WaveHeader* header) = 0;
  virtual WaveResult Start() = 0;
  // Stops capture; a buffer partly filled comes back, empty ones stay queued.
  virtual WaveResult Stop() = 0;
  // The mixer that belongs to this device, -1 when none.
  virtual int MixerId() const = 0;
};

class WaveOutDevice : public WaveDevice {
 public:
  // Queues a buffer for playing; output starts with the first write unless paused.
  virtual WaveResult Write(WaveHeader* header) = 0;
  virtual WaveResult Pause() = 0;
  virtual WaveResult Restart() = 0;
};

// One backend's capture and output devices. Device index -1 is the system's default device.
class WaveSystem {
 public:
  virtual ~WaveSystem() = default;

  virtual int CaptureDeviceCount() = 0;
  virtual int OutputDeviceCount() = 0;
  // The product name; false for an index out of range.
  virtual bool CaptureDeviceName(int index, std::string* name) = 0;
  virtual bool OutputDeviceName(int index, std::string* name) = 0;
  // `sink` may be null: the device then sends no notices. On success `device` holds the open
  // device and the open notice is on its way.
  virtual WaveResult OpenCapture(int index, const PcmFormat& format, WaveNoticeSink* sink,
                                 std::unique_ptr<WaveInDevice>* device) = 0;
  virtual WaveResult OpenOutput(int index, const PcmFormat& format, WaveNoticeSink* sink,
                                std::unique_ptr<WaveOutDevice>* device) = 0;
};

}  // namespace mervo
