// Circles and rounded ovals, outlined and filled.
#pragma once

#include "frame/driver.h"

namespace pc98drv {

void DrawOval(Driver& d, i16 x, i16 y, i16 rx, i16 ry, u16 fill);
void DrawOvalRel(Driver& d, i16 dx, i16 dy, i16 rx, i16 ry, u16 fill);

}  // namespace pc98drv
