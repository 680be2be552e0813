// Clipped solid lines: the stroke primitive of every composite shape.
#pragma once

#include <array>

#include "driver/driver.h"

namespace pc98drv::internal {

void Line(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2);
void LineRel(Driver& d, i16 dx, i16 dy);

// Position of a point against the clip window: 8 below, 4 above, 2 right, 1 left.
u8 RegionCode(const Driver& d, i16 x, i16 y);

struct LogicalPoint {
  i16 x, y;
};

// The relative forms' start: the segment from the current position by (dx, dy), the position
// moved to its end.
struct LogicalSegment {
  LogicalPoint a, b;
};
inline LogicalSegment SegmentFromPosition(Driver& d, i16 dx, i16 dy) {
  const LogicalPoint a{d.state.curX, d.state.curY};
  const LogicalPoint b{Add16(a.x, dx), Add16(a.y, dy)};
  d.state.curX = b.x;
  d.state.curY = b.y;
  return {a, b};
}
// An absolute form through its relative one: the position set to the start, the end given as
// the difference from it.
inline void ThroughRelative(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2,
                            void (*relative)(Driver&, i16, i16)) {
  d.state.curX = x1;
  d.state.curY = y1;
  relative(d, Sub16(x2, x1), Sub16(y2, y1));
}

// An axis-parallel run at `at` from p to q, either way round, cut to the window: false when `at`
// lies outside atMin..atMax or the run misses runMin..runMax; otherwise lo..hi, lo <= hi, is
// what lies inside.
bool ClipRun(i16 at, i16 atMin, i16 atMax, i16 p, i16 q, i16 runMin, i16 runMax, i16& lo, i16& hi);
// The region-code clipper of every sloped segment: moves the start onto one window edge a pass,
// the end's code taken once. False when nothing of the segment lies inside; otherwise `a` and
// `b` are the ends of the inside part, in the order the clipper leaves them.
bool ClipSegment(const Driver& d, LogicalPoint& a, LogicalPoint& b);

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
