// Arcs are drawn as filled regions: the two radial edges and the inner and outer curves are
// traced into ArcSpanTable, one entry per logical row holding its leftmost and rightmost boundary
// point, and every row that meets the window becomes one horizontal Line. An annular sector
// within one half plane meets each row in one interval, so one span per row is enough.
#include "shapes/arc.h"

#include <algorithm>
#include <cstdint>

#include "display/work_buffer.h"
#include "shapes/line.h"
#include "shapes/screen_rows.h"

namespace pc98drv::internal {
namespace {

constexpr i32 kArcTableCapacity = kWorkBufferBytes / 4;  // 4-byte entries the buffer holds

struct ArcPoint {
  i16 x, y;  // offset from the centre
};

// ArcSpanTable: entry i, at byte 4 i of the WorkBuffer, is logical row clipYMin + i: the least and
// the greatest x recorded there. Rows start just outside the window on both sides, so a row
// without points, or with points only beyond one side, is skipped when drawn.
class ArcSpanTable {
 public:
  ArcSpanTable(Driver& d, WorkBufferView& buffer, i16 cx, i16 cy, i16 side)
      : d_(d), buffer_(buffer), cx_(cx), cy_(cy), side_(side) {
    const GraphicsState& s = d.state;
    // At divisor 1 the lower of clipYMax and the logical row on screen row 399; at other divisors
    // the row that divisor puts there. Beyond divisor 10 a window can have more logical rows than
    // the buffer holds entries; the rows past them are not drawn.
    bottom_ = LastTableRow(d);
    rows_ = std::clamp<i32>(bottom_ - s.clipYMin + 1, 0, kArcTableCapacity);
    const i16 emptyMin = Add16(s.clipXMax, 2), emptyMax = Sub16(s.clipXMin, 2);
    for (i32 i = 0; i < rows_; ++i) {
      buffer_.store16(static_cast<u16>(4 * i), static_cast<u16>(emptyMin));
      buffer_.store16(static_cast<u16>(4 * i + 2), static_cast<u16>(emptyMax));
    }
  }

  i32 rows() const { return rows_; }
  i16 side() const { return side_; }
  // The offsets from the centre of the table's first and last rows; points of other rows are
  // ignored.
  i32 firstOffset() const { return i32{d_.state.clipYMin} - cy_; }
  i32 lastOffset() const { return firstOffset() + rows_ - 1; }
  i16 minX(i32 i) const { return AsSigned(buffer_.load16(static_cast<u16>(4 * i))); }
  i16 maxX(i32 i) const { return AsSigned(buffer_.load16(static_cast<u16>(4 * i + 2))); }

  // RecordArcPoint
  void record(i32 x, i32 y) {
    const i32 hy = Add16(cy_, Wrap16(y));
    const i32 i = hy - d_.state.clipYMin;
    if (i < 0 || i >= rows_) return;
    const i16 hx = Add16(cx_, Wrap16(x));
    if (hx < minX(i)) buffer_.store16(static_cast<u16>(4 * i), static_cast<u16>(hx));
    if (hx > maxX(i)) buffer_.store16(static_cast<u16>(4 * i + 2), static_cast<u16>(hx));
  }

 private:
  Driver& d_;
  WorkBufferView& buffer_;
  i16 cx_, cy_, side_;
  i32 bottom_ = 0;
  i32 rows_ = 0;
};

// A straight segment between two offsets, stepping along its longer axis; the other coordinate
// is interpolated to the nearest unit (a 32-bit numerator in range, kept in 64 bits so that
// offsets outside the interface cannot overflow).
void TraceArcEdge(ArcSpanTable& t, ArcPoint p, ArcPoint q) {
  i32 x1 = p.x, y1 = p.y, x2 = q.x, y2 = q.y;
  const i32 dX = Magnitude(x2 - x1), dY = Magnitude(y2 - y1);
  if (dX <= dY) {
    if (y2 < y1) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    const std::int64_t m = std::max(y2 - y1, 1);
    for (i32 y = y1; y <= y2; ++y) {
      t.record(x1 + static_cast<i32>((std::int64_t{y - y1} * (x2 - x1) + m / 2) / m), y);
    }
    return;
  }
  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const std::int64_t m = x2 - x1;
  for (i32 x = x1; x <= x2; ++x) {
    t.record(x, y1 + static_cast<i32>((std::int64_t{x - x1} * (y2 - y1) + m / 2) / m));
  }
}

void TraceArcCurveRows(ArcSpanTable& t, i32 ya, i32 yb, i16 rho) {
  const u32 rho2 = u32{AsWord(rho)} * AsWord(rho);
  for (i32 y = ya; y <= yb; ++y) {
    const u32 x = NearestSqrt(rho2 - static_cast<u32>(y * y));
    t.record(t.side() * static_cast<i32>(x), y);
  }
}

// The circle of radius rho between two rows, on the table's side: only the rows the table holds
// are computed, so a radius far beyond the window costs no more than the window's rows.
void TraceArcCurve(ArcSpanTable& t, i32 ya, i32 yb, i16 rho) {
  if (ya > yb) std::swap(ya, yb);
  // Rows of the table as offsets from the centre; 16-bit sums wrap, so a row can be reached at
  // two offsets 65,536 apart and both ranges are walked.
  const i32 tableFirst = t.firstOffset(), tableLast = t.lastOffset();
  for (const i32 shift : {0, 65536, -65536}) {
    const i32 from = std::max(ya, tableFirst + shift), to = std::min(yb, tableLast + shift);
    TraceArcCurveRows(t, from, to, rho);
  }
}

// Each row one Line's worth, handed to the row writer in batches.
void DrawArcSpans(Driver& d, const ArcSpanTable& t) {
  const GraphicsState& s = d.state;
  RowLines rows(d);
  for (i32 i = 0; i < t.rows(); ++i) {
    const i16 lo = t.minX(i), hi = t.maxX(i);
    if (lo > s.clipXMax || hi < s.clipXMin) continue;
    rows.line(lo, hi, Add16(s.clipYMin, static_cast<i16>(i)));
  }
}

// +1 for the right half plane, -1 for the left, 0 when the directions lie on opposite sides.
i16 ArcSide(i16 a1, i16 b1, i16 a2, i16 b2) {
  if (a1 > 0) return a2 >= 0 ? 1 : 0;
  if (a1 < 0) return a2 <= 0 ? -1 : 0;
  if (a2 > 0) return 1;
  if (a2 < 0) return -1;
  return b1 > b2 ? -1 : 1;
}

// A corner of the arc: the row where the direction (a, b) of length l meets the circle rho, and
// the circle's x there.
ArcPoint Corner(i16 b, u16 l, i16 rho, i16 side) {
  const i16 y = MulDivNearest(b, AsWord(rho), l);
  const u32 rho2 = u32{AsWord(rho)} * AsWord(rho);
  const u32 x = NearestSqrt(rho2 - static_cast<u32>(i32{y} * y));
  return {Wrap16(side * static_cast<i32>(x)), y};
}

}  // namespace

u16 NearestSqrt(u32 n) {
  u32 g = n >= 65536 ? 32768 : n >= 32768 ? 2 : n >= 16384 ? 128 : n >= 1024 ? 32 : n >= 64 ? 8 : 2;
  for (int i = 0; i < 14; ++i) {
    // In the domain the sum fits 16 bits; beyond it the sum is cut to 16 bits like the guess.
    u32 next = ((n / g + g + 1) & 0xFFFF) >> 1;
    if (next == 0) next = 1;
    if (next == g) break;
    g = next;
  }
  return static_cast<u16>(g);
}

i16 MulDivNearest(i16 a, u16 b, u16 c) {
  const u32 magnitude = static_cast<u32>(Magnitude(i32{a}));
  const u32 q = static_cast<u32>((std::uint64_t{2} * magnitude * b) / std::max<u16>(c, 1));
  const i32 result = static_cast<i32>((q + 1) >> 1);
  return Wrap16(a < 0 ? -result : result);
}

void DrawArc(Driver& d, i16 cx, i16 cy, i16 sx, i16 sy, i16 ex, i16 ey, i16 r, i16 w) {
  const GraphicsState& s = d.state;
  w = static_cast<i16>(w | 1);
  if (r <= 0) return;
  const i16 outer = Sub16(Add16(r, w), 1);
  if (outer <= 0) return;
  if (Sub16(cx, outer) > s.clipXMax || Add16(cx, outer) < s.clipXMin ||
      Sub16(cy, outer) > s.clipYMax || Add16(cy, outer) < s.clipYMin) {
    return;
  }
  const i16 a1 = Sub16(sx, cx), b1 = Sub16(sy, cy), a2 = Sub16(ex, cx), b2 = Sub16(ey, cy);
  const i16 side = ArcSide(a1, b1, a2, b2);
  if (side == 0) return;
  WorkBufferView buffer(d);
  if (!buffer.allocated()) return;
  ArcSpanTable table(d, buffer, cx, cy, side);
  if (table.rows() == 0) return;

  const u16 l1 = NearestSqrt(static_cast<u32>(i32{a1} * a1) + static_cast<u32>(i32{b1} * b1));
  const u16 l2 = NearestSqrt(static_cast<u32>(i32{a2} * a2) + static_cast<u32>(i32{b2} * b2));
  const ArcPoint innerStart = Corner(b1, l1, r, side);
  const ArcPoint innerEnd = Corner(b2, l2, r, side);
  const ArcPoint outerStart = Corner(b1, l1, outer, side);
  const ArcPoint outerEnd = Corner(b2, l2, outer, side);
  TraceArcEdge(table, innerStart, outerStart);
  TraceArcEdge(table, innerEnd, outerEnd);
  TraceArcCurve(table, innerStart.y, innerEnd.y, r);
  TraceArcCurve(table, outerStart.y, outerEnd.y, outer);
  DrawArcSpans(d, table);
}

}  // namespace pc98drv::internal
