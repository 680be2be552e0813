// The span rule shared by rectangle rows and horizontal lines: the left mask, whole bytes of FFh,
// then the right mask. `apply(offset, mask)` combines one plane byte.
#pragma once

#include <algorithm>

#include "display/video_memory.h"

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

}  // namespace pc98drv
