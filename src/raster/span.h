// The span rule of rectangle rows: the left mask, whole bytes of FFh, then the right mask.
#pragma once

#include <algorithm>

#include "core/video_memory.h"

namespace pc98drv {

// The rows of a rectangle on the screen, from the first row's first byte: left mask, whole
// bytes, right mask, the same for every row. Plain pointer loops, so the whole bytes compile to
// wide stores.
template <class Apply>
inline void ScreenSpans(u8* row, int rows, int x1, int x2, Apply apply) {
  const int first = x1 >> 3, last = x2 >> 3;
  const u8 left = LeftMaskTable[x1 & 7], right = RightMaskTable[x2 & 7];
  if (first == last) {
    const u8 mask = static_cast<u8>(left & right);
    for (int r = 0; r < rows; ++r, row += kPitch) row[first] = apply(row[first], mask);
    return;
  }
  for (int r = 0; r < rows; ++r, row += kPitch) {
    row[first] = apply(row[first], left);
    for (int i = first + 1; i < last; ++i) row[i] = apply(row[i], u8{0xFF});
    row[last] = apply(row[last], right);
  }
}

}  // namespace pc98drv
