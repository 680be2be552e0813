// Arcs with a line width, filled row by row.
#pragma once

#include "frame/driver.h"

namespace pc98drv {

void DrawArc(Driver& d, i16 cx, i16 cy, i16 sx, i16 sy, i16 ex, i16 ey, i16 r, i16 w);

}  // namespace pc98drv
