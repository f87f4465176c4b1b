#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace mervo {

// Who is logged in, and where: the user name (empty when not logged in), the password digest
// and the server address. Written by the login thread and the notification receiver, read by
// the pages, the keep-alive sender and the upload sender; every access holds the lock, and a
// reader takes a copy so that name and digest always belong to the same login.
class LoginState {
 public:
  struct Snapshot {
    std::string userName;  // UTF-8
    std::string digest;
    std::string serverAddress;
    bool LoggedIn() const { return !userName.empty(); }
  };

  Snapshot Get() const;
  // Kept whatever the login's outcome.
  void SetServerAddress(std::string_view address);
  // A successful login: name and digest change together.
  void SetLogin(std::string_view userName, std::string_view digest);
  // The server said the user is no longer logged in; the server address stays.
  void Forget();

 private:
  mutable std::mutex mutex_;
  Snapshot state_;
};

}  // namespace mervo
