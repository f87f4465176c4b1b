#pragma once

#include "platform/mixer/MixerSystem.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace mervo {

class Prompts;

// Opens mixer 0 for `owner` and finds a line on it: with `sourceType` -1 the destination of
// `destinationType` itself, otherwise that destination's first source of `sourceType`. A source
// that cannot be read is reported as "GetLinInfo Resource faile!" and skipped; when no source
// matches, `missingText` is shown. `mixer` holds the mixer whenever it could be opened, also
// when no line was found; true when `line` was found.
bool OpenMixerLine(MixerSystem& mixers, Prompts& prompts, MixerNotifySink* owner,
                   uint32_t destinationType, int64_t sourceType, std::string_view missingText,
                   std::unique_ptr<MixerDevice>* mixer, MixerLine* line);

}  // namespace mervo
