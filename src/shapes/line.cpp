#include "shapes/line.h"

#include <utility>

#include "display/scale.h"
#include "raster/line.h"
#include "raster/pixels.h"

namespace pc98drv::internal {
namespace {

using Point = LogicalPoint;

// Maps two points inside the window and draws between them: one pixel when they coincide, row
// and column lines in ascending order. The coordinates come one by one: a point that the
// clipper has just written field by field, read back whole, would wait for those writes.
void DrawMapped(Driver& d, i16 ax, i16 ay, i16 bx, i16 by) {
  Point p1{MapX(d, ax), MapY(d, ay)};
  Point p2{MapX(d, bx), MapY(d, by)};
  if (p1.x == p2.x && p1.y == p2.y) {
    WritePixel(d, p1.x, p1.y);
    return;
  }
  if (p1.x == p2.x && p1.y > p2.y) std::swap(p1, p2);
  if (p1.y == p2.y && p1.x > p2.x) std::swap(p1, p2);
  RasterLine(d, p1.x, p1.y, p2.x, p2.y);
}

// Where the segment s->e crosses the line `edge` of the axis that `along` measures: the other
// coordinate moves by (other difference) * (edge - along) / (along difference), truncated toward
// zero. Differences are 16-bit, the product 32-bit.
i16 Crossing(i16 along, i16 other, i16 alongEnd, i16 otherEnd, i16 edge) {
  const i32 num = i32{Sub16(otherEnd, other)} * i32{Sub16(edge, along)};
  const i32 den = Sub16(alongEnd, along);
  if (den == 0) return other;  // only with differences past 16 bits, outside the contract
  return Add16(other, Wrap16(num / den));
}

}  // namespace

u8 RegionCode(const Driver& d, i16 x, i16 y) {
  const GraphicsState& s = d.state;
  u8 code = 0;
  if (y > s.clipYMax) {
    code |= 8;
  } else if (y < s.clipYMin) {
    code |= 4;
  }
  if (x > s.clipXMax) {
    code |= 2;
  } else if (x < s.clipXMin) {
    code |= 1;
  }
  return code;
}

bool ClipRun(i16 at, i16 atMin, i16 atMax, i16 p, i16 q, i16 runMin, i16 runMax, i16& lo, i16& hi) {
  if (at < atMin || at > atMax) return false;
  lo = std::min(p, q);
  hi = std::max(p, q);
  if (lo > runMax || hi < runMin) return false;
  if (lo < runMin) lo = runMin;
  if (hi > runMax) hi = runMax;
  return true;
}

void Line(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2) {
  ThroughRelative(d, x1, y1, x2, y2, LineRel);
}

void LineRel(Driver& d, i16 dx, i16 dy) {
  const GraphicsState& s = d.state;
  auto [a, b] = SegmentFromPosition(d, dx, dy);
  i16 lo, hi;
  if (dx == 0) {  // column, and the single point
    if (ClipRun(a.x, s.clipXMin, s.clipXMax, a.y, b.y, s.clipYMin, s.clipYMax, lo, hi))
      DrawMapped(d, a.x, lo, a.x, hi);
    return;
  }
  if (dy == 0) {  // row
    if (ClipRun(a.y, s.clipYMin, s.clipYMax, a.x, b.x, s.clipXMin, s.clipXMax, lo, hi))
      DrawMapped(d, lo, a.y, hi, a.y);
    return;
  }

  // Both ends inside the window, the common case, is what the clipper would pass unchanged.
  if (RegionCode(d, a.x, a.y) == 0 && RegionCode(d, b.x, b.y) == 0) {
    DrawMapped(d, a.x, a.y, b.x, b.y);
    return;
  }
  if (ClipSegment(d, a, b)) DrawMapped(d, a.x, a.y, b.x, b.y);
}

void RowLines::line(i16 x1, i16 x2, i16 y) {
  GraphicsState& s = d_.state;
  s.curX = x2;
  s.curY = y;
  // Line's column path for a single point and its row path for the rest clip alike here: the
  // row inside the window's rows, the ends ordered and cut to its columns.
  i16 xa, xb;
  if (!ClipRun(y, s.clipYMin, s.clipYMax, x1, x2, s.clipXMin, s.clipXMax, xa, xb)) return;
  i16 u1 = MapX(d_, xa), u2 = MapX(d_, xb);
  if (u1 > u2) std::swap(u1, u2);  // as Line orders a mapped row
  spans_[count_++] = {u1, u2, MapY(d_, y)};
  if (count_ == int(spans_.size())) flush();
}

void RowLines::flush() {
  if (count_ > 0) WriteRowSpans(d_, spans_.data(), count_);
  count_ = 0;
}

bool ClipSegment(const Driver& d, LogicalPoint& a, LogicalPoint& b) {
  const GraphicsState& s = d.state;
  u8 codeB = RegionCode(d, b.x, b.y);
  // Each pass puts the start on one more edge; eight passes cover both ends on all four edges.
  for (int pass = 0; pass < 9; ++pass) {
    u8 codeA = RegionCode(d, a.x, a.y);
    if ((codeA & codeB) != 0) return false;
    if (codeA == 0 && codeB == 0) return true;
    if (codeA == 0) {
      std::swap(a, b);
      std::swap(codeA, codeB);
    }
    if (codeA & 8) {
      a.x = Crossing(a.y, a.x, b.y, b.x, s.clipYMax);
      a.y = s.clipYMax;
    } else if (codeA & 4) {
      a.x = Crossing(a.y, a.x, b.y, b.x, s.clipYMin);
      a.y = s.clipYMin;
    } else if (codeA & 2) {
      a.y = Crossing(a.x, a.y, b.x, b.y, s.clipXMax);
      a.x = s.clipXMax;
    } else {
      a.y = Crossing(a.x, a.y, b.x, b.y, s.clipXMin);
      a.x = s.clipXMin;
    }
  }
  return false;  // only an inverted window keeps moving the start; outside the contract
}

}  // namespace pc98drv::internal
