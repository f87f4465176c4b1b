#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mervo {

// The server's binary message format. Integers are big-endian except the header value of a
// block request (see BlockIndexHeaderValue); text fields hold GBK bytes.

inline constexpr size_t kHeaderBytes = 47;
inline constexpr size_t kBodyRoomBytes = 2048;
inline constexpr size_t kMessageBlockBytes = kHeaderBytes + kBodyRoomBytes;
inline constexpr size_t kUserNameFieldBytes = 30;
inline constexpr size_t kLoginBodyBytes = 73;
inline constexpr size_t kLoginReplyRecordBytes = 100;
inline constexpr size_t kBlockDataBytes = 1024;
inline constexpr size_t kRemoteNameFieldBytes = 100;
inline constexpr size_t kBlockRecordBytes = 8 + kBlockDataBytes + kRemoteNameFieldBytes;
inline constexpr size_t kBlockRequestBytes = kHeaderBytes + kBlockRecordBytes;
inline constexpr size_t kDigestChars = 32;

inline constexpr uint16_t kKindClient = 1;
inline constexpr uint16_t kKindNotification = 2;
inline constexpr uint16_t kResultSuccess = 1;
// Login body field and keep-alive value: both carry the number 2.
inline constexpr uint16_t kLoginBodyMarker = 2;
inline constexpr uint32_t kKeepAliveValue = 2;

enum class Command : uint16_t {
  kLogin = 10001,  // also the keep-alive on UDP
  kNotLoggedIn = 10012,
  kStartUpload = 10051,
  kCancelUpload = 10053,
  kQueryUploadUrl = 10055,
  kSendBlock = 10057,
  kUploadNumber = 10058,
  kUploadBlock = 10059,
  kUploadDone = 10060,
  kLoggedOut = 10061,
};

// Value of a 10060 notification.
inline constexpr uint32_t kUploadComplete = 1;
inline constexpr uint32_t kUploadFailed = 2;

struct MessageHeader {
  std::string userName;  // the field's bytes up to the first zero
  uint16_t kind = kKindClient;
  uint32_t number = 0;
  uint16_t command = 0;
  uint16_t result = 0;
  uint32_t value = 0;
};

uint16_t ReadU16(const uint8_t* at);
uint32_t ReadU32(const uint8_t* at);
void WriteU16(uint8_t* at, uint16_t value);
void WriteU32(uint8_t* at, uint32_t value);

// A name in a fixed field: zero-terminated when shorter than the field, else its first
// `fieldBytes` bytes without terminator. The rest of the field is zero.
void WriteNameField(uint8_t* field, size_t fieldBytes, std::string_view name);
std::string ReadNameField(const uint8_t* field, size_t fieldBytes);

// Writes the 47 header bytes.
void WriteHeader(uint8_t* message, const MessageHeader& header);
// Nothing when fewer than 47 bytes are there or the magic is wrong.
std::optional<MessageHeader> ReadHeader(const uint8_t* message, size_t size);

// The block index as it goes into the header value: its bytes reversed, so that the
// big-endian header writer leaves it little-endian on the wire. Its own inverse.
uint32_t BlockIndexHeaderValue(uint32_t blockIndex);

struct LoginBody {
  std::string userName;   // GBK bytes
  std::string digest;     // 32 upper-case hexadecimal digits
  uint32_t localAddress;  // network order
};
void WriteLoginBody(uint8_t* body, const LoginBody& login);
LoginBody ReadLoginBody(const uint8_t* body);

// Only the record's first field has a meaning the client uses; the rest stays zero.
void WriteLoginReplyRecord(uint8_t* body, uint16_t loginResult);
uint16_t ReadLoginReplyResult(const uint8_t* body);

struct BlockRecord {
  uint32_t index = 0;
  uint32_t length = 0;
  std::array<uint8_t, kBlockDataBytes> data{};
  std::string remoteName;  // GBK bytes
};
// Whether a (GBK) remote name fits the record's field with its terminator.
bool RemoteNameFits(std::string_view remoteName);
// Writes the 1132-byte record; the remote name must fit.
void WriteBlockRecord(uint8_t* body, const BlockRecord& record);
// Nothing when the length exceeds 1024 or the name has no terminator.
std::optional<BlockRecord> ReadBlockRecord(const uint8_t* body);

// A datagram is a notification only when it is long enough for a header, starts with "MRV"
// and an empty user name, carries kind 2 and comes from the expected address (the server's,
// or the relay's when a proxy is in use).
std::optional<MessageHeader> AcceptNotification(const uint8_t* datagram, long size,
                                                uint32_t senderNetworkOrder,
                                                uint32_t expectedNetworkOrder);

}  // namespace mervo
