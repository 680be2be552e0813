// Bold (three-stroke) lines.
#pragma once

#include "frame/driver.h"

namespace pc98drv {

void BoldLine(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2);
void BoldLineRel(Driver& d, i16 dx, i16 dy);

}  // namespace pc98drv
