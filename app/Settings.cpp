#include "app/Settings.h"

#include "app/Paths.h"

namespace mervo {

// Resolves config.ini against the program directory through ProgramPath.
std::string ConfigFilePath() { return ProgramPath(kConfigFileName); }

}  // namespace mervo
