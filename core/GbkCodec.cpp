#include "core/GbkCodec.h"

#include <iconv.h>

#include <cerrno>

namespace mervo {
namespace {

// One conversion descriptor per thread and direction: iconv_open is costly and a descriptor
// keeps shift state, so it must not be shared between threads.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) ::iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts `in`; at a sequence it cannot convert, calls onBad with the remaining input and
  // expects it to return how many bytes to skip (0 aborts with false).
  template <typename OnBad>
  bool Run(std::string_view in, std::string& out, OnBad onBad) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return false;
    ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buf[1024];
    while (srcLeft > 0) {
      char* dst = buf;
      size_t dstLeft = sizeof buf;
      const size_t rc = ::iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buf, static_cast<size_t>(dst - buf));
      if (rc != static_cast<size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      const size_t skip = onBad(std::string_view(src, srcLeft), out);
      if (skip == 0) return false;
      src += skip;
      srcLeft -= skip;
    }
    return true;
  }

 private:
  iconv_t cd_;
};

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
  thread_local Converter converter("UTF-8", "GBK");
  std::string out;
  out.reserve(gbk.size() * 3 / 2);
  const bool ok = converter.Run(gbk, out, [](std::string_view, std::string& o) {
    o += "\xEF\xBF\xBD";
    return size_t{1};
  });
  if (!ok) {
    // No converter at all: keep the ASCII part, which is all the program's own keys need.
    out.clear();
    for (char c : gbk) out += (static_cast<unsigned char>(c) < 0x80) ? c : '?';
  }
  return out;
}

std::optional<std::string> Utf8ToGbk(std::string_view utf8) {
  thread_local Converter converter("GBK", "UTF-8");
  std::string out;
  out.reserve(utf8.size());
  if (!converter.Run(utf8, out, [](std::string_view, std::string&) { return size_t{0}; }))
    return std::nullopt;
  return out;
}

size_t Utf8Length(std::string_view utf8) {
  size_t n = 0;
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

std::string Utf8Prefix(std::string_view utf8, size_t count) {
  size_t seen = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
      if (seen == count) return std::string(utf8.substr(0, i));
      ++seen;
    }
  }
  return std::string(utf8);
}

}  // namespace mervo
