/*
 * Keeps passwords as salted PBKDF2-HMAC-SHA256 hashes of the client's password digest and checks
 * login digests against them. SetUser and AddNewUser both go through StoreUser, which converts to
 * GBK, and differ only in whether an existing name is replaced. Verify hashes with the record's
 * own salt and iteration count.
 */
#include "server/UserStore.h"

#include "core/GbkCodec.h"
#include "net/Message.h"
#include "net/PasswordDigest.h"
#include "server/Store.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace mervo {
namespace {

constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;

// Gives 32 bytes of PBKDF2 output, or an empty string when OpenSSL fails, which callers treat as
// failure.
std::string HashDigest(std::string_view digest, std::string_view salt, int iterations) {
  std::string hash(kHashBytes, '\0');
  if (PKCS5_PBKDF2_HMAC(digest.data(), static_cast<int>(digest.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()),
                        static_cast<int>(salt.size()), iterations, EVP_sha256(),
                        static_cast<int>(hash.size()),
                        reinterpret_cast<unsigned char*>(hash.data())) != 1)
    hash.clear();
  return hash;
}

}  // namespace

bool UserStore::SetUser(std::string_view name, std::string_view password, std::string* error) {
  return StoreUser(name, password, true, error);
}

bool UserStore::AddNewUser(std::string_view name, std::string_view password, std::string* error) {
  return StoreUser(name, password, false, error);
}

bool UserStore::StoreUser(std::string_view name, std::string_view password, bool replace,
                          std::string* error) {
  const auto passwordBytes = Utf8ToGbk(password);
  const auto nameBytes = Utf8ToGbk(name);
  if (!passwordBytes || !nameBytes || nameBytes->empty()) {
    *error = "the name and the password must be text that GBK can hold, the name not empty";
    return false;
  }
  // The limit is counted in GBK bytes, not UTF-8, because the protocol's name field carries GBK: a
  // two-character Chinese name takes 4 bytes.
  if (nameBytes->size() > kUserNameFieldBytes) {
    *error = "the name is longer than the protocol's 30 bytes";
    return false;
  }
  Store::UserRecord record;
  record.salt.resize(kSaltBytes);
  if (RAND_bytes(reinterpret_cast<unsigned char*>(record.salt.data()),
                 static_cast<int>(record.salt.size())) != 1) {
    *error = "no random salt available";
    return false;
  }
  // Each record carries its own iteration count, so changing hashIterations_ leaves older records
  // verifiable with the count they were made with.
  record.iterations = hashIterations_;
  record.hash = HashDigest(PasswordDigest(*passwordBytes), record.salt, record.iterations);
  if (record.hash.empty()) {
    *error = "the password cannot be hashed";
    return false;
  }
  return store_.PutUser(name, record, replace, error);
}

bool UserStore::Verify(std::string_view name, std::string_view digest) {
  auto record = store_.FindUser(name);
  const bool known = record.has_value();
  // An unknown name costs the same slow hash as a wrong password, so the time of the answer
  // does not tell which names exist.
  if (!known) record = Store::UserRecord{std::string(kSaltBytes, '\0'), hashIterations_, {}};
  // A stored count below one cannot be hashed, so such a record never verifies.
  if (record->iterations < 1) return false;
  // The store's lock is not held here, so logins do not queue behind each other's hashes.
  const std::string hash = HashDigest(digest, record->salt, record->iterations);
  // CRYPTO_memcmp takes the same time wherever the bytes differ. The size check comes first
  // because it reads hash.size() bytes of both.
  return known && !hash.empty() && hash.size() == record->hash.size() &&
         CRYPTO_memcmp(hash.data(), record->hash.data(), hash.size()) == 0;
}

}  // namespace mervo
