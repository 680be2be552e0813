// The dashed rasteriser on screen pixels: two pixels on, two off, counted from the start of
// each walk.
#pragma once

#include <array>

#include "driver/driver.h"

namespace pc98drv::internal {

// Mask of each pattern position, ANDed with the pixel's bit: positions 0 and 1 draw.
inline constexpr std::array<u8, 4> DashPattern = {0xFF, 0xFF, 0x00, 0x00};

// Mode-following writer on screen pixels; callers keep both ends on the screen, in either order.
inline void RasterDashedLine(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2) {
  d.writers->rasterDashedLine(d, x1, y1, x2, y2);
}
template <class Op>
void RasterDashedLineWith(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2);

}  // namespace pc98drv::internal
