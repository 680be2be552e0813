#include "api/screen_view.h"

#include <algorithm>
#include <cstring>

namespace pc98drv::internal {
void ReadScreen(const VideoMemory& video, const ScreenRect& area, int bytesPerPixel, u8* out,
                std::size_t stride, const Palette& palette) {
  std::array<const u8*, 4> planes;
  for (int k = 0; k < 4; ++k) planes[k] = video.plane(k).base();
  for (int r = 0; r < area.height; ++r) {
    const int y = area.y + r;
    u8* row = out + static_cast<std::size_t>(r) * stride;
    for (int c = 0; c < area.width; ++c) {
      const int x = area.x + c;
      const std::size_t offset = RowOffsetTable[y] + (x >> 3);
      const int shift = 7 - (x & 7);
      u8 code = 0;
      for (int k = 0; k < 4; ++k) code |= static_cast<u8>((planes[k][offset] >> shift & 1) << k);
      if (bytesPerPixel == 1) {
        row[c] = code;
      } else {
        u8* p = row + 4 * c;
        p[0] = palette[code].r;
        p[1] = palette[code].g;
        p[2] = palette[code].b;
        p[3] = 0xFF;
      }
    }
  }
}

ScreenChanges::Report ScreenChanges::take(const VideoMemory& video) {
  Report report{{}, {}};
  int firstRow = kScreenHeight, lastRow = -1, firstColumn = kPitch, lastColumn = -1;
  for (int k = 0; k < 4; ++k) {
    const u8* plane = video.plane(k).base();
    u8* copy = copy_.data() + static_cast<std::size_t>(k) * kPlaneDisplayed;
    for (int y = 0; y < kScreenHeight; ++y) {
      const std::size_t at = RowOffsetTable[y];
      if (std::memcmp(plane + at, copy + at, kPitch) == 0) continue;
      int first = 0, last = kPitch - 1;
      while (plane[at + first] == copy[at + first]) ++first;
      while (plane[at + last] == copy[at + last]) --last;
      report.rows[y] = true;
      firstRow = std::min(firstRow, y);
      lastRow = std::max(lastRow, y);
      firstColumn = std::min(firstColumn, first);
      lastColumn = std::max(lastColumn, last);
      std::memcpy(copy + at, plane + at, kPitch);
    }
  }
  if (lastRow >= 0) {
    report.area = {8 * firstColumn, firstRow, 8 * (lastColumn - firstColumn + 1),
                   lastRow - firstRow + 1};
  }
  return report;
}

}  // namespace pc98drv::internal
