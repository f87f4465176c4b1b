#pragma once

#include <cstdint>

namespace mervo {

// What the notification receiver tells the program, called on the receiver's own thread. The
// window side hands each notice on to its own thread before it touches any window.
class SessionNotices {
 public:
  virtual ~SessionNotices() = default;
  // The login state has already been emptied when this comes.
  virtual void NotLoggedIn() = 0;
  // Command 10060: 1 the server has the whole upload, 2 it failed.
  virtual void UploadFinished(uint32_t value) = 0;
};

}  // namespace mervo
