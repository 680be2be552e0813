#include "shapes/dot_grid.h"

#include <algorithm>

#include "raster/pixels.h"

namespace pc98drv::internal {
namespace {

constexpr i32 kLastColumn = kScreenWidth - 1;
constexpr i32 kLastRow = kScreenHeight - 1;

// The indices i in 0..count-1 whose dot start + i * step lies on the screen's 0..last.
struct DotRange {
  i32 first = 0, last = -1;
};
DotRange OnScreen(i32 start, i32 step, i32 count, i32 lastPixel) {
  DotRange r;
  if (step == 0) {
    if (start >= 0 && start <= lastPixel) r = {0, count - 1};
    return r;
  }
  r.first = start >= 0 ? 0 : (-start + step - 1) / step;
  r.last = start > lastPixel ? -1 : std::min(count - 1, (lastPixel - start) / step);
  return r;
}

}  // namespace

void DotGrid(Driver& d, i16 spacing) {
  DotGridAt(d, spacing, 0, 0);
}

// Dots come from adding the truncated pixel step, not from mapping each logical grid point, so
// they match the logical grid only when the divisor divides the spacing. A spacing of 0 has no dot
// count and draws nothing. Dots that would leave the screen (offsets below 0, outside the
// interface) are not written; the count of the rest is bounded by the screen.
void DotGridAt(Driver& d, i16 spacing, i16 xOffset, i16 yOffset) {
  const GraphicsState& s = d.state;
  const u32 sp = static_cast<u16>(spacing);
  if (sp == 0) return;
  const i16 w = Sub16(Sub16(s.clipXMax, s.clipXMin), xOffset);
  const i16 h = Sub16(Sub16(s.clipYMax, s.clipYMin), yOffset);
  if (w < 0 || h < 0) return;
  const i32 nx = i32{Quotient16(w, sp)} + 1;
  const i32 ny = i32{Quotient16(h, sp)} + 1;
  const u32 scale = std::max<u32>(s.scale, 1);
  const i32 step = static_cast<i32>(sp / scale);
  // The first dot's screen point in 16-bit arithmetic, like every mapped point: the offset's
  // unsigned quotient plus the origin, so a negative offset (outside the interface) wraps.
  const i32 sx0 = Add16(Wrap16(Quotient16(xOffset, scale)), s.originX);
  const i32 sy0 = Add16(Wrap16(Quotient16(yOffset, scale)), s.originY);
  const DotRange cols = OnScreen(sx0, step, nx, kLastColumn);
  const DotRange rows = OnScreen(sy0, step, ny, kLastRow);
  if (cols.first > cols.last || rows.first > rows.last) return;
  if (step == 0) {
    // Every dot falls on the first: drawn once, or under XOR toggled nx * ny times.
    const bool odd = (nx & 1) != 0 && (ny & 1) != 0;
    if (d.color.writeMode == WriteMode::Or || odd)
      WritePixel(d, static_cast<i16>(sx0), static_cast<i16>(sy0));
    return;
  }
  for (i32 j = rows.first; j <= rows.last; ++j) {
    const i16 y = static_cast<i16>(sy0 + j * step);
    for (i32 i = cols.first, x = sx0 + i * step; i <= cols.last; ++i, x += step) {
      WritePixel(d, static_cast<i16>(x), y);
    }
  }
}

}  // namespace pc98drv::internal
