#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mervo {

class CPraEffects;

// What mervo-fx was asked to do. A stage is on when its option was given; the values are those
// the effect panels pass (single-precision numbers for the fractional ones).
struct FxOptions {
  struct Echo {
    int32_t delayMs = 0;
    float decay = 0;
  };
  struct PhaseShift {
    float dry = 0, wet = 0, feedback = 0, sweepRate = 0, depth = 0, baseHz = 0;
  };

  std::string input;
  std::string output;
  std::optional<int32_t> amplifyDb;
  std::optional<Echo> echo;
  std::optional<PhaseShift> phaseShift;
  std::optional<std::array<int32_t, 8>> bandGainsDb;

  // Sets the chain's values and switches; the sample rate is configured by the caller.
  void ApplyTo(CPraEffects& fx) const;
};

// Parses the arguments after the program name. Empty, with `error` set to a message that names
// the bad argument and its allowed range, when they are not usable.
std::optional<FxOptions> ParseFxArguments(const std::vector<std::string>& args, std::string* error);

extern const char* const kFxUsage;

}  // namespace mervo
