/*
 * Binds one source line of a capture device's recording destination. The constructor finds the
 * device's mixer by briefly opening the device, opens that mixer and reads the line's volume
 * control through Initialise. SelectAsSource sets the destination's multiple-item switches to this
 * line, and the volume calls read or write all channels at once.
 */
#include "mixer/CRecordLine.h"

namespace mervo {

int CaptureMixerId(WaveSystem& waves, int device) {
  std::unique_ptr<WaveInDevice> capture;
  // No notice target is given; the device is opened only to learn its mixer id and is closed
  // again.
  if (waves.OpenCapture(device, kRecordLineProbeFormat, nullptr, &capture) != kWaveOk) return -1;
  const int id = capture->MixerId();
  capture->Close();
  return id;
}

CRecordLine::CRecordLine(WaveSystem& waves, MixerSystem& mixers, int source, int captureDevice)
    : captureDevice_(captureDevice) {
  if (mixers.Count() == 0) return;
  mixerId_ = CaptureMixerId(waves, captureDevice_);
  // Nobody listens to this mixer's change notices, so none is asked for.
  if (mixerId_ < 0 || mixers.Open(static_cast<uint32_t>(mixerId_), nullptr, &mixer_) != kMixerOk)
    return;
  opened_ = true;
  // A failed Initialise drops the mixer, so the object stays not valid and its volume calls return
  // -1 or do nothing.
  if (!Initialise(source)) {
    mixer_.reset();
    opened_ = initialised_ = false;
  }
}

bool CRecordLine::Initialise(int source) {
  MixerLine destination;
  if (source < 0 || mixer_->GetLineByComponentType(kMixerDstWaveIn, &destination) != kMixerOk ||
      static_cast<uint32_t>(source) >= destination.connections)
    return false;
  MixerLine line;
  if (mixer_->GetSource(destination.destination, static_cast<uint32_t>(source), &line) !=
      kMixerOk)
    return false;
  MixerControl volume;
  if (mixer_->GetLineControlByType(line.lineId, kMixerControlVolume, &volume) != kMixerOk)
    return false;
  // A disabled volume control still completes initialisation, but valid_ stays false and blocks
  // the volume calls.
  valid_ = !(volume.flags & kMixerFlagDisabled);
  lineId_ = line.lineId;
  volumeControlId_ = volume.id;
  channels_ = line.channels;
  sourcePlusOne_ = static_cast<uint32_t>(source) + 1;
  minimum_ = volume.minimum;
  maximum_ = volume.maximum;
  steps_ = volume.steps;
  initialised_ = true;
  return true;
}

void CRecordLine::SelectAsSource() {
  if (!initialised_ || !valid_) return;
  MixerLine destination;
  std::vector<MixerControl> controls;
  if (mixer_->GetLineByComponentType(kMixerDstWaveIn, &destination) != kMixerOk ||
      mixer_->GetLineControls(destination.lineId, &controls) != kMixerOk)
    return;
  for (const MixerControl& control : controls) {
    if (!(control.type & kMixerUnitsBoolean) || !(control.flags & kMixerFlagMultiple)) continue;
    // A uniform control carries one row of items for all channels; otherwise there is one row per
    // destination channel.
    const uint32_t channels = (control.flags & kMixerFlagUniform) ? 1 : destination.channels;
    const uint32_t items = control.multipleItems;
    // The selector lists its items in the reverse order of the source lines.
    std::vector<uint32_t> table(static_cast<size_t>(items) * channels);
    // With 5 items and source 1, sourcePlusOne_ is 2, so only index 3 is set to 1 in each
    // channel's row.
    for (uint32_t c = 0; c < channels; ++c)
      for (uint32_t i = 0; i < items; ++i)
        table[c * items + i] = (static_cast<int64_t>(i) ==
                                static_cast<int64_t>(items) - sourcePlusOne_) ? 1 : 0;
    mixer_->SetControlDetails(control.id, channels, table);
  }
}

int64_t CRecordLine::GetVolume() {
  std::vector<uint32_t> values;
  if (!valid_ || mixer_->GetControlDetails(volumeControlId_, channels_, &values) != kMixerOk ||
      values.empty())
    return -1;
  return values[0];
}

void CRecordLine::SetVolume(int64_t value) {
  if (!valid_ || value < minimum_ || value > maximum_) return;
  mixer_->SetControlDetails(volumeControlId_, channels_,
                            std::vector<uint32_t>(channels_, static_cast<uint32_t>(value)));
}

}  // namespace mervo
