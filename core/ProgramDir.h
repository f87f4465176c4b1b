#pragma once

#include <string>

namespace mervo {

// The folder that holds the running program file, without a trailing separator. Every file the
// program uses lies under it; it never changes while the program runs.
std::string ProgramDirectory();

}  // namespace mervo
