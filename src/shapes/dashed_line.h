// Dashed lines: two pixels on, two off, counted in screen pixels from the start of each walk.
#pragma once

#include <array>

#include "frame/driver.h"

namespace pc98drv {

// Mask of each pattern position, ANDed with the pixel's bit: positions 0 and 1 draw.
inline constexpr std::array<u8, 4> DashPattern = {0xFF, 0xFF, 0x00, 0x00};

// dashed_line.cpp: the entries clip every segment with the region-code clipper, map both ends
// and hand them to the dashed rasteriser, or to WritePixel for a single pixel.
void DashedLine(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2);
void DashedLineRel(Driver& d, i16 dx, i16 dy);

// Mode-following writer on screen pixels; callers keep both ends on the screen, in either order.
inline void RasterDashedLine(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2) {
  d.writers->rasterDashedLine(d, x1, y1, x2, y2);
}
template <class Op>
void RasterDashedLineWith(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2);

}  // namespace pc98drv
