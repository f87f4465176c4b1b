/*
 * Writes and reads uncompressed bitmap files for CameraPicture, 24-bit colour or 8-bit grey.
 * Writing builds the whole file in memory (a 14-byte file header, a 40-byte info header, a grey
 * palette for 8 bits, then rows bottom-up padded to four bytes) and writes it at once. Reading
 * loads the whole file, checks the header, and turns 24-bit rows or palette indices back into
 * top-down, tightly packed pixels, keeping 8 bits only when every palette entry read is grey.
 */
#include "platform/camera/DibFile.h"

#include <array>
#include <cstdio>
#include <memory>

namespace mervo {
namespace {

// Bytes go out least significant first, as the file format stores them.
void Put16(std::string& out, uint16_t value) {
  out.push_back(char(value & 0xff));
  out.push_back(char(value >> 8));
}

void Put32(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(char((value >> shift) & 0xff));
}

}  // namespace

bool WriteDibFile(const std::string& path, const CameraPicture& picture) {
  const int bytes = picture.bitsPerPixel / 8;
  // Only 8 or 24 bits per pixel are written, and the pixel count must match the size exactly.
  if ((bytes != 1 && bytes != 3) || picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() != size_t(picture.width) * picture.height * bytes)
    return false;
  // Rows are padded to a multiple of four bytes: a colour picture 5 pixels wide needs 15 bytes,
  // padded to 16; a grey one needs 5, padded to 8.
  const uint32_t rowSize = (uint32_t(picture.width) * bytes + 3) & ~3u;
  const uint32_t paletteSize = bytes == 1 ? 256 * 4 : 0;
  // The pixel data starts at 54 for colour and at 1078 for grey, after the 1024-byte palette.
  const uint32_t offset = 14 + 40 + paletteSize;
  const uint32_t imageSize = rowSize * uint32_t(picture.height);

  std::string out;
  out.reserve(offset + imageSize);
  out += "BM";
  Put32(out, offset + imageSize);
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, uint32_t(picture.width));
  Put32(out, uint32_t(picture.height));  // positive: bottom-up rows
  Put16(out, 1);
  Put16(out, uint16_t(picture.bitsPerPixel));
  Put32(out, 0);  // BI_RGB
  Put32(out, imageSize);
  Put32(out, 2835);  // 72 dots per inch
  Put32(out, 2835);
  Put32(out, bytes == 1 ? 256 : 0);
  Put32(out, 0);
  // Entry i holds i in each of its three colour bytes, giving a grey ramp from 0 to 255.
  for (int i = 0; bytes == 1 && i < 256; ++i) Put32(out, uint32_t(i) * 0x010101u);
  // The last picture row is written first because a positive height means bottom-up rows.
  for (int y = picture.height - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const char*>(picture.pixels.data()) +
                      size_t(y) * picture.width * bytes;
    out.append(row, size_t(picture.width) * bytes);
    out.append(rowSize - size_t(picture.width) * bytes, '\0');
  }
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) return false;
  const bool written = std::fwrite(out.data(), 1, out.size(), file.get()) == out.size();
  // The close result counts too, since buffered data may fail to reach the file only then.
  return std::fclose(file.release()) == 0 && written;
}

std::optional<CameraPicture> ReadDibFile(const std::string& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.append(buffer, got);
  const auto u8 = [&](size_t at) { return uint32_t(uint8_t(bytes[at])); };
  const auto u16 = [&](size_t at) { return u8(at) | u8(at + 1) << 8; };
  const auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  // 54 bytes is the two headers together; anything shorter cannot be a bitmap.
  if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0) return std::nullopt;
  const uint32_t offset = u32(10);
  const uint32_t headerSize = u32(14);
  const auto width = int32_t(u32(18));
  const auto rawHeight = int32_t(u32(22));
  const uint32_t bits = u16(28);
  // Only uncompressed files are read, and sizes are bounded to 32768 so the size arithmetic stays
  // small; a negative height means top-down rows.
  if (u32(30) != 0 || (bits != 24 && bits != 8) || width <= 0 || rawHeight == 0 ||
      width > 1 << 15 || rawHeight > 1 << 15 || rawHeight < -(1 << 15))
    return std::nullopt;
  const bool bottomUp = rawHeight > 0;
  const int height = bottomUp ? rawHeight : -rawHeight;
  const size_t rowSize = (size_t(width) * bits / 8 + 3) & ~size_t(3);
  // All rows of pixel data must lie inside the file.
  if (offset > bytes.size() || bytes.size() - offset < rowSize * height) return std::nullopt;

  std::array<uint8_t, 3 * 256> palette{};
  bool grey = bits == 8;
  if (bits == 8) {
    // The palette follows the info header, whose size the file states; a colour count of 0 or
    // above 256 means 256.
    const size_t at = 14 + headerSize;
    const uint32_t stated = u32(46);
    const uint32_t colours = stated == 0 || stated > 256 ? 256 : stated;
    if (at + colours * 4 > offset) return std::nullopt;
    for (uint32_t i = 0; i < colours; ++i) {
      for (int c = 0; c < 3; ++c) palette[i * 3 + c] = uint8_t(bytes[at + i * 4 + c]);
      // The picture stays grey only if every entry read has equal colour bytes.
      grey = grey && palette[i * 3] == palette[i * 3 + 1] && palette[i * 3] == palette[i * 3 + 2];
    }
  }
  CameraPicture picture;
  picture.width = width;
  picture.height = height;
  picture.bitsPerPixel = grey ? 8 : 24;
  picture.pixels.reserve(size_t(width) * height * (grey ? 1 : 3));
  for (int y = 0; y < height; ++y) {
    // Bottom-up files store output row y as row height - 1 - y.
    const size_t row = offset + rowSize * size_t(bottomUp ? height - 1 - y : y);
    for (int x = 0; x < width; ++x) {
      if (bits == 24) {
        for (int c = 0; c < 3; ++c) picture.pixels.push_back(uint8_t(bytes[row + x * 3 + c]));
      } else {
        // An index beyond the stated colours reads a zeroed palette entry, giving black.
        const uint8_t index = uint8_t(bytes[row + x]);
        // A grey palette's entry is its grey; otherwise the entry's colour.
        if (grey)
          picture.pixels.push_back(palette[index * 3]);
        else
          for (int c = 0; c < 3; ++c) picture.pixels.push_back(palette[index * 3 + c]);
      }
    }
  }
  return picture;
}

}  // namespace mervo
