#pragma once

#include <cstdint>

namespace mervo {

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

// What CPraRecord calls on the page that owns it, on the engine's thread.
class PraRecordOwner {
 public:
  virtual ~PraRecordOwner() = default;
  // Sets the position slider's range to 0 … `range` and its position, both in position units,
  // and the seconds field.
  virtual void Progress(uint32_t position, uint32_t range) = 0;
  virtual void EnableButtons(const PraTransportButtons& buttons) = 0;
};

}  // namespace mervo
