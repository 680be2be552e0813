// Dashed lines: two pixels on, two off.
#pragma once

#include "frame/driver.h"

namespace pc98drv {

void DashedLine(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2);
void DashedLineRel(Driver& d, i16 dx, i16 dy);

inline void RasterDashedLine(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2) {
  d.writers->rasterDashedLine(d, x1, y1, x2, y2);
}
template <class Op>
void RasterDashedLineWith(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2);

}  // namespace pc98drv
