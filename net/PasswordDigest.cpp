/*
 * Hashes the password bytes with OpenSSL's EVP interface using MD5 and spells the result in
 * upper-case hexadecimal, giving an empty string when the digest call fails.
 */
#include "net/PasswordDigest.h"

#include <openssl/evp.h>

namespace mervo {

std::string PasswordDigest(std::string_view passwordBytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(passwordBytes.data(), passwordBytes.size(), digest, &length, EVP_md5(),
                 nullptr) != 1)
    return {};
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(2 * length);
  for (unsigned int i = 0; i < length; ++i) {
    // High nibble first: byte 0xA5 gives "A5"; MD5's 16 bytes make 32 characters.
    hex.push_back(kHexDigits[digest[i] >> 4]);
    hex.push_back(kHexDigits[digest[i] & 0x0F]);
  }
  return hex;
}

}  // namespace mervo
