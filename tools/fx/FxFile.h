#pragma once

#include <string>

namespace mervo {

struct FxOptions;

// Runs options.input (16-bit PCM WAV) through the effect chain into options.output, a WAV file of
// the same format. The output is written to a temporary file beside it and renamed into place
// only when everything succeeded, so a failure leaves any earlier file there untouched and no
// partial one. The output keeps what the user set up (CreateReplacement): a link stays a link,
// a replaced file keeps its mode, a new one follows the umask; one that is not a regular file is
// refused. False, with `error` set, when anything failed.
bool ApplyEffectsToFile(const FxOptions& options, std::string* error);

}  // namespace mervo
