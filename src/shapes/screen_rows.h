// The last host row that the row tables of thick lines and arcs accept.
#pragma once

#include <algorithm>

#include "core/driver.h"
#include "core/video_memory.h"

namespace pc98drv {

// The lower of clipYMax and the last host row that the zoom divisor puts on screen row 399:
// clipYMin + 399 - originY at divisor 1. At a divisor n the window's rows are n times as many,
// so the last row on the screen is clipYMin + (400 - originY) n - 1; using the divisor-1 row
// there would cut every arc and band off at a fraction of the window.
inline i32 LastTableRow(const Driver& d) {
  const GraphicsState& s = d.state;
  const i32 n = std::max<u16>(s.scale, 1);
  return std::min<i32>(s.clipYMax, i32{s.clipYMin} + (kScreenHeight - i32{s.originY}) * n - 1);
}

}  // namespace pc98drv
