// The zoom divisor, its lookup table and the mapping of host units to screen pixels.
#pragma once

#include "core/driver.h"

namespace pc98drv {

void SetScale(Driver& driver, u16 divisor);
u16 GetScale(Driver& driver);

// Number of distinct values SetScale(N) builds: 640, or 32767 / N when 640 N passes 32,767.
u16 ScaleTableCount(u16 divisor);
// S(o): the screen offset of a host offset from the window corner.
inline u16 ScaleEntry(const Driver& d, u16 offset) {
  // The table block's first 64 KB holds 32,768 entries; an offset beyond reads the same segment.
  return d.memory.load16(d.state.scaleTableSeg, static_cast<u16>(offset << 1));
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

}  // namespace pc98drv
