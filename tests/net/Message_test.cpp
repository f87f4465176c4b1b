/*
 * Pins the byte layout of the client's wire formats: the 47-byte message header, the login body,
 * block records, SOCKS5 requests and the password digest. Each test writes a value with a Write
 * function, checks chosen bytes at fixed offsets, and reads it back with the matching Read
 * function. The Read functions give nothing for short, mismatched or overlong input. The last test
 * feeds random and mutated buffers to every parser and checks that no parsed field exceeds its
 * bounds.
 */
#include "net/Message.h"
#include "net/PasswordDigest.h"
#include "net/Socks5.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <random>
#include <string>
#include <vector>

namespace mervo {
namespace {

// Taking ints lets a braced list hold literals above 127; each one narrows to uint8_t.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  return std::vector<uint8_t>(values.begin(), values.end());
}

TEST(MessageHeader, LaysOutEveryFieldBigEndian) {
  uint8_t message[kHeaderBytes];
  MessageHeader header;
  header.userName = "ab";
  header.kind = 1;
  header.number = 0x01020304;
  header.command = 10051;
  header.result = 7;
  header.value = 0x0A0B0C0D;
  WriteHeader(message, header);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(message), 3), "MRV");
  EXPECT_EQ(message[3], 'a');
  EXPECT_EQ(message[4], 'b');
  for (int i = 5; i < 33; ++i) EXPECT_EQ(message[i], 0) << i;
  // Offsets 33-46 hold kind (2 bytes), number (4), command (2; 10051 is 0x2743), result (2) and
  // value (4), all big-endian. Bytes 0-2 are the "MRV" tag and 3-32 the zero-padded user name.
  EXPECT_EQ(std::vector<uint8_t>(message + 33, message + 47),
            Bytes({0, 1, 1, 2, 3, 4, 0x27, 0x43, 0, 7, 0x0A, 0x0B, 0x0C, 0x0D}));
  const auto back = ReadHeader(message, sizeof message);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->userName, "ab");
  EXPECT_EQ(back->number, 0x01020304u);
  EXPECT_EQ(back->command, 10051);
  EXPECT_EQ(back->value, 0x0A0B0C0Du);
  // ReadHeader refuses a buffer one byte short, or one with a wrong tag at byte 0.
  EXPECT_FALSE(ReadHeader(message, kHeaderBytes - 1));
  message[0] = 'X';
  EXPECT_FALSE(ReadHeader(message, sizeof message));
}

TEST(MessageHeader, UserNameOfThirtyBytesOrMoreTravelsWithoutTerminator) {
  struct Case {
    size_t length;
    size_t expectedBytes;
  };
  // The field is 30 bytes. Twenty-nine characters leave room for a terminating zero, 30 fill it
  // with none, and 31 are cut to 30. The byte after the field is preset to 0xEE to show nothing is
  // written past it.
  for (const Case c : {Case{29, 29}, Case{30, 30}, Case{31, 30}}) {
    uint8_t field[kUserNameFieldBytes + 1];
    std::fill(std::begin(field), std::end(field), 0xEE);
    WriteNameField(field, kUserNameFieldBytes, std::string(c.length, 'u'));
    EXPECT_EQ(ReadNameField(field, kUserNameFieldBytes), std::string(c.expectedBytes, 'u'));
    if (c.length == 29) {
      EXPECT_EQ(field[29], 0);
    }
    EXPECT_EQ(field[kUserNameFieldBytes], 0xEE) << "wrote past the field";
  }
}

TEST(MessageHeader, BlockIndexHeaderValueIsLittleEndianOnTheWire) {
  uint8_t message[kHeaderBytes];
  MessageHeader header;
  // WriteHeader stores value big-endian, so BlockIndexHeaderValue swaps the byte order to put
  // index 5 on the wire as 5,0,0,0; swapping twice gives the number back.
  header.value = BlockIndexHeaderValue(5);
  WriteHeader(message, header);
  EXPECT_EQ(std::vector<uint8_t>(message + 43, message + 47), Bytes({5, 0, 0, 0}));
  EXPECT_EQ(BlockIndexHeaderValue(BlockIndexHeaderValue(0x12345678)), 0x12345678u);
}

TEST(LoginBody, HoldsNameDigestMarkerAndAddress) {
  uint8_t body[kLoginBodyBytes];
  const std::string digest = PasswordDigest("pw");
  WriteLoginBody(body, {"user", digest, inet_addr("192.168.1.20")});
  EXPECT_EQ(ReadNameField(body, 30), "user");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(body + 30), 32), digest);
  // After the 30-byte name and the 32-character digest at 30 come six zero bytes, the marker 2 at
  // 68, then the IPv4 address in network order at 69-72.
  EXPECT_EQ(std::vector<uint8_t>(body + 62, body + 73),
            Bytes({0, 0, 0, 0, 0, 0, 2, 192, 168, 1, 20}));
  const LoginBody back = ReadLoginBody(body);
  EXPECT_EQ(back.userName, "user");
  EXPECT_EQ(back.digest, digest);
}

TEST(PasswordDigest, IsUpperCaseMd5) {
  // The known MD5 values of the empty string and of "password", in upper-case hex.
  EXPECT_EQ(PasswordDigest(""), "D495655882F9D46F63A4F23FEACB0C09");
  EXPECT_EQ(PasswordDigest("password"), "5F9706BFAF87B74CDA08AE7B830DC6D0");
  // GBK bytes of a Chinese password, digested as they are.
  EXPECT_EQ(PasswordDigest("\xC3\xDC\xC2\xEB").size(), kDigestChars);
  for (char c : PasswordDigest("\xC3\xDC\xC2\xEB"))
    EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << c;
}

TEST(BlockRecord, RoundTripsAndRefusesBadLengthOrUnterminatedName) {
  BlockRecord record;
  record.index = 5;
  record.length = 3;
  record.data[0] = 'x';
  record.remoteName = "Music\\mp3";
  uint8_t body[kBlockRecordBytes];
  WriteBlockRecord(body, record);
  // Index, then length, each four bytes big-endian. The data starts at 8 and the remote name at
  // 1032, after a 1024-byte data area.
  EXPECT_EQ(std::vector<uint8_t>(body, body + 8), Bytes({0, 0, 0, 5, 0, 0, 0, 3}));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(body + 1032)), "Music\\mp3");
  const auto back = ReadBlockRecord(body);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->remoteName, "Music\\mp3");
  EXPECT_EQ(back->data[0], 'x');

  // The 100-byte name field needs a terminator, so 99 characters is the most that fits.
  EXPECT_TRUE(RemoteNameFits(std::string(99, 'n')));
  EXPECT_FALSE(RemoteNameFits(std::string(100, 'n')));
  // A name filling all 100 bytes has no terminator, so the record is refused. So is a length of
  // 1025, one more than the data area.
  std::fill(body + 1032, body + 1132, 'n');
  EXPECT_FALSE(ReadBlockRecord(body));
  WriteBlockRecord(body, record);
  WriteU32(body + 4, 1025);
  EXPECT_FALSE(ReadBlockRecord(body));
}

TEST(Notification, AcceptsOnlyKindTwoWithEmptyNameFromTheServer) {
  const uint32_t server = inet_addr("127.0.0.1");
  const auto make = [](std::string user, uint16_t kind) {
    std::vector<uint8_t> datagram(kHeaderBytes);
    MessageHeader header;
    header.userName = user;
    header.kind = kind;
    header.command = 10060;
    header.value = 1;
    WriteHeader(datagram.data(), header);
    return datagram;
  };
  const auto good = make("", 2);
  const auto accepted = AcceptNotification(good.data(), 47, server, server);
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->command, 10060);
  EXPECT_EQ(accepted->value, 1u);

  struct Case {
    const char* what;
    std::vector<uint8_t> datagram;
    // A long, so that the -1 of a failed receive can be passed as the size.
    long size;
    uint32_t sender;
  };
  // Acceptance needs kind 2, an empty user name, at least 47 bytes and a sender equal to the
  // server address; each case here breaks exactly one of these.
  const Case refused[] = {
      {"kind 1", make("", 1), 47, server},
      {"user name in header", make("bob", 2), 47, server},
      {"shorter than a header", good, 46, server},
      {"error count", good, -1, server},
      {"other sender", good, 47, inet_addr("127.0.0.2")},
  };
  for (const auto& c : refused)
    EXPECT_FALSE(AcceptNotification(c.datagram.data(), c.size, c.sender, server)) << c.what;
}

TEST(Socks5, RequestBytes) {
  // Version 5, two methods offered: 0 (no authentication) and 2 (user/password).
  EXPECT_EQ(Socks5Greeting(), (std::array<uint8_t, 4>{5, 2, 0, 2}));
  const auto auth = Socks5AuthRequest("ab", "cde");
  ASSERT_TRUE(auth);
  EXPECT_EQ(*auth, Bytes({1, 2, 'a', 'b', 3, 'c', 'd', 'e'}));
  // Each length travels in one byte, so 255 is the longest user or password.
  EXPECT_TRUE(Socks5AuthRequest(std::string(255, 'u'), std::string(255, 'p')));
  EXPECT_FALSE(Socks5AuthRequest(std::string(256, 'u'), "p"));
  EXPECT_FALSE(Socks5AuthRequest("u", std::string(256, 'p')));
  const auto connect = Socks5Request(Socks5Command::kConnect, inet_addr("10.1.2.3"), 8870);
  EXPECT_EQ(std::vector<uint8_t>(connect.begin(), connect.end()),
            Bytes({5, 1, 0, 1, 10, 1, 2, 3, 0x22, 0xA6}));
  // The SOCKS5 UDP header: two reserved bytes, fragment 0, IPv4, the address, then port 8871 as
  // 0x22 0xA7.
  const auto udp = Socks5UdpHeader(inet_addr("10.1.2.3"), 8871);
  EXPECT_EQ(std::vector<uint8_t>(udp.begin(), udp.end()),
            Bytes({0, 0, 0, 1, 10, 1, 2, 3, 0x22, 0xA7}));
}

// Random and mutated input to every parser the client applies to what comes from outside.
TEST(MessageParsers, SurviveRandomAndMutatedInput) {
  // A fixed seed makes every run replay the same inputs.
  std::mt19937 random(8870);
  uint8_t valid[kMessageBlockBytes] = {};
  MessageHeader header;
  header.kind = 2;
  WriteHeader(valid, header);
  for (int round = 0; round < 5000; ++round) {
    uint8_t buffer[kMessageBlockBytes];
    std::copy(std::begin(valid), std::end(valid), buffer);
    const int flips = 1 + static_cast<int>(random() % 40);
    // Odd rounds corrupt only the first 60 bytes, which hold the header; even rounds corrupt
    // anywhere in the buffer.
    for (int i = 0; i < flips; ++i) buffer[random() % (round % 2 ? 60 : sizeof buffer)] = random();
    // The size ranges from 0 up to the whole buffer, so short inputs are tried too.
    const size_t size = random() % (sizeof buffer + 1);
    // Whatever the bytes, a parsed user name stays within its 30-byte field and a record's length
    // within the data area.
    if (auto parsed = ReadHeader(buffer, size)) {
      EXPECT_LE(parsed->userName.size(), 30u);
    }
    AcceptNotification(buffer, static_cast<long>(size), 1, 1);
    if (auto record = ReadBlockRecord(buffer)) {
      EXPECT_LE(record->length, kBlockDataBytes);
    }
    ReadLoginBody(buffer);
    ReadLoginReplyResult(buffer);
  }
}

}  // namespace
}  // namespace mervo
