#pragma once

#include "platform/mixer/MixerSystem.h"

#include <cstdint>
#include <memory>

namespace mervo {

class Prompts;

// The mute switch of one mixer line (0 = sound on, 1 = muted). Reads give -1 and writes do
// nothing while no mixer is open or no switch is bound.
class CMixerMute {
 public:
  CMixerMute(MixerSystem& mixers, Prompts& prompts) : mixers_(mixers), prompts_(prompts) {}
  CMixerMute(const CMixerMute&) = delete;
  CMixerMute& operator=(const CMixerMute&) = delete;

  // Binds the mute switch of the line; `sourceType` -1 means the destination line itself.
  // `owner` receives the mixer's change notices and may be null. True when a switch is bound.
  bool Open(MixerNotifySink* owner, uint32_t destinationType, int64_t sourceType);
  void SetMute(uint32_t value);
  int GetMute();
  void Close();

 private:
  MixerSystem& mixers_;
  Prompts& prompts_;
  uint32_t controlId_ = 0;
  std::unique_ptr<MixerDevice> mixer_;
};

}  // namespace mervo
