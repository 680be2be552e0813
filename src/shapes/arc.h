// Thick circular arcs: the part of the ring between radii r and r + w - 1 that lies between two
// directions within one half of the plane, filled row by row from a table of row spans.
#pragma once

#include "driver/driver.h"

namespace pc98drv::internal {

// arc.cpp
void DrawArc(Driver& d, i16 cx, i16 cy, i16 sx, i16 sy, i16 ex, i16 ey, i16 r, i16 w);

// The g >= 1 with g (g - 1) <= n < g (g + 1): the square root to the nearest integer, 1 for 0.
// Defined for n below 32767 * 32768; larger inputs give some value >= 1 and never trap.
u16 NearestSqrt(u32 n);
// |a| b / c to the nearest integer, halves up, with the sign of a; c >= 1 (0 is taken as 1).
i16 MulDivNearest(i16 a, u16 b, u16 c);

}  // namespace pc98drv::internal
