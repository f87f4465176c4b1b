/*
 * Reads a capture device's recording lines through its mixer: it lists them to a callback, finds
 * which one the input selector has chosen, and picks a default line by name. Each call opens the
 * mixer afresh.
 */
#include "mixer/EnumRecordLines.h"

#include "mixer/CRecordLine.h"

namespace mervo {

int EnumRecordLines(WaveSystem& waves, MixerSystem& mixers, int device,
                    const RecordLineCallback& callback) {
  if (!callback) return 0;
  const int mixerId = CaptureMixerId(waves, device);
  std::unique_ptr<MixerDevice> mixer;
  if (mixerId < 0 || mixers.Open(static_cast<uint32_t>(mixerId), nullptr, &mixer) != kMixerOk)
    return 0;
  MixerLine destination;
  if (mixer->GetLineByComponentType(kMixerDstWaveIn, &destination) != kMixerOk) return 0;
  for (uint32_t source = 0; source < destination.connections; ++source) {
    MixerLine line;
    if (mixer->GetSource(destination.destination, source, &line) != kMixerOk) return 0;
    // Stopping early still counts as a finished enumeration and returns 1, but a failed read
    // returns 0 even after earlier callbacks have run.
    if (callback(source, line) == 0) break;
  }
  return 1;
}

int SelectedRecordLine(WaveSystem& waves, MixerSystem& mixers, int device) {
  const int mixerId = CaptureMixerId(waves, device);
  std::unique_ptr<MixerDevice> mixer;
  MixerLine destination;
  std::vector<MixerControl> controls;
  if (mixerId < 0 || mixers.Open(static_cast<uint32_t>(mixerId), nullptr, &mixer) != kMixerOk ||
      mixer->GetLineByComponentType(kMixerDstWaveIn, &destination) != kMixerOk ||
      mixer->GetLineControls(destination.lineId, &controls) != kMixerOk)
    return -1;
  for (const MixerControl& control : controls) {
    if (control.type != kMixerControlMux) continue;
    std::vector<uint32_t> items;
    // A mux control with no item set passes the search on to the next mux control.
    if (mixer->GetControlDetails(control.id, 1, &items) != kMixerOk) return -1;
    // Items run in the reverse order of the lines: with 4 items and item 0 set, the line is 3.
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i]) return static_cast<int>(items.size() - 1 - i);
  }
  return -1;
}

bool IsMixLineName(std::string_view name) {
  return name.find("混音") != std::string_view::npos ||
         name.find("Stereo Mix") != std::string_view::npos;
}

int DefaultRecordLine(const std::vector<std::string>& names) {
  int line = 0;
  // Later matches overwrite earlier ones; an empty list or no match gives 0.
  for (size_t i = 0; i < names.size(); ++i)
    if (IsMixLineName(names[i])) line = static_cast<int>(i);
  return line;
}

}  // namespace mervo
