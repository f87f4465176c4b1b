#pragma once

#include <string>
#include <string_view>

namespace mervo {

// MD5 of the password's bytes as 32 hexadecimal digits, upper case, no salt: the only form in
// which the client keeps or sends a password after a login.
std::string PasswordDigest(std::string_view passwordBytes);

}  // namespace mervo
