// The rows and columns of logical units that can reach the screen: the last row that the row tables
// of thick lines and arcs accept, and the part of the window that the origin and the divisor put
// on the screen, outside which the composite shapes skip their strokes, rows and points.
#pragma once

#include <algorithm>
#include <cstdint>

#include "driver/driver.h"
#include "driver/video_memory.h"

namespace pc98drv::internal {

// The lower of clipYMax and the last logical row that the zoom divisor puts on screen row 399:
// clipYMin + 399 - originY at divisor 1. At a divisor n the window's rows are n times as many,
// so the last row on the screen is clipYMin + (400 - originY) n - 1; using the divisor-1 row
// there would cut every arc and band off at a fraction of the window.
inline i32 LastTableRow(const Driver& d) {
  const GraphicsState& s = d.state;
  const i32 n = std::max<u16>(s.scale, 1);
  return std::min<i32>(s.clipYMax, i32{s.clipYMin} + (kScreenHeight - i32{s.originY}) * n - 1);
}

// A rectangle of logical units, inclusive; empty when xmin > xmax or ymin > ymax.
struct LogicalRect {
  i32 xmin, ymin, xmax, ymax;
  bool contains(i32 x, i32 y) const { return x >= xmin && x <= xmax && y >= ymin && y <= ymax; }
};

// The part of the clip window whose points map onto the screen, in exact arithmetic. A logical
// offset o from the window's corner lands on screen column origin + o / m for the divisor m that
// maps it: 1 where the table has no entry, the divisor in force, or the one the table was built
// for; the part covers all three. Inside the caller's guarantees the whole window maps onto the
// screen, so this is the window itself and nothing skipped by it would have been drawn.
inline LogicalRect VisibleWindow(const Driver& d) {
  const GraphicsState& s = d.state;
  auto axis = [&](i32 clipMin, i32 clipMax, i32 origin, i32 pixels, i32& lo, i32& hi) {
    std::int64_t first = -std::int64_t{origin}, last = pixels - 1 - std::int64_t{origin};
    for (const u16 m : {s.scale, s.scaleBuilt}) {
      if (m == 0 || m == 0xFFFF) continue;
      first = std::min(first, -std::int64_t{origin} * m);
      last = std::max(last, (pixels - std::int64_t{origin}) * m - 1);
    }
    lo = static_cast<i32>(std::max<std::int64_t>(clipMin, clipMin + first));
    hi = static_cast<i32>(std::min<std::int64_t>(clipMax, clipMin + last));
  };
  LogicalRect r{};
  axis(s.clipXMin, s.clipXMax, s.originX, kScreenWidth, r.xmin, r.xmax);
  axis(s.clipYMin, s.clipYMax, s.originY, kScreenHeight, r.ymin, r.ymax);
  return r;
}

}  // namespace pc98drv::internal
