// Thick lines, outlined or filled, with square or round ends.
#pragma once

#include "frame/driver.h"

namespace pc98drv {

void ThickLine(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2, i16 width, u16 endMode);
void ThickLineRel(Driver& d, i16 dx, i16 dy, i16 width, u16 endMode);

}  // namespace pc98drv
