#include "display/scale.h"

#include "display/buffers.h"

namespace pc98drv::internal {

u16 ScaleTableCount(u16 n) {
  return static_cast<u16>(n != 0 && 640u * n <= 32767u ? 640u : (n == 0 ? 0u : 32767u / n));
}

void SetScale(Driver& d, u16 n) {
  GraphicsState& s = d.state;
  if (n == 1) {
    s.scale = 1;  // the table stays, so returning to the built divisor costs nothing
    return;
  }
  // Divisors the caller never passes (0, 8000h and above, among them FFFFh, the mark of no built
  // table) are ignored, and so are divisors with no table or too large for the table allocated:
  // nothing divides by zero and nothing is written outside the block.
  if (n == 0 || n >= 0x8000) return;
  if (n == s.scaleBuilt) {
    s.scale = n;
    return;
  }
  if (s.scaleTableSeg == 0) return;
  const u16 count = ScaleTableCount(n);
  const u32 entries = u32{count} * n;
  if (entries * 2 > u32{d.scaleTableParagraphs} * 16) return;
  u16 offset = 0;
  for (u16 v = 0; v < count; ++v) {
    for (u16 k = 0; k < n; ++k, offset = static_cast<u16>(offset + 2)) {
      d.guest.store16(s.scaleTableSeg, offset, v);
    }
  }
  s.scaleBuilt = n;
  s.scale = n;
}

u16 GetScale(Driver& d) {
  return d.state.scale;
}

}  // namespace pc98drv::internal
