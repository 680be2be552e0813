#include "shapes/line.h"

#include <utility>

#include "display/scale.h"
#include "raster/line.h"
#include "raster/pixels.h"

namespace pc98drv::internal {
namespace {

using Point = HostPoint;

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

void Line(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2) {
  d.state.curX = x1;
  d.state.curY = y1;
  LineRel(d, Sub16(x2, x1), Sub16(y2, y1));
}

void LineRel(Driver& d, i16 dx, i16 dy) {
  const GraphicsState& s = d.state;
  Point a{s.curX, s.curY};
  Point b{Add16(a.x, dx), Add16(a.y, dy)};
  d.state.curX = b.x;
  d.state.curY = b.y;

  if (dx == 0) {  // column, and the single point
    if (a.x < s.clipXMin || a.x > s.clipXMax) return;
    i16 ya = std::min(a.y, b.y), yb = std::max(a.y, b.y);
    if (ya > s.clipYMax || yb < s.clipYMin) return;
    if (ya < s.clipYMin) ya = s.clipYMin;
    if (yb > s.clipYMax) yb = s.clipYMax;
    DrawMapped(d, a.x, ya, a.x, yb);
    return;
  }
  if (dy == 0) {  // row
    if (a.y < s.clipYMin || a.y > s.clipYMax) return;
    i16 xa = std::min(a.x, b.x), xb = std::max(a.x, b.x);
    if (xa > s.clipXMax || xb < s.clipXMin) return;
    if (xa < s.clipXMin) xa = s.clipXMin;
    if (xb > s.clipXMax) xb = s.clipXMax;
    DrawMapped(d, xa, a.y, xb, a.y);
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
  if (y < s.clipYMin || y > s.clipYMax) return;
  i16 xa = std::min(x1, x2), xb = std::max(x1, x2);
  if (xa > s.clipXMax || xb < s.clipXMin) return;
  if (xa < s.clipXMin) xa = s.clipXMin;
  if (xb > s.clipXMax) xb = s.clipXMax;
  i16 u1 = MapX(d_, xa), u2 = MapX(d_, xb);
  if (u1 > u2) std::swap(u1, u2);  // as Line orders a mapped row
  spans_[count_++] = {u1, u2, MapY(d_, y)};
  if (count_ == int(spans_.size())) flush();
}

void RowLines::flush() {
  if (count_ > 0) WriteRowSpans(d_, spans_.data(), count_);
  count_ = 0;
}

bool ClipSegment(const Driver& d, HostPoint& a, HostPoint& b) {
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
