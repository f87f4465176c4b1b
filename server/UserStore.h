#pragma once

#include <string>
#include <string_view>

namespace mervo {

class Store;

// The server's users. A client logs in with the MD5 digest of its password, so the digest is as
// good as the password: the store keeps only a salted PBKDF2-HMAC-SHA256 of it.
class UserStore {
 public:
  // The hash's work factor for new passwords; a stored password keeps the count it was hashed
  // with. Only a fuzzer, which must try many logins a second, has a reason to lower it.
  static constexpr int kHashIterations = 100000;

  explicit UserStore(Store& store, int hashIterations = kHashIterations)
      : store_(store), hashIterations_(hashIterations) {}

  // Adds the user, or gives an existing one the new password. Name and password are UTF-8; the
  // password is digested from its GBK bytes, as the client digests what is typed.
  bool SetUser(std::string_view name, std::string_view password, std::string* error);
  // Adds a new user only; an existing name is refused ("the name is taken").
  bool AddNewUser(std::string_view name, std::string_view password, std::string* error);
  // Whether `name` (UTF-8) exists and `digest` (32 hexadecimal digits) is its password's.
  bool Verify(std::string_view name, std::string_view digest);

 private:
  bool StoreUser(std::string_view name, std::string_view password, bool replace,
                 std::string* error);

  Store& store_;
  const int hashIterations_;
};

}  // namespace mervo
