// Thick lines: a band of odd width around a segment, outlined or filled, with square or disc
// ends. The band is the quadrilateral S+, E+, E-, S- whose corners stand one offset vector
// (ox, oy) to either side of the end points.
#pragma once

#include "driver/driver.h"

namespace pc98drv::internal {

// thick_line.cpp: the entries. The current position is (x2, y2) afterwards, whatever was drawn.
void ThickLine(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2, i16 width, u16 endMode);
void ThickLineRel(Driver& d, i16 dx, i16 dy, i16 width, u16 endMode);

// The segment's direction decides how the band is built and filled.
enum class ThickCase : u8 { Horizontal, Vertical, Diagonal, General };

struct BandPoint {
  i16 x, y;
  friend bool operator==(const BandPoint&, const BandPoint&) = default;
};

struct ThickBand {
  ThickCase kind;
  u16 w;       // the width with bit 0 set
  u16 h;       // w / 2, the half-width
  i16 ox, oy;  // the perpendicular half-width step, logical units
  BandPoint sPlus, sMinus, ePlus, eMinus;
};
ThickBand MakeThickBand(i16 x1, i16 y1, i16 x2, i16 y2, i16 width);

// Newton's square root of `sum` = dx^2 + dy^2 from the larger component, quotients rounded
// halves up, at most eight steps: floor or ceiling of the root, not always the nearer one.
u16 IntSqrt(u32 sum, u32 larger);

// thick_fill.cpp: the polygon fill of the general case through the SpanTable in the WorkBuffer.
// Rows at the zoom divisor 1 run from clipYMin to `fillBottom`; see thick_fill.cpp for the rows
// and columns at other divisors.
void FillBandPolygon(Driver& d, const ThickBand& band);
// The last logical row that the visibility test and the polygon fill accept (LastTableRow).
i32 FillBottom(const Driver& d);

}  // namespace pc98drv::internal
