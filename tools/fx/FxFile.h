#pragma once

#include <string>

namespace mervo {

struct FxOptions;

// Runs options.input (16-bit PCM WAV) through the effect chain into options.output, a WAV file of
// the same format. The output is written to a temporary file in its folder and renamed into
// place only when everything succeeded, so a failure leaves any earlier file there untouched
// and no partial one. False, with `error` set, when anything failed.
bool ApplyEffectsToFile(const FxOptions& options, std::string* error);

}  // namespace mervo
