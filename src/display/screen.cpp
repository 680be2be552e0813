// The screen as a caller reads it: none of it is in the real-mode build.
#if !PC98DRV_REAL_MODE

#include "display/screen.h"

#include <cstring>

#include "display/buffers.h"

namespace pc98drv::internal {
namespace {

// Each code's pixel as the bytes `format` stores, the packed words in the host's byte order.
using PixelTable = std::array<std::array<u8, 4>, 16>;

// Converts the 16 colours once, so that decoding a pixel is only a lookup and a copy. Formats
// shorter than four bytes leave the rest of each entry zero.
PixelTable MakePixelTable(PixelFormat format, const Palette& palette) {
  PixelTable table{};
  for (std::size_t code = 0; code < table.size(); ++code) {
    const Rgb c = palette[code];
    u8* p = table[code].data();
    switch (format) {
      case PixelFormat::Codes:
        p[0] = static_cast<u8>(code);
        break;
      case PixelFormat::Xrgb8888: {
        const u32 word = u32{c.r} << 16 | u32{c.g} << 8 | c.b;
        std::memcpy(p, &word, sizeof word);
        break;
      }
      case PixelFormat::Bgra8888:
        p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = 0xFF;
        break;
      case PixelFormat::Rgba8888:
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 0xFF;
        break;
      case PixelFormat::Rgb565: {
        // Keeps the top 5, 6 and 5 bits of the guns: 77h, 77h, 0 becomes 14, 29, 0, packed as
        // 73A0h.
        const u16 word = static_cast<u16>((c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3);
        std::memcpy(p, &word, sizeof word);
        break;
      }
    }
  }
  return table;
}

// One row of the area, a plane byte at a time: the four bytes give the codes of eight pixels.
template <std::size_t kBytes>
void DecodeRow(const PlaneWindows& planes, int y, int x, int end, const PixelTable& table,
               u8* out) {
  while (x < end) {
    const u16 offset = RowAddress(static_cast<i16>(x), static_cast<i16>(y));
    const unsigned p0 = planes[0][offset], p1 = planes[1][offset], p2 = planes[2][offset],
                   p3 = planes[3][offset];
    // Stops at the next multiple of 8 or at the end of the row, whichever comes first. A row from
    // x = 5 to end = 18 is decoded as 5-7, 8-15 and 16-17, so neither edge needs to be
    // byte-aligned.
    const int stop = (x | 7) + 1 < end ? (x | 7) + 1 : end;
    for (; x < stop; ++x, out += kBytes) {
      // Bit 7 is the leftmost pixel of a byte: x = 10 has x & 7 = 2 and so takes bit 5.
      const unsigned shift = 7u - static_cast<unsigned>(x & 7);
      // Plane k supplies bit k of the code, so a pixel set only in planes 1 and 2 has code 6.
      const unsigned code = (p0 >> shift & 1) | (p1 >> shift & 1) << 1 | (p2 >> shift & 1) << 2 |
                            (p3 >> shift & 1) << 3;
      std::memcpy(out, table[code].data(), kBytes);
    }
  }
}

// The stride counts bytes, not pixels. When it exceeds width * kBytes, the bytes between rows are
// left untouched.
template <std::size_t kBytes>
void DecodeRows(const PlaneWindows& planes, const ScreenRect& area, const PixelTable& table,
                u8* out, std::size_t stride) {
  for (int r = 0; r < area.height; ++r) {
    DecodeRow<kBytes>(planes, area.y + r, area.x, area.x + area.width, table,
                      out + static_cast<std::size_t>(r) * stride);
  }
}

}  // namespace

// The spans point into the memory of `video` and copy nothing, so they must not outlive it, and
// they show later drawing.
PlaneWindows WindowsOf(const VideoMemory& video) {
  const auto window = [&](int k) {
    return std::span<const u8, kPlaneWindow>(video.plane(k).base(), kPlaneWindow);
  };
  return {window(0), window(1), window(2), window(3)};
}

void DecodeScreen(const PlaneWindows& planes, const ScreenRect& area, PixelFormat format,
                  const Palette& palette, u8* out, std::size_t stride) {
  const PixelTable table = MakePixelTable(format, palette);
  // The pixel size becomes a template argument, so the inner loop copies a constant number of
  // bytes. The default covers the three 32-bit formats.
  switch (PixelBytes(format)) {
    case 1:
      return DecodeRows<1>(planes, area, table, out, stride);
    case 2:
      return DecodeRows<2>(planes, area, table, out, stride);
    default:
      return DecodeRows<4>(planes, area, table, out, stride);
  }
}

IndexedImage ScreenImage(const PlaneWindows& planes, const Palette& palette) {
  IndexedImage image{kScreenWidth, kScreenHeight, {}, {palette.begin(), palette.end()}};
  // The decoder writes through a raw pointer, so all 256,000 bytes must exist first. One byte per
  // code makes the stride equal to the width.
  image.pixels.resize(std::size_t{kScreenWidth} * kScreenHeight);
  DecodeScreen(planes, kWholeScreen, PixelFormat::Codes, palette, image.pixels.data(),
               kScreenWidth);
  return image;
}

IndexedImage ScreenImage(const VideoMemory& video, const Palette& palette) {
  return ScreenImage(WindowsOf(video), palette);
}

// At one bit per pixel the screen needs 32,000 bytes of each 32,768-byte window; the copy includes
// the remainder as well.
std::vector<u8> PlaneBytes(const VideoMemory& video) {
  std::vector<u8> out;
  out.reserve(4u * kPlaneWindow);
  for (int k = 0; k < 4; ++k) {
    const u8* plane = video.plane(k).base();
    out.insert(out.end(), plane, plane + kPlaneWindow);
  }
  return out;
}

std::vector<u8> WorkBufferBytes(const Driver& driver) {
  const u16 segment = driver.limits.workBuffer.segment;
  std::vector<u8> out;
  // Segment 0 marks an unallocated buffer, so the result is empty instead of a copy of low memory.
  if (segment == 0) return out;
  out.reserve(kWorkBufferBytes);
  for (u32 off = 0; off < kWorkBufferBytes; ++off)
    out.push_back(driver.guest.load8(segment, static_cast<u16>(off)));
  return out;
}

}  // namespace pc98drv::internal

#endif
