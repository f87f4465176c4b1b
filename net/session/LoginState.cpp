/*
 * Keeps one Snapshot behind a mutex. Every method locks for its whole body, each writer changes
 * only the fields it names, and Get returns a full copy taken under the lock.
 */
#include "net/session/LoginState.h"

namespace mervo {

LoginState::Snapshot LoginState::Get() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void LoginState::SetServerAddress(std::string_view address) {
  std::lock_guard lock(mutex_);
  state_.serverAddress = address;
}

void LoginState::SetLogin(std::string_view userName, std::string_view digest) {
  std::lock_guard lock(mutex_);
  state_.userName = userName;
  state_.digest = digest;
}

void LoginState::Forget() {
  std::lock_guard lock(mutex_);
  state_.userName.clear();
  state_.digest.clear();
}

}  // namespace mervo
