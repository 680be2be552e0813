// The screen as an embedding program reads it: pixel codes or RGBA of a rectangle, and what
// changed since it last asked, found by comparing the planes with a copy.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "core/video_memory.h"
#include "display/screen.h"

namespace pc98drv::internal {

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// Writes the codes (1 byte a pixel) or the RGBA (4 bytes) of `area`, which lies on the screen,
// row r at out + r * stride.
void ReadScreen(const VideoMemory& video, const ScreenRect& area, int bytesPerPixel, u8* out,
                std::size_t stride, const Palette& palette = kPowerOnPalette);

// The shown bytes of the four planes as they were when last taken. Comparing row by row costs
// one pass over 128,000 bytes when asked and nothing while the driver draws.
class ScreenChanges {
 public:
  explicit ScreenChanges(const VideoMemory& video) { take(video); }

  struct Report {
    ScreenRect area;                       // whole plane bytes; all zero when nothing changed
    std::array<bool, kScreenHeight> rows;  // rows holding a changed byte
  };
  // What differs from the copy; the copy then holds the planes as they are now.
  Report take(const VideoMemory& video);

 private:
  std::vector<u8> copy_ = std::vector<u8>(4u * kPlaneDisplayed);  // plane k at k * 32,000
};

}  // namespace pc98drv::internal
