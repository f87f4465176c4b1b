/*
 * Binds one control of a mixer line and records its id, name and range along with the line's
 * channel count. Reads and writes then move one value per channel, and BindVolumeSlider turns the
 * binding into slider settings.
 */
#include "mixer/CMixerVolume.h"

#include "mixer/MixerLineLookup.h"

namespace mervo {

bool CMixerVolume::Open(MixerNotifySink* owner, uint32_t destinationType, int64_t sourceType,
                        uint32_t controlType) {
  controlId_ = 0;
  minimum_ = maximum_ = 0;
  MixerLine line;
  if (!OpenMixerLine(mixers_, prompts_, owner, destinationType, sourceType,
                     "GetLinInfo Resource faile!", &mixer_, &line))
    return false;
  // Stored before the control lookup, so the channel count is set even when no control of that
  // type is found.
  channels_ = line.channels;
  MixerControl control;
  if (mixer_->GetLineControlByType(line.lineId, controlType, &control) != kMixerOk) return false;
  controlId_ = control.id;
  controlName_ = control.name;
  minimum_ = control.minimum;
  maximum_ = control.maximum;
  return true;
}

int CMixerVolume::GetValues(int64_t* left, int64_t* right) {
  *left = *right = -1;
  std::vector<uint32_t> values;
  if (!mixer_ || mixer_->GetControlDetails(controlId_, channels_, &values) != kMixerOk ||
      values.empty())
    return -1;
  *left = values[0];
  if (channels_ == 2 && values.size() > 1) *right = values[1];
  return 1;
}

bool CMixerVolume::SetValues(uint32_t left, uint32_t right) {
  if (!mixer_) return false;
  std::vector<uint32_t> values{left};
  // A mono line takes only `left`; `right` is dropped.
  if (channels_ == 2) values.push_back(right);
  return mixer_->SetControlDetails(controlId_, static_cast<uint32_t>(values.size()), values) ==
         kMixerOk;
}

void CMixerVolume::Close() {
  mixer_.reset();
  controlId_ = 0;
}

VolumeSliderSetting BindVolumeSlider(CMixerVolume& volume) {
  constexpr int64_t kTicksPerRange = 15;
  VolumeSliderSetting setting;
  setting.minimum = volume.GetMin();
  setting.maximum = volume.GetMax();
  // With a maximum of 65535 the ticks fall every 4369 units; a maximum below 15 gives 0.
  setting.tickFrequency = setting.maximum / kTicksPerRange;
  int64_t left = -1;
  int64_t right = -1;
  volume.GetValues(&left, &right);
  setting.position = left < 0 ? setting.minimum : left;
  return setting;
}

}  // namespace mervo
