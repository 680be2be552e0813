// Dashed lines: the clipped entries; the walk itself is RasterDashedLine (raster/dashed_line.h).
#pragma once

#include "driver/driver.h"

namespace pc98drv::internal {

// dashed_line.cpp: the entries clip every segment with the region-code clipper, map both ends
// and hand them to the dashed rasteriser, or to WritePixel for a single pixel.
void DashedLine(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2);
void DashedLineRel(Driver& d, i16 dx, i16 dy);

}  // namespace pc98drv::internal
