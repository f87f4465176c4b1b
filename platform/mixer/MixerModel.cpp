/*
 * Numbers a backend's mixer model and serves the generic mixer calls over it. A backend fills a
 * MixerModel's destinations, sources and controls, calls Finish to assign line and control IDs,
 * and hands the model to a MixerModelDevice subclass. Lookups, channel counts and range checks
 * happen here, while ReadValues and WriteValues reach the hardware. Values pass between caller and
 * backend as flat arrays of stored channels × items.
 */
#include "platform/mixer/MixerModel.h"

namespace mervo {
namespace {

// Records the line's control count and gives its controls consecutive IDs from the shared counter,
// so IDs stay unique across the whole model.
void NumberControls(MixerModelLine& line, uint32_t* nextId) {
  line.line.controls = static_cast<uint32_t>(line.controls.size());
  for (MixerControl& control : line.controls) control.id = (*nextId)++;
}

}  // namespace

MixerControl MixerVolumeControl(const std::string& lineName, uint32_t maximum) {
  MixerControl control;
  control.type = kMixerControlVolume;
  control.shortName = "Volume";
  control.name = lineName + " Volume";
  control.maximum = maximum;
  control.steps = maximum;
  return control;
}

MixerControl MixerMuteControl(const std::string& lineName) {
  MixerControl control;
  control.type = kMixerControlMute;
  control.flags = kMixerFlagUniform;
  control.shortName = "Mute";
  control.name = lineName + " Mute";
  control.maximum = 1;
  control.steps = 1;
  return control;
}

void MixerModel::Finish() {
  // IDs start at 1 and follow the model's order: a destination's own controls, then its sources'
  // in turn, then the next destination. Finish overwrites every ID and count, so it must run after
  // all lines and controls are in place.
  uint32_t nextId = 1;
  for (uint32_t d = 0; d < destinations.size(); ++d) {
    MixerModelDestination& dest = destinations[d];
    dest.line.line.destination = d;
    dest.line.line.source = kMixerNoSource;
    dest.line.line.lineId = d;
    dest.line.line.connections = static_cast<uint32_t>(dest.sources.size());
    NumberControls(dest.line, &nextId);
    for (uint32_t s = 0; s < dest.sources.size(); ++s) {
      MixerLine& line = dest.sources[s].line;
      line.destination = d;
      line.source = s;
      // The destination sits in the low 16 bits and source + 1 above them, so source IDs start at
      // 0x10000 and stay apart from destination IDs; destination 1, source 2 gives 0x30001.
      line.lineId = 0x10000 * (s + 1) + d;
      line.connections = 0;
      NumberControls(dest.sources[s], &nextId);
    }
  }
}

// Linear search over destinations and their sources; null when no line has that ID, which the
// device turns into kMixerInvalidLine.
const MixerModelLine* MixerModel::FindLine(uint32_t lineId) const {
  for (const MixerModelDestination& dest : destinations) {
    if (dest.line.line.lineId == lineId) return &dest.line;
    for (const MixerModelLine& source : dest.sources)
      if (source.line.lineId == lineId) return &source;
  }
  return nullptr;
}

const MixerControl* MixerModel::FindControl(uint32_t controlId,
                                            const MixerModelLine** line) const {
  // *line is written only on a match, so callers must check the returned pointer before using it.
  auto search = [&](const MixerModelLine& candidate) -> const MixerControl* {
    for (const MixerControl& control : candidate.controls)
      if (control.id == controlId) {
        *line = &candidate;
        return &control;
      }
    return nullptr;
  };
  for (const MixerModelDestination& dest : destinations) {
    if (const MixerControl* found = search(dest.line)) return found;
    for (const MixerModelLine& source : dest.sources)
      if (const MixerControl* found = search(source)) return found;
  }
  return nullptr;
}

uint32_t MixerStoredChannels(const MixerControl& control, const MixerLine& line) {
  // Example: a stereo line's volume stores 2 channels and its uniform mute 1; a line reporting 0
  // channels counts as 1.
  return (control.flags & kMixerFlagUniform) || line.channels == 0 ? 1 : line.channels;
}

MixerModelDevice::MixerModelDevice(MixerModel model, MixerNotifySink* sink)
    : model_(std::move(model)), sink_(sink) {}

MixerResult MixerModelDevice::GetCaps(MixerCaps* caps) {
  caps->name = model_.name;
  caps->destinations = static_cast<uint32_t>(model_.destinations.size());
  return kMixerOk;
}

MixerResult MixerModelDevice::GetDestination(uint32_t destination, MixerLine* line) {
  if (destination >= model_.destinations.size()) return kMixerInvalidLine;
  *line = model_.destinations[destination].line.line;
  return kMixerOk;
}

MixerResult MixerModelDevice::GetSource(uint32_t destination, uint32_t source, MixerLine* line) {
  if (destination >= model_.destinations.size() ||
      source >= model_.destinations[destination].sources.size())
    return kMixerInvalidLine;
  *line = model_.destinations[destination].sources[source].line;
  return kMixerOk;
}

// Only destinations are searched; a source with a matching component type is never returned.
MixerResult MixerModelDevice::GetLineByComponentType(uint32_t componentType, MixerLine* line) {
  for (const MixerModelDestination& dest : model_.destinations)
    if (dest.line.line.componentType == componentType) {
      *line = dest.line.line;
      return kMixerOk;
    }
  return kMixerInvalidLine;
}

MixerResult MixerModelDevice::GetLineControls(uint32_t lineId,
                                              std::vector<MixerControl>* controls) {
  const MixerModelLine* line = model_.FindLine(lineId);
  if (!line) return kMixerInvalidLine;
  *controls = line->controls;
  return kMixerOk;
}

MixerResult MixerModelDevice::GetLineControlByType(uint32_t lineId, uint32_t type,
                                                   MixerControl* control) {
  const MixerModelLine* line = model_.FindLine(lineId);
  if (!line) return kMixerInvalidLine;
  for (const MixerControl& candidate : line->controls)
    if (candidate.type == type) {
      *control = candidate;
      return kMixerOk;
    }
  return kMixerInvalidControl;
}

MixerResult MixerModelDevice::GetControlDetails(uint32_t controlId, uint32_t channels,
                                                std::vector<uint32_t>* values) {
  const MixerModelLine* line = nullptr;
  const MixerControl* control = model_.FindControl(controlId, &line);
  if (!control) return kMixerInvalidControl;
  // Reading always fetches every stored channel, then trims: with channels = 1 a stereo volume [L,
  // R] becomes [L]; with channels equal to the stored count nothing is cut.
  const uint32_t stored = MixerStoredChannels(*control, line->line);
  if (channels != 1 && channels != stored) return kMixerInvalidParam;
  std::vector<uint32_t> all;
  if (const MixerResult result = ReadValues(*control, &all); result != kMixerOk) return result;
  all.resize(static_cast<size_t>(channels) * MixerItemCount(*control));
  *values = std::move(all);
  return kMixerOk;
}

MixerResult MixerModelDevice::SetControlDetails(uint32_t controlId, uint32_t channels,
                                                const std::vector<uint32_t>& values) {
  const MixerModelLine* line = nullptr;
  const MixerControl* control = model_.FindControl(controlId, &line);
  if (!control) return kMixerInvalidControl;
  const uint32_t stored = MixerStoredChannels(*control, line->line);
  const uint32_t items = MixerItemCount(*control);
  // The caller must supply exactly channels × items values; a 3-item selector written as one
  // channel needs 3.
  if ((channels != 1 && channels != stored) || values.size() != size_t{channels} * items)
    return kMixerInvalidParam;
  // The mute and selector types carry the boolean units bits, so each value must be 0 or 1; a
  // volume is checked against its minimum and maximum instead.
  const bool boolean = (control->type & kMixerUnitsMask) == kMixerUnitsBoolean;
  for (uint32_t value : values)
    if (boolean ? value > 1 : (value < control->minimum || value > control->maximum))
      return kMixerInvalidValue;
  std::vector<uint32_t> all;
  // Expands to the stored layout: with channels = 1 that channel's items are copied into every
  // stored channel, so [v] written to a stereo volume reaches the backend as [v, v].
  for (uint32_t c = 0; c < stored; ++c) {
    const uint32_t from = channels == 1 ? 0 : c;
    uint32_t on = 0;
    for (uint32_t i = 0; i < items; ++i) {
      all.push_back(values[from * items + i]);
      on += values[from * items + i];
    }
    // A selector picks exactly one input.
    if (control->type == kMixerControlMux && on != 1) return kMixerInvalidValue;
  }
  // Listeners hear of a change only after the backend accepted the write; a rejected or failed
  // write notifies nobody.
  if (const MixerResult result = WriteValues(*control, all); result != kMixerOk) return result;
  if (sink_) sink_->OnMixerControlChange(controlId);
  return kMixerOk;
}

}  // namespace mervo
