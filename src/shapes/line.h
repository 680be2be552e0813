// Clipped solid lines: the stroke primitive of every composite shape.
#pragma once

#include <array>

#include "core/driver.h"

namespace pc98drv::internal {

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

// The rows of filled circles and arcs: each `line` is exactly Line(x1, y, x2, y), the position
// moved to (x2, y) and the row clipped and mapped as Line's row path does it, but inline, and
// the rows that remain are handed to the row writer in batches. Rows are written in the order
// given; a row given twice is written twice, so under XOR it cancels as two Line calls do.
class RowLines {
 public:
  explicit RowLines(Driver& d)
      : d_(d),
        shiftX_(Sub16(d.state.originX, d.state.clipXMin)),
        shiftY_(Sub16(d.state.originY, d.state.clipYMin)) {}
  RowLines(const RowLines&) = delete;
  RowLines& operator=(const RowLines&) = delete;
  ~RowLines() { flush(); }

  void line(i16 x1, i16 x2, i16 y);
  // The same for a row that the caller knows to lie inside the window, x1 <= x2, at divisor 1:
  // nothing to clip, and the map a fixed offset.
  void lineInside(i16 x1, i16 x2, i16 y) {
    d_.state.curX = x2;
    d_.state.curY = y;
    spans_[count_++] = {Add16(x1, shiftX_), Add16(x2, shiftX_), Add16(y, shiftY_)};
    if (count_ == int(spans_.size())) flush();
  }
  void flush();
  Driver& driver() const { return d_; }

 private:
  Driver& d_;
  i16 shiftX_, shiftY_;  // the map at divisor 1: origin minus the window's corner
  std::array<RowSpan, 128> spans_;
  int count_ = 0;
};

}  // namespace pc98drv::internal
