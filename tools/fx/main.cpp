// mervo-fx: applies the recording effects to a 16-bit PCM WAV file.
#include "tools/fx/FxFile.h"
#include "tools/fx/FxOptions.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // No arguments prints the usage to stderr with status 2, while an explicit help request prints
  // it to stdout with 0.
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    std::fputs(mervo::kFxUsage, args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  std::string error;
  const auto options = mervo::ParseFxArguments(args, &error);
  if (!options) {
    std::fprintf(stderr, "mervo-fx: %s\n%s", error.c_str(), mervo::kFxUsage);
    return 2;
  }
  // Processing failures exit with 1, kept apart from usage errors, which exit with 2.
  if (!mervo::ApplyEffectsToFile(*options, &error)) {
    std::fprintf(stderr, "mervo-fx: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
