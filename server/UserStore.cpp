#include "server/UserStore.h"

#include "core/GbkCodec.h"
#include "net/Message.h"
#include "net/PasswordDigest.h"
#include "server/SqliteSchema.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <array>
#include <memory>
#include <vector>

namespace mervo {
namespace {

constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;

using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

Statement Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  return Statement(statement, &sqlite3_finalize);
}

std::vector<unsigned char> HashDigest(std::string_view digest, const unsigned char* salt,
                                      size_t saltBytes, int iterations) {
  std::vector<unsigned char> hash(kHashBytes);
  if (PKCS5_PBKDF2_HMAC(digest.data(), static_cast<int>(digest.size()), salt,
                        static_cast<int>(saltBytes), iterations, EVP_sha256(),
                        static_cast<int>(hash.size()), hash.data()) != 1)
    hash.clear();
  return hash;
}

}  // namespace

UserStore::~UserStore() {
  if (db_) sqlite3_close(db_);
}

bool UserStore::Open(const std::string& path, std::string* error) {
  std::lock_guard lock(mutex_);
  db_ = OpenServerDatabase(path, error);
  return db_ != nullptr;
}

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
  if (nameBytes->size() > kUserNameFieldBytes) {
    *error = "the name is longer than the protocol's 30 bytes";
    return false;
  }
  std::array<unsigned char, kSaltBytes> salt{};
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
    *error = "no random salt available";
    return false;
  }
  const auto hash =
      HashDigest(PasswordDigest(*passwordBytes), salt.data(), salt.size(), hashIterations_);
  std::lock_guard lock(mutex_);
  auto statement = Prepare(db_, replace ? "INSERT INTO users (name, salt, iterations, hash) "
                                         "VALUES (?, ?, ?, ?) ON CONFLICT(name) DO UPDATE SET "
                                         "salt = excluded.salt, iterations = excluded.iterations, "
                                         "hash = excluded.hash"
                                       : "INSERT INTO users (name, salt, iterations, hash) "
                                         "VALUES (?, ?, ?, ?)");
  if (!statement || hash.empty()) {
    *error = db_ ? sqlite3_errmsg(db_) : "no database";
    return false;
  }
  sqlite3_bind_text(statement.get(), 1, name.data(), static_cast<int>(name.size()),
                    SQLITE_TRANSIENT);
  sqlite3_bind_blob(statement.get(), 2, salt.data(), static_cast<int>(salt.size()),
                    SQLITE_TRANSIENT);
  sqlite3_bind_int(statement.get(), 3, hashIterations_);
  sqlite3_bind_blob(statement.get(), 4, hash.data(), static_cast<int>(hash.size()),
                    SQLITE_TRANSIENT);
  if (const int step = sqlite3_step(statement.get()); step != SQLITE_DONE) {
    *error = step == SQLITE_CONSTRAINT ? "the name is taken" : sqlite3_errmsg(db_);
    return false;
  }
  return true;
}

bool UserStore::Verify(std::string_view name, std::string_view digest) {
  std::vector<unsigned char> salt;
  std::vector<unsigned char> stored;
  int iterations = 0;
  bool known = false;
  {
    std::lock_guard lock(mutex_);
    auto statement = Prepare(db_, "SELECT salt, iterations, hash FROM users WHERE name = ?");
    if (!statement) return false;
    sqlite3_bind_text(statement.get(), 1, name.data(), static_cast<int>(name.size()),
                      SQLITE_TRANSIENT);
    if (sqlite3_step(statement.get()) == SQLITE_ROW) {
      known = true;
      const auto* saltBytes =
          static_cast<const unsigned char*>(sqlite3_column_blob(statement.get(), 0));
      salt.assign(saltBytes, saltBytes + sqlite3_column_bytes(statement.get(), 0));
      iterations = sqlite3_column_int(statement.get(), 1);
      const auto* hashBytes =
          static_cast<const unsigned char*>(sqlite3_column_blob(statement.get(), 2));
      stored.assign(hashBytes, hashBytes + sqlite3_column_bytes(statement.get(), 2));
    }
  }
  // An unknown name costs the same slow hash as a wrong password, so the time of the answer
  // does not tell which names exist.
  if (!known) {
    salt.assign(kSaltBytes, 0);
    iterations = hashIterations_;
  }
  // The slow hash runs outside the lock so that logins do not queue behind each other.
  if (iterations < 1) return false;
  const auto hash = HashDigest(digest, salt.data(), salt.size(), iterations);
  return known && !hash.empty() && hash.size() == stored.size() &&
         CRYPTO_memcmp(hash.data(), stored.data(), hash.size()) == 0;
}

}  // namespace mervo
