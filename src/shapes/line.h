// Clipped solid lines: the stroke primitive of every composite shape.
#pragma once

#include "core/driver.h"

namespace pc98drv {

void Line(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2);
void LineRel(Driver& d, i16 dx, i16 dy);

// Position of a point against the clip window: 8 below, 4 above, 2 right, 1 left.
u8 RegionCode(const Driver& d, i16 x, i16 y);

struct HostPoint {
  i16 x, y;
};
// The region-code clipper of every sloped segment: moves the start onto one window edge a pass,
// the end's code taken once. False when nothing of the segment lies inside; otherwise `a` and
// `b` are the ends of the inside part, in the order the clipper leaves them.
bool ClipSegment(const Driver& d, HostPoint& a, HostPoint& b);

}  // namespace pc98drv
