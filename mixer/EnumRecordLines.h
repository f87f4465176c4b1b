#pragma once

#include "platform/mixer/MixerSystem.h"
#include "platform/wave/WaveSystem.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mervo {

// Called once per recording line, in source order from 0; returning 0 ends the enumeration.
using RecordLineCallback = std::function<int(uint32_t source, const MixerLine& line)>;

// Lists the source lines of capture device `device`'s recording destination. 1 when the
// enumeration ran (also with no lines at all), 0 when the device's mixer could not be found or
// opened, a line could not be read, or no callback was given.
int EnumRecordLines(WaveSystem& waves, MixerSystem& mixers, int device,
                    const RecordLineCallback& callback);

// The recording line the device's input selector has chosen, or -1 when it cannot be read.
// Reading it changes nothing, unlike GetRecordLine.
int SelectedRecordLine(WaveSystem& waves, MixerSystem& mixers, int device);

// True for a line name that stands for the card's own mix of what is playing.
bool IsMixLineName(std::string_view name);
// The line a recording page starts with: the last whose name names the mix, else line 0.
int DefaultRecordLine(const std::vector<std::string>& names);

}  // namespace mervo
