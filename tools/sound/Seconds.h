#pragma once

#include <optional>
#include <string>

namespace mervo {

// A recording length given on the command line: a positive number of seconds, at most a day.
// Nothing, after a message on stderr, for anything else.
std::optional<double> ParseSeconds(const std::string& text);

}  // namespace mervo
