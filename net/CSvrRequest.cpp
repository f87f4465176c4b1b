/*
 * Sends one client request over a CSvrStream and judges its reply, using block_ as both the
 * outgoing and the incoming message. Each request method zeroes block_, writes a header built by
 * RequestHeader plus any body, then calls Exchange, which sends, zeroes block_ again and receives
 * into it. Success comes from the reply header's result, except for Login, which reads the reply
 * record. received_ keeps the reply's byte count so that QueryUploadUrl can read further segments
 * behind it.
 */
#include "net/CSvrRequest.h"

#include "core/GbkCodec.h"
#include "net/PasswordDigest.h"
#include "net/SocketIo.h"

#include <algorithm>
#include <cstring>

namespace mervo {

CSvrRequest::CSvrRequest(const NetSettings& settings, std::string_view serverAddress,
                         std::string_view userName, uint16_t port)
    : userName_(userName) {
  // Open and Connect are chained, so a failed Open skips Connect; the methods that check
  // connected_ then return false without sending.
  connected_ = stream_.Open(settings) && stream_.Connect(serverAddress, port);
}

MessageHeader CSvrRequest::RequestHeader(Command command) const {
  MessageHeader header;
  // A user name that GBK cannot hold becomes an empty header name instead of failing the request.
  header.userName = Utf8ToGbk(userName_).value_or(std::string());
  header.kind = kKindClient;
  header.command = static_cast<uint16_t>(command);
  return header;
}

std::optional<MessageHeader> CSvrRequest::Exchange(size_t size, size_t needed) {
  if (!stream_.Send(block_, size)) return std::nullopt;
  // Zeroing before receiving means every byte past the reply reads as zero rather than as a
  // leftover request byte.
  std::memset(block_, 0, sizeof block_);
  // The reply may be longer than `needed`, up to the whole block; received_ records how much
  // actually arrived.
  received_ = stream_.Receive(block_, sizeof block_, needed);
  if (received_ < needed) return std::nullopt;
  return ReadHeader(block_, received_);
}

bool CSvrRequest::Login(std::string_view userName, std::string_view password,
                        std::string_view localAddress) {
  const auto user = Utf8ToGbk(userName);
  const auto passwordBytes = Utf8ToGbk(password);
  // Both texts are converted first, so a password GBK cannot hold fails before any byte is sent.
  if (!connected_ || !user || !passwordBytes) return false;
  std::memset(block_, 0, sizeof block_);
  MessageHeader header = RequestHeader(Command::kLogin);
  // The login header carries an empty user name; the name travels in the body instead.
  header.userName.clear();
  WriteHeader(block_, header);
  const std::string digest = PasswordDigest(*passwordBytes);
  // A local address that does not parse goes into the body as 0.
  WriteLoginBody(block_ + kHeaderBytes,
                 {*user, digest, ParseIPv4(localAddress).value_or(0)});
  // The whole 2095-byte block goes out, not just the header and 73-byte body; the reply must reach
  // 147 bytes, a header plus the 100-byte record.
  const auto reply = Exchange(kMessageBlockBytes, kHeaderBytes + kLoginReplyRecordBytes);
  // Only the reply record decides; the header's result is not looked at.
  if (!reply || ReadLoginReplyResult(block_ + kHeaderBytes) != kResultSuccess) return false;
  // Kept as the UTF-8 text given, so later request headers convert it to GBK again.
  userName_ = userName;
  digest_ = digest;
  return true;
}

bool CSvrRequest::StartUpload(std::string_view remoteName, uint32_t blockCount) {
  const auto name = Utf8ToGbk(remoteName);
  // Empty names and names of 100 GBK bytes or more are refused; a 99-byte name still fits with its
  // terminator.
  if (!connected_ || !name || name->empty() || !RemoteNameFits(*name)) return false;
  std::memset(block_, 0, sizeof block_);
  MessageHeader header = RequestHeader(Command::kStartUpload);
  header.value = blockCount;
  WriteHeader(block_, header);
  std::memcpy(block_ + kHeaderBytes, name->data(), name->size());
  // Only the name's bytes follow the header, without terminator: a 5-byte name makes a 52-byte
  // request.
  const auto reply = Exchange(kHeaderBytes + name->size(), kHeaderBytes);
  return reply && reply->result == kResultSuccess;
}

bool CSvrRequest::CancelUpload() {
  if (!connected_) return false;
  std::memset(block_, 0, sizeof block_);
  WriteHeader(block_, RequestHeader(Command::kCancelUpload));
  const auto reply = Exchange(kHeaderBytes, kHeaderBytes);
  return reply && reply->result == kResultSuccess;
}

bool CSvrRequest::QueryUploadUrl() {
  // Cleared first, so any early failure leaves ReplyText empty.
  replyText_.clear();
  if (!connected_) return false;
  std::memset(block_, 0, sizeof block_);
  WriteHeader(block_, RequestHeader(Command::kQueryUploadUrl));
  const auto reply = Exchange(kHeaderBytes, kHeaderBytes);
  if (!reply) return false;
  // The text ends at its terminator, which may come in a later segment than the header.
  const uint8_t* body = block_ + kHeaderBytes;
  // Reads more while the body received so far has no zero byte and the block has room; a reply of
  // 47 header bytes and 10 text bytes without terminator triggers another read.
  while (received_ < sizeof block_ &&
         std::find(body, static_cast<const uint8_t*>(block_ + received_), 0) ==
             block_ + received_) {
    // A `needed` of 1 returns as soon as any byte arrives, up to the remaining room.
    const size_t more = stream_.Receive(block_ + received_, sizeof block_ - received_, 1);
    // 0 means close, time-out or failure; the text is then taken as received.
    if (more == 0) break;
    received_ += more;
  }
  // Exchange succeeded, so received_ is at least 47 and the subtraction cannot underflow.
  replyText_ = GbkToUtf8(ReadNameField(body, received_ - kHeaderBytes));
  return reply->result == kResultSuccess;
}

// Unlike the other request methods, connected_ is not checked here; an unopened stream makes
// Exchange's send return false.
bool CSvrRequest::SendBlock(const BlockRecord& record) {
  const auto name = Utf8ToGbk(record.remoteName);
  // Length above 1024 or a name that does not fit is refused before anything is sent.
  if (!name || !RemoteNameFits(*name) || record.length > kBlockDataBytes) return false;
  std::memset(block_, 0, sizeof block_);
  MessageHeader header = RequestHeader(Command::kSendBlock);
  // Index 0x00000102 becomes 0x02010000, which WriteHeader puts on the wire as 02 01 00 00.
  header.value = BlockIndexHeaderValue(record.index);
  WriteHeader(block_, header);
  // A copy, so the caller's record keeps its UTF-8 name.
  BlockRecord wire = record;
  wire.remoteName = *name;
  WriteBlockRecord(block_ + kHeaderBytes, wire);
  // Always 1179 bytes (47 + 1132), whatever record.length says.
  const auto reply = Exchange(kBlockRequestBytes, kHeaderBytes);
  return reply && reply->result == kResultSuccess;
}

}  // namespace mervo
