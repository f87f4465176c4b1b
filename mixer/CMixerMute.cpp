/*
 * Binds the mute control of one mixer line through OpenMixerLine, then reads or writes it as a
 * single value through the bound control id.
 */
#include "mixer/CMixerMute.h"

#include "mixer/MixerLineLookup.h"

namespace mervo {

bool CMixerMute::Open(MixerNotifySink* owner, uint32_t destinationType, int64_t sourceType) {
  // Reset first, so that a failed Open keeps no control id from an earlier binding.
  controlId_ = 0;
  MixerLine line;
  if (!OpenMixerLine(mixers_, prompts_, owner, destinationType, sourceType,
                     "GetLinInfo Resource out!", &mixer_, &line))
    return false;
  MixerControl control;
  if (mixer_->GetLineControlByType(line.lineId, kMixerControlMute, &control) != kMixerOk)
    return false;
  controlId_ = control.id;
  return true;
}

void CMixerMute::SetMute(uint32_t value) {
  // Any nonzero value is written as 1, so SetMute(5) mutes.
  if (mixer_) mixer_->SetControlDetails(controlId_, 1, {value ? 1u : 0u});
}

int CMixerMute::GetMute() {
  std::vector<uint32_t> values;
  if (!mixer_ || mixer_->GetControlDetails(controlId_, 1, &values) != kMixerOk) return -1;
  return values.at(0) ? 1 : 0;
}

void CMixerMute::Close() {
  mixer_.reset();
  controlId_ = 0;
}

}  // namespace mervo
