#pragma once

#include "net/CSvrStream.h"
#include "net/Message.h"
#include "net/NetSettings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mervo {

inline constexpr uint16_t kServerRequestPort = 8870;

// One request to the server on a fresh connection; callers make one per request and destroy it
// right after. Texts come in as UTF-8 and travel as GBK; one that GBK cannot hold fails the
// request before anything is sent.
class CSvrRequest {
 public:
  // Connects at once to (serverAddress, port); `userName` is the current login's user.
  CSvrRequest(const NetSettings& settings, std::string_view serverAddress,
              std::string_view userName, uint16_t port = kServerRequestPort);
  CSvrRequest(const CSvrRequest&) = delete;
  CSvrRequest& operator=(const CSvrRequest&) = delete;

  bool Connected() const { return connected_; }

  // On success the user name becomes the request's own and Digest() is the password to keep.
  bool Login(std::string_view userName, std::string_view password,
             std::string_view localAddress);
  bool StartUpload(std::string_view remoteName, uint32_t blockCount);
  bool CancelUpload();
  bool QueryUploadUrl();
  // `record.remoteName` is UTF-8 here.
  bool SendBlock(const BlockRecord& record);

  const std::string& UserName() const { return userName_; }
  const std::string& Digest() const { return digest_; }
  // The text of the last QueryUploadUrl reply, kept whatever its result.
  const std::string& ReplyText() const { return replyText_; }

 private:
  // Sends `size` bytes of the block and reads a reply of at least `needed` bytes into it
  // (count in received_); gives the reply header when the exchange worked.
  std::optional<MessageHeader> Exchange(size_t size, size_t needed);
  MessageHeader RequestHeader(Command command) const;

  CSvrStream stream_;
  bool connected_ = false;
  std::string userName_;  // UTF-8
  std::string digest_;
  std::string replyText_;
  size_t received_ = 0;
  uint8_t block_[kMessageBlockBytes] = {};
};

}  // namespace mervo
