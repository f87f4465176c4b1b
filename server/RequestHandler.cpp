/*
 * Turns client datagrams into replies and notifications. Handle reads the header and checks the
 * size against FramingOf. It handles a login directly; for any other command it first touches the
 * sender's session in the store, then dispatches in ForUser to the upload store. Names arrive as
 * GBK and become UTF-8 users only when they convert back to the same bytes. HandleKeepAlive and
 * SweepIdle keep sessions alive and end idle ones, cancelling their uploads.
 */
#include "server/RequestHandler.h"

#include "core/GbkCodec.h"
#include "server/UploadStore.h"
#include "server/UserStore.h"

#include <algorithm>

namespace mervo {
namespace {

// A GBK name as UTF-8, or nothing when its bytes are not clean GBK: two different byte strings
// must never become the same user.
std::optional<std::string> NameFromWire(const std::string& gbk) {
  // An empty name is never a user.
  if (gbk.empty()) return std::nullopt;
  std::string utf8 = GbkToUtf8(gbk);
  const auto back = Utf8ToGbk(utf8);
  if (!back || *back != gbk) return std::nullopt;
  return utf8;
}

// Every message the server sends has kind 2 and an empty user name.
std::vector<uint8_t> ServerMessage(Command command, uint16_t result, uint32_t value,
                                   size_t bytes) {
  // The buffer is zero-filled to `bytes` and only the header is written, so all body bytes start
  // as zeros.
  std::vector<uint8_t> message(bytes, 0);
  MessageHeader header;
  header.kind = kKindNotification;
  header.command = static_cast<uint16_t>(command);
  header.result = result;
  header.value = value;
  WriteHeader(message.data(), header);
  return message;
}

std::vector<uint8_t> Reply(Command command, uint16_t result, size_t bytes = kHeaderBytes) {
  return ServerMessage(command, result, 0, bytes);
}

uint16_t ResultOf(bool success) { return success ? kResultSuccess : 0; }

}  // namespace

std::vector<uint8_t> NotificationMessage(Command command, uint32_t value) {
  return ServerMessage(command, 0, value, kHeaderBytes);
}

RequestHandler::RequestHandler(UserStore& users, UploadStore& uploads, Store& store)
    : users_(users), uploads_(uploads), store_(store) {}

std::optional<RequestHandler::Framing> RequestHandler::FramingOf(const MessageHeader& header) {
  switch (static_cast<Command>(header.command)) {
    case Command::kLogin:
      // Each command's request must fall between these sizes; a login is exactly one message
      // block.
      return Framing{kMessageBlockBytes, kMessageBlockBytes};
    case Command::kStartUpload:
      // The upload's remote name follows the header and takes from one byte up to one less than
      // its field.
      return Framing{kHeaderBytes + 1, kHeaderBytes + kRemoteNameFieldBytes - 1};
    case Command::kCancelUpload:
    case Command::kQueryUploadUrl:
      return Framing{kHeaderBytes, kHeaderBytes};
    case Command::kSendBlock:
      return Framing{kBlockRequestBytes, kBlockRequestBytes};
    default:
      // Unknown commands get no framing, and Handle then sends no reply at all.
      return std::nullopt;
  }
}

RequestHandler::Result RequestHandler::Handle(const uint8_t* message, size_t size,
                                              uint32_t peerAddress) {
  const auto header = ReadHeader(message, size);
  const auto framing = header ? FramingOf(*header) : std::nullopt;
  if (!framing) return {};
  const auto command = static_cast<Command>(header->command);
  // A known command of the wrong size or kind gets a failure reply of its own command.
  if (size < framing->minBytes || size > framing->maxBytes || header->kind != kKindClient)
    return {Reply(command, 0)};
  if (command == Command::kLogin) return Login(message, peerAddress);
  const auto user = NameFromWire(header->userName);
  // The session must exist for this name at this address, and touching it also keeps it alive. A
  // refused query for the upload address still gets a full message block, as its success reply
  // would.
  if (!user || !store_.TouchSession({*user, peerAddress}, Store::Clock::now()))
    return {Reply(command, 0,
                  command == Command::kQueryUploadUrl ? kMessageBlockBytes : kHeaderBytes)};
  return ForUser(*header, *user, message, size, peerAddress);
}

RequestHandler::Result RequestHandler::Login(const uint8_t* message, uint32_t peerAddress) {
  const LoginBody login = ReadLoginBody(message + kHeaderBytes);
  const auto user = NameFromWire(login.userName);
  const bool verified =
      user && login.digest.size() == kDigestChars && users_.Verify(*user, login.digest);
  // A login the store could not keep would be refused by the next request: it is refused now.
  const bool accepted = verified && store_.StartSession({*user, peerAddress}, Store::Clock::now());
  // The outcome goes both into the header's result and into the reply record after it.
  auto reply = Reply(Command::kLogin, ResultOf(accepted), kMessageBlockBytes);
  WriteLoginReplyRecord(reply.data() + kHeaderBytes, ResultOf(accepted));
  return {std::move(reply)};
}

RequestHandler::Result RequestHandler::ForUser(const MessageHeader& header,
                                               const std::string& user, const uint8_t* message,
                                               size_t size, uint32_t peerAddress) {
  const auto command = static_cast<Command>(header.command);
  const auto notify = [&](uint32_t value) {
    return Notification{peerAddress, Command::kUploadDone, value};
  };
  switch (command) {
    case Command::kStartUpload: {
      // The remote name is the whole body, so its length is the message size less the header.
      const std::string name(reinterpret_cast<const char*>(message + kHeaderBytes),
                             size - kHeaderBytes);
      // A name with an embedded NUL byte is refused.
      if (name.find('\0') != std::string::npos) return {Reply(command, 0)};
      switch (uploads_.Start(user, name, header.value)) {
        case UploadStore::Outcome::kTaken:
          return {Reply(command, kResultSuccess)};
        case UploadStore::Outcome::kCompleted:
          return {Reply(command, kResultSuccess), notify(kUploadComplete)};
        case UploadStore::Outcome::kFailed:
          // A start that fails still gets a success reply; the failure comes in the notification.
          return {Reply(command, kResultSuccess), notify(kUploadFailed)};
        case UploadStore::Outcome::kRefused:
          break;
      }
      return {Reply(command, 0)};
    }
    case Command::kSendBlock: {
      const auto record = ReadBlockRecord(message + kHeaderBytes);
      // The block index carried in the header value must match the one in the block record.
      if (!record || BlockIndexHeaderValue(header.value) != record->index)
        return {Reply(command, 0)};
      switch (uploads_.PutBlock(user, *record)) {
        case UploadStore::Outcome::kTaken:
          return {Reply(command, kResultSuccess)};
        case UploadStore::Outcome::kCompleted:
          return {Reply(command, kResultSuccess), notify(kUploadComplete)};
        case UploadStore::Outcome::kFailed:
          // Unlike a failed start, a failed block gets a failure reply as well as the
          // notification.
          return {Reply(command, 0), notify(kUploadFailed)};
        case UploadStore::Outcome::kRefused:
          break;
      }
      return {Reply(command, 0)};
    }
    case Command::kCancelUpload:
      uploads_.Cancel(user);
      // Cancelling always answers success, whether or not an upload was in progress.
      return {Reply(command, kResultSuccess)};
    case Command::kQueryUploadUrl: {
      const std::string url = uploads_.LastUrl(user);
      auto reply = Reply(command, ResultOf(!url.empty()), kMessageBlockBytes);
      // At most one less than kBodyRoomBytes is copied, so a zero byte always follows the address
      // within the zero-filled body; an empty address gives a failure result.
      std::copy_n(url.begin(), std::min(url.size(), kBodyRoomBytes - 1),
                  reply.begin() + kHeaderBytes);
      return {std::move(reply)};
    }
    default:
      return {};
  }
}

bool RequestHandler::HandleKeepAlive(const uint8_t* datagram, size_t size,
                                     uint32_t peerAddress) {
  const auto header = ReadHeader(datagram, size);
  // A keep-alive is a header-only login datagram whose value is kKeepAliveValue; anything else
  // returns false without touching the store.
  if (!header || size != kHeaderBytes || header->kind != kKindClient ||
      header->command != static_cast<uint16_t>(Command::kLogin) ||
      header->value != kKeepAliveValue)
    return false;
  const auto user = NameFromWire(header->userName);
  return user && store_.TouchSession({*user, peerAddress}, Store::Clock::now());
}

std::vector<Notification> RequestHandler::SweepIdle(Store::Clock::time_point now,
                                                    Store::Clock::duration idle) {
  std::vector<Notification> notices;
  // Takes sessions last heard before now minus `idle`: with now at 600 s and idle at 180 s,
  // sessions last heard before 420 s are taken. Each one's upload is cancelled, and a
  // not-logged-in notice goes to its last address.
  for (const auto& session : store_.TakeIdleSessions(now - idle)) {
    uploads_.Cancel(session.user);
    notices.push_back({session.address, Command::kNotLoggedIn, 0});
  }
  return notices;
}

}  // namespace mervo
