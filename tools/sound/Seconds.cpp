/*
 * Parses with strtod and refuses empty parses, trailing characters, NaN, zero, negative values and
 * anything over 86400 seconds.
 */
#include "tools/sound/Seconds.h"

#include <cstdio>
#include <cstdlib>

namespace mervo {

std::optional<double> ParseSeconds(const std::string& text) {
  constexpr double kMaxSeconds = 24 * 3600;
  char* end = nullptr;
  const double seconds = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || !(seconds > 0) || seconds > kMaxSeconds) {
    std::fprintf(stderr, "mervo-sound: SECONDS must be a positive number, not \"%s\"\n",
                 text.c_str());
    return std::nullopt;
  }
  return seconds;
}

}  // namespace mervo
