/*
 * Resolves the host's own name to IPv4 addresses and formats the first result in dotted form,
 * giving an empty string when the name, the lookup or the formatting fails.
 */
#include "net/LocalAddress.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

namespace mervo {

std::string LocalHostAddress() {
  char name[256] = {};
  // One byte is held back so the zeroed array stays terminated even if the name is truncated.
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (::getaddrinfo(name, nullptr, &hints, &found) != 0 || found == nullptr) return {};
  char text[INET_ADDRSTRLEN] = {};
  const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  // The result list is freed on both paths, success or not.
  const bool ok = ::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr;
  ::freeaddrinfo(found);
  return ok ? text : std::string();
}

}  // namespace mervo
