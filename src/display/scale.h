// The zoom divisor, its lookup table and the mapping of logical units to screen pixels.
#pragma once

#include "driver/driver.h"

namespace pc98drv::internal {

void SetScale(Driver& driver, u16 divisor);
u16 GetScale(Driver& driver);

// Number of distinct values SetScale(N) builds: 640, or 32767 / N when 640 N passes 32,767.
u16 ScaleTableCount(u16 divisor);
// S(o): the screen offset of a logical offset from the window corner, read from the table. Only the
// block's first 64 KB is addressed: an offset of 32,768 or more reads entry o - 32,768. Where the
// table has no entry (no block at all, after a failed allocation or ReleaseBuffers, or an offset
// past a small block) nothing is read as a table that is none: the offset maps as at divisor 1,
// which is also what an allocated table holds until SetScale builds it.
inline u16 ScaleEntry(const Driver& d, u16 offset) {
  const u16 entry = offset & 0x7FFF;
  if (d.state.scaleTableSeg == 0 || u32{entry} >= 8u * d.scaleTableParagraphs) return offset;
  return d.guest.load16(d.state.scaleTableSeg, static_cast<u16>(entry << 1));
}
inline i16 ScaleOffset(const Driver& d, i16 offset) {
  return d.state.scale == 1 ? offset : AsSigned(ScaleEntry(d, static_cast<u16>(offset)));
}
// MapToScreen for a point inside the clip window.
inline i16 MapX(const Driver& d, i16 x) {
  return Add16(d.state.originX, ScaleOffset(d, Sub16(x, d.state.clipXMin)));
}
inline i16 MapY(const Driver& d, i16 y) {
  return Add16(d.state.originY, ScaleOffset(d, Sub16(y, d.state.clipYMin)));
}

}  // namespace pc98drv::internal
