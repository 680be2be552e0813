// The span rule shared by rectangle rows and horizontal lines: the left mask, whole bytes of FFh,
// then the right mask. `apply(offset, mask)` combines one plane byte.
#pragma once

#include <algorithm>

#include "core/video_memory.h"

namespace pc98drv {

// x1 <= x2 on one row starting at `offset`, the byte holding x1. A span given right to left is
// outside every caller's contract and draws nothing.
template <class Apply>
inline void ApplySpan(u16 offset, i16 x1, i16 x2, Apply&& apply) {
  int n = int{x2} - int{x1};
  if (n < 0) return;
  const int s = x1 & 7;
  if (s != 0) {
    u8 mask = LeftMaskTable[s];
    if (n + s <= 7) {
      apply(offset, static_cast<u8>(mask & RightMaskTable[n + s]));
      return;
    }
    apply(offset, mask);
    ++offset;
    n = int{x2} - ((int{x1} & ~7) + 8);
  }
  // A row has 80 bytes; a longer run is outside every contract and is cut to one row's worth.
  for (int k = std::min(n >> 3, int{kPitch}); k > 0; --k) apply(offset++, u8{0xFF});
  apply(offset, RightMaskTable[n & 7]);
}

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
