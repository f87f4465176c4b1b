#pragma once

#include "platform/wave/WaveTypes.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace mervo {

// What a recording engine calls on the page that owns it, always on the engine's thread.
class RecordOwner {
 public:
  // After the engine's own handling of each device notice (955–960): the page learns here that
  // a take or a playback has ended (the close notices).
  virtual void RecordNotify(WaveNotice /*notice*/) {}

 protected:
  ~RecordOwner() = default;
};

// The owner of an engine that runs without a page (the command-line tools): every notice goes
// to one function.
class RecordNoticeFunction final : public RecordOwner {
 public:
  explicit RecordNoticeFunction(std::function<void(WaveNotice)> onNotice)
      : onNotice_(std::move(onNotice)) {}
  void RecordNotify(WaveNotice notice) override {
    if (onNotice_) onNotice_(notice);
  }

 private:
  std::function<void(WaveNotice)> onNotice_;
};

// The transport buttons of the professional page, in the order the engine names them.
struct PraTransportButtons {
  bool skipStart = false;
  bool play = false;
  bool record = false;
  bool pause = false;
  bool stop = false;
  bool skipEnd = false;
  bool save = false;

  bool operator==(const PraTransportButtons&) const = default;
};

// What CPraRecord adds for the professional page.
class PraRecordOwner : public RecordOwner {
 public:
  // Sets the position slider's range to 0 … `range` and its position, both in position units,
  // and the seconds field.
  virtual void Progress(uint32_t position, uint32_t range) = 0;
  virtual void EnableButtons(const PraTransportButtons& buttons) = 0;

 protected:
  ~PraRecordOwner() = default;
};

}  // namespace mervo
