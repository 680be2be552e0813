// What the display shows: each pixel's 4-bit code from the four planes, seen through a 16-colour
// palette, in the pixel formats emulators present frames in; and the raw plane and work-buffer
// bytes that `run` can write out. This is the one decoder from planes to pixels: the command's
// pictures, `show` and the C interface's screen reads all go through DecodeScreen.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "driver/driver.h"
#include "driver/video_memory.h"

namespace pc98drv::internal {

struct Rgb {
  u8 r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
using Palette = std::array<Rgb, 16>;

// The analog palette after power-on, 4 bits per gun scaled by 17: code bit 0 selects blue, bit 1
// red, bit 2 green, bit 3 intensity; codes 1-7 at level 7, code 8 grey at level 4, codes 9-15 at
// level F. Other machines and emulators show other levels; a second table can be passed instead.
consteval Palette MakePowerOnPalette() {
  Palette p{};
  for (int code = 1; code < 16; ++code) {
    const int level = code == 8 ? 4 : code < 8 ? 7 : 15;
    const int bits = code == 8 ? 7 : code & 7;
    const auto gun = [&](int bit) { return static_cast<u8>((bits >> bit & 1) * level * 17); };
    p[code] = {gun(1), gun(2), gun(0)};
  }
  return p;
}
inline constexpr Palette kPowerOnPalette = MakePowerOnPalette();
static_assert(kPowerOnPalette[1] == Rgb{0, 0, 0x77} && kPowerOnPalette[6] == Rgb{0x77, 0x77, 0});
static_assert(kPowerOnPalette[8] == Rgb{0x44, 0x44, 0x44} &&
              kPowerOnPalette[15] == Rgb{255, 255, 255});

// How a decoded pixel is written. The packed formats are one native word a pixel, so that a
// frame buffer of uint32_t or uint16_t reads them on any host; the byte formats name their bytes.
enum class PixelFormat : u8 {
  Codes,     // 1 byte: the 4-bit code
  Xrgb8888,  // 32-bit word 0x00RRGGBB
  Bgra8888,  // bytes B, G, R, FFh
  Rgba8888,  // bytes R, G, B, FFh
  Rgb565,    // 16-bit word rrrrrggg gggbbbbb
};
constexpr std::size_t PixelBytes(PixelFormat format) {
  return format == PixelFormat::Codes ? 1 : format == PixelFormat::Rgb565 ? 2 : 4;
}

// A rectangle of screen pixels.
struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
};
inline constexpr ScreenRect kWholeScreen{0, 0, kScreenWidth, kScreenHeight};

// Read-only views of the four 32 KB plane windows, indexed by HardwareColorCode bit.
using PlaneWindows = std::array<std::span<const u8, kPlaneWindow>, 4>;
PlaneWindows WindowsOf(const VideoMemory& video);

// Writes `area`, which lies on the screen, row r at out + r * stride, each pixel in `format`
// through `palette` (which codes ignore).
void DecodeScreen(const PlaneWindows& planes, const ScreenRect& area, PixelFormat format,
                  const Palette& palette, u8* out, std::size_t stride);

// A picture of palette codes, one byte per pixel, rows top to bottom.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<u8> pixels;    // width * height codes
  std::vector<Rgb> palette;  // at most 256 entries
  u8 at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The 640 x 400 screen: code bit k from the plane of HardwareColorCode bit k.
IndexedImage ScreenImage(const PlaneWindows& planes, const Palette& palette = kPowerOnPalette);
IndexedImage ScreenImage(const VideoMemory& video, const Palette& palette = kPowerOnPalette);
// The whole 32 KB window of each plane, A800h, B000h, B800h, E000h: 131,072 bytes.
std::vector<u8> PlaneBytes(const VideoMemory& video);
// The 16,384 bytes of the work buffer; none when no work buffer is allocated.
std::vector<u8> WorkBufferBytes(const Driver& driver);

}  // namespace pc98drv::internal
