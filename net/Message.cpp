/*
 * Packs and unpacks the fixed-layout messages at fixed byte offsets: the 47-byte header, the login
 * body, the login reply record and the block record. Integers go through the big-endian
 * ReadU16/ReadU32/WriteU16/WriteU32 helpers and texts through fixed, zero-padded name fields. The
 * readers return nothing on a short message, wrong magic, oversized length or missing terminator.
 * AcceptNotification adds sender, user-name and kind checks on top of ReadHeader for incoming
 * datagrams.
 */
#include "net/Message.h"

#include <algorithm>
#include <cstring>

namespace mervo {
namespace {

// Header layout: magic 0-2, user name 3-32, kind 33-34, number 35-38, command 39-40, result 41-42,
// value 43-46, 47 bytes in all.
constexpr char kMagic[3] = {'M', 'R', 'V'};
constexpr size_t kUserNameOffset = 3;
constexpr size_t kKindOffset = 33;
constexpr size_t kNumberOffset = 35;
constexpr size_t kCommandOffset = 39;
constexpr size_t kResultOffset = 41;
constexpr size_t kValueOffset = 43;

// Login body: name 0-29, digest 30-61, zeros 62-66, marker 67-68, address 69-72, 73 bytes in all.
constexpr size_t kLoginDigestOffset = 30;
constexpr size_t kLoginMarkerOffset = 67;
constexpr size_t kLoginAddressOffset = 69;

constexpr size_t kBlockDataOffset = 8;
// The name starts at 1032 and ends at 1132, the record's size.
constexpr size_t kBlockNameOffset = kBlockDataOffset + kBlockDataBytes;

}  // namespace

// Bytes 0x27 0x11 read as 0x2711, which is 10001.
uint16_t ReadU16(const uint8_t* at) { return static_cast<uint16_t>((at[0] << 8) | at[1]); }

uint32_t ReadU32(const uint8_t* at) {
  return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | at[3];
}

void WriteU16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value >> 8);
  at[1] = static_cast<uint8_t>(value);
}

void WriteU32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

void WriteNameField(uint8_t* field, size_t fieldBytes, std::string_view name) {
  std::memset(field, 0, fieldBytes);
  // A name of 30 bytes or more fills a 30-byte field with no terminator left.
  std::memcpy(field, name.data(), std::min(fieldBytes, name.size()));
}

std::string ReadNameField(const uint8_t* field, size_t fieldBytes) {
  // Without a zero byte the whole field becomes the name.
  const auto* end = std::find(field, field + fieldBytes, 0);
  return std::string(reinterpret_cast<const char*>(field), end - field);
}

void WriteHeader(uint8_t* message, const MessageHeader& header) {
  std::memcpy(message, kMagic, sizeof kMagic);
  WriteNameField(message + kUserNameOffset, kUserNameFieldBytes, header.userName);
  WriteU16(message + kKindOffset, header.kind);
  WriteU32(message + kNumberOffset, header.number);
  WriteU16(message + kCommandOffset, header.command);
  WriteU16(message + kResultOffset, header.result);
  WriteU32(message + kValueOffset, header.value);
}

std::optional<MessageHeader> ReadHeader(const uint8_t* message, size_t size) {
  // Only the length and magic are checked; kind, command and result are taken as they come.
  if (size < kHeaderBytes || std::memcmp(message, kMagic, sizeof kMagic) != 0) return std::nullopt;
  MessageHeader header;
  header.userName = ReadNameField(message + kUserNameOffset, kUserNameFieldBytes);
  header.kind = ReadU16(message + kKindOffset);
  header.number = ReadU32(message + kNumberOffset);
  header.command = ReadU16(message + kCommandOffset);
  header.result = ReadU16(message + kResultOffset);
  header.value = ReadU32(message + kValueOffset);
  return header;
}

uint32_t BlockIndexHeaderValue(uint32_t blockIndex) {
  return ((blockIndex & 0xFF) << 24) | ((blockIndex & 0xFF00) << 8) |
         ((blockIndex >> 8) & 0xFF00) | (blockIndex >> 24);
}

void WriteLoginBody(uint8_t* body, const LoginBody& login) {
  std::memset(body, 0, kLoginBodyBytes);
  WriteNameField(body, kUserNameFieldBytes, login.userName);
  // A digest longer than 32 characters is cut, and a 32-character one is stored without
  // terminator.
  std::memcpy(body + kLoginDigestOffset, login.digest.data(),
              std::min(kDigestChars, login.digest.size()));
  WriteU16(body + kLoginMarkerOffset, kLoginBodyMarker);
  // The address is copied as stored, so a network-order value keeps its byte order on the wire.
  std::memcpy(body + kLoginAddressOffset, &login.localAddress, 4);
}

LoginBody ReadLoginBody(const uint8_t* body) {
  LoginBody login;
  login.userName = ReadNameField(body, kUserNameFieldBytes);
  login.digest = ReadNameField(body + kLoginDigestOffset, kDigestChars);
  // The marker at offset 67 is not checked on reading.
  std::memcpy(&login.localAddress, body + kLoginAddressOffset, 4);
  return login;
}

void WriteLoginReplyRecord(uint8_t* body, uint16_t loginResult) {
  std::memset(body, 0, kLoginReplyRecordBytes);
  WriteU16(body, loginResult);
}

uint16_t ReadLoginReplyResult(const uint8_t* body) { return ReadU16(body); }

bool RemoteNameFits(std::string_view remoteName) {
  return remoteName.size() < kRemoteNameFieldBytes;
}

void WriteBlockRecord(uint8_t* body, const BlockRecord& record) {
  WriteU32(body, record.index);
  WriteU32(body + 4, record.length);
  // All 1024 data bytes are copied whatever record.length says.
  std::memcpy(body + kBlockDataOffset, record.data.data(), kBlockDataBytes);
  WriteNameField(body + kBlockNameOffset, kRemoteNameFieldBytes, record.remoteName);
}

std::optional<BlockRecord> ReadBlockRecord(const uint8_t* body) {
  BlockRecord record;
  record.index = ReadU32(body);
  record.length = ReadU32(body + 4);
  const uint8_t* name = body + kBlockNameOffset;
  // Both checks happen before any data is copied, so a rejected record costs no copy.
  if (record.length > kBlockDataBytes ||
      std::find(name, name + kRemoteNameFieldBytes, 0) == name + kRemoteNameFieldBytes)
    return std::nullopt;
  std::memcpy(record.data.data(), body + kBlockDataOffset, kBlockDataBytes);
  record.remoteName = ReadNameField(name, kRemoteNameFieldBytes);
  return record;
}

std::optional<MessageHeader> AcceptNotification(const uint8_t* datagram, long size,
                                                uint32_t senderNetworkOrder,
                                                uint32_t expectedNetworkOrder) {
  // The size is checked before ReadHeader looks at any byte, and the sender must match exactly.
  if (size < static_cast<long>(kHeaderBytes) || senderNetworkOrder != expectedNetworkOrder)
    return std::nullopt;
  auto header = ReadHeader(datagram, static_cast<size_t>(size));
  // An empty user name means byte 3, the field's first byte, is zero.
  if (!header || datagram[kUserNameOffset] != 0 || header->kind != kKindNotification)
    return std::nullopt;
  return header;
}

}  // namespace mervo
