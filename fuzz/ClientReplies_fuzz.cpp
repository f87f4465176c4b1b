// What the client reads from the server and from the network: reply headers and records, the
// reply text of a query, notification datagrams.
#include "core/GbkCodec.h"
#include "net/Message.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The client reads into a block of the protocol's size; a copy of exactly `size` bytes lets
  // the sanitizer see any read past what arrived.
  const std::vector<uint8_t> bytes(data, data + size);
  const uint8_t* message = bytes.data();
  const auto header = mervo::ReadHeader(message, size);
  if (header && size >= mervo::kHeaderBytes + mervo::kLoginReplyRecordBytes)
    (void)mervo::ReadLoginReplyResult(message + mervo::kHeaderBytes);
  if (header && size > mervo::kHeaderBytes)
    (void)mervo::GbkToUtf8(mervo::ReadNameField(message + mervo::kHeaderBytes,
                                                 size - mervo::kHeaderBytes));
  const uint32_t server = 0x0100007F;
  const auto notice = mervo::AcceptNotification(message, static_cast<long>(size), server, server);
  if (notice && !header) std::abort();  // a notification is a message first
  return 0;
}
