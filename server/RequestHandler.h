#pragma once

#include "net/Message.h"
#include "server/Store.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace mervo {

class UploadStore;
class UserStore;

// A datagram the server owes a client's notification port.
struct Notification {
  uint32_t address = 0;  // network order
  Command command = Command::kUploadDone;
  uint32_t value = 0;
};

// The 47-byte notification message: empty user name, kind 2.
std::vector<uint8_t> NotificationMessage(Command command, uint32_t value);

// The server's side of the protocol, apart from any socket: a whole request in, the reply and
// any notification out. Anything malformed gets a refusal or no reply at all, never a crash.
class RequestHandler {
 public:
  struct Result {
    Result(std::vector<uint8_t> replyBytes = {}, std::optional<Notification> notice = {})
        : reply(std::move(replyBytes)), notification(notice) {}
    std::vector<uint8_t> reply;  // empty: close without replying
    std::optional<Notification> notification;
  };
  // How many bytes a request with this header has: a fixed count, or for an upload
  // announcement a range since its name carries no length.
  struct Framing {
    size_t minBytes = 0;
    size_t maxBytes = 0;
  };

  RequestHandler(UserStore& users, UploadStore& uploads, Store& store);

  static std::optional<Framing> FramingOf(const MessageHeader& header);

  Result Handle(const uint8_t* message, size_t size, uint32_t peerAddress);
  // A keep-alive from a logged-in user's address refreshes the session; false when ignored.
  bool HandleKeepAlive(const uint8_t* datagram, size_t size, uint32_t peerAddress);
  // Logs out the users not heard from for `idle` and gives the notices to send them. With
  // several servers sweeping one store, each user is logged out, and told, by one of them.
  std::vector<Notification> SweepIdle(Store::Clock::time_point now, Store::Clock::duration idle);

 private:
  Result Login(const uint8_t* message, uint32_t peerAddress);
  Result ForUser(const MessageHeader& header, const std::string& user, const uint8_t* message,
                 size_t size, uint32_t peerAddress);

  UserStore& users_;
  UploadStore& uploads_;
  Store& store_;
};

}  // namespace mervo
