/*
 * Finds what changed on screen by comparing each plane's shown rows with the copy kept from the
 * previous take, then brings the copy up to date. The constructor's own take fills the copy first,
 * so later reports are relative to that moment.
 */
#include "api/screen_view.h"

#include <algorithm>
#include <cstring>

namespace pc98drv::internal {
ScreenChanges::Report ScreenChanges::take(const VideoMemory& video) {
  Report report{{}, {}};
  int firstRow = kScreenHeight, lastRow = -1, firstColumn = kPitch, lastColumn = -1;
  for (int k = 0; k < 4; ++k) {
    const u8* plane = video.plane(k).base();
    u8* copy = copy_.data() + static_cast<std::size_t>(k) * kPlaneDisplayed;
    for (int y = 0; y < kScreenHeight; ++y) {
      const std::size_t at = RowOffsetTable[y];
      if (std::memcmp(plane + at, copy + at, kPitch) == 0) continue;
      // The memcmp above found a difference in this row, so both scans stop inside it without a
      // bounds test.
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
  // lastRow is still -1 when no row differed, which leaves the area all zero. Otherwise byte
  // columns become pixels: columns 10 to 12 give x 80 and width 24.
  if (lastRow >= 0) {
    report.area = {8 * firstColumn, firstRow, 8 * (lastColumn - firstColumn + 1),
                   lastRow - firstRow + 1};
  }
  return report;
}

}  // namespace pc98drv::internal
