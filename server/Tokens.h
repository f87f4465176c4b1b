#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mervo {

// `bytes` random bytes from the system's generator, as lower-case hexadecimal; empty when the
// generator fails.
std::string RandomHex(size_t bytes);
// The SHA-256 digest of `text`, as lower-case hexadecimal.
std::string Sha256Hex(std::string_view text);

}  // namespace mervo
