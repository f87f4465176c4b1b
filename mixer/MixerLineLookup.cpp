/*
 * Opens the first mixer and finds a destination line, or one of its sources, by component type,
 * showing messages through Prompts for sources that cannot be read or are not found.
 */
#include "mixer/MixerLineLookup.h"

#include "core/Prompts.h"

namespace mervo {

bool OpenMixerLine(MixerSystem& mixers, Prompts& prompts, MixerNotifySink* owner,
                   uint32_t destinationType, int64_t sourceType, std::string_view missingText,
                   std::unique_ptr<MixerDevice>* mixer, MixerLine* line) {
  mixer->reset();
  if (mixers.Count() == 0) return false;
  std::unique_ptr<MixerDevice> opened;
  MixerCaps caps;
  // GetCaps only confirms that the mixer answers; the caller's pointer is filled only after both
  // calls succeed.
  if (mixers.Open(0, owner, &opened) != kMixerOk || opened->GetCaps(&caps) != kMixerOk)
    return false;
  *mixer = std::move(opened);
  MixerLine destination;
  if ((*mixer)->GetLineByComponentType(destinationType, &destination) != kMixerOk) return false;
  if (sourceType == -1) {
    *line = destination;
    return true;
  }
  for (uint32_t i = 0; i < destination.connections; ++i) {
    MixerLine source;
    if ((*mixer)->GetSource(destination.destination, i, &source) != kMixerOk) {
      prompts.ShowMessage("GetLinInfo Resource faile!");
      continue;
    }
    // The first matching source wins and later ones are not looked at.
    if (source.componentType == static_cast<uint32_t>(sourceType)) {
      *line = source;
      return true;
    }
  }
  prompts.ShowMessage(missingText);
  return false;
}

}  // namespace mervo
