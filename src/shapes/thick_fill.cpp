// The polygon fill of sloped thick lines: the band's four edges are traced into a table of
// row spans at the start of the WorkBuffer, then each row is written once by RasterLine.
//
// At the zoom divisor 1 the table has one entry per logical row from clipYMin to `fillBottom` (the
// lower of clipYMax and the logical row on screen row 399), and a span is placed by its offset from
// the window corner plus the origin, clamped to the screen's columns.
//
// At any other divisor several logical rows fall on one screen row, and the offsets of logical
// units are not screen pixels. There the table has one entry per screen row of the window instead
// (each logical row goes to the entry of its mapped row), spans are cut to the window's columns
// and mapped like every other figure's points, and `fillBottom` is the logical row that this
// divisor puts on screen row 399. So the filled band lands where its outline, its disc ends and the
// rectangle fill of the same call land at that zoom, covers the whole window (not just the logical
// rows that would reach screen row 399 at divisor 1), and every screen row is written once:
// under XOR the band is inverted once, as at divisor 1.
#include <algorithm>
#include <cstdlib>

#include "display/scale.h"
#include "display/work_buffer.h"
#include "raster/line.h"
#include "raster/line_walk.h"
#include "shapes/screen_rows.h"
#include "shapes/thick_line.h"

namespace pc98drv::internal {
namespace {

constexpr i32 kLastColumn = kScreenWidth - 1;
constexpr i32 kLastRow = kScreenHeight - 1;
// Entries of 4 bytes that the 16 KB buffer holds; with the window's top on the screen no more
// than 400 are used, and an origin off the screen never makes the table wrap onto itself.
constexpr i32 kSpanTableCapacity = kWorkBufferBytes / 4;
constexpr i16 kEmptyLeft = 0x7FFF;  // an empty row: left > right, widened by the first point
constexpr i16 kEmptyRight = -0x8000;

class SpanTable {
 public:
  SpanTable(Driver& d, WorkBufferView& buffer)
      : d_(d), buffer_(buffer), zoomed_(d.state.scale != 1), fillBottom_(FillBottom(d)) {
    const GraphicsState& s = d.state;
    if (!zoomed_) {
      rows_ = fillBottom_ - s.clipYMin + 1;
    } else if (fillBottom_ >= s.clipYMin) {
      const i32 lastOffset = ScaleOffset(d, static_cast<i16>(fillBottom_ - s.clipYMin));
      rows_ = std::min(lastOffset + 1, kScreenHeight - i32{s.originY});
    }
    rows_ = std::clamp<i32>(rows_, 0, kSpanTableCapacity);
    for (i32 i = 0; i < rows_; ++i) store(i, kEmptyLeft, kEmptyRight);
  }

  i32 rows() const { return rows_; }
  // The logical rows that can reach the table; record() still drops those it has no entry for.
  i32 firstRow() const { return d_.state.clipYMin; }
  i32 lastRow() const { return zoomed_ ? fillBottom_ : d_.state.clipYMin + rows_ - 1; }
  i16 left(i32 i) const { return AsSigned(buffer_.load16(static_cast<u16>(4 * i))); }
  i16 right(i32 i) const { return AsSigned(buffer_.load16(static_cast<u16>(4 * i + 2))); }

  // RecordSpanPoint: rows outside the table are ignored; the first point of a row sets both
  // ends, later points widen them.
  void record(i32 x, i32 y) {
    const GraphicsState& s = d_.state;
    i32 i;
    if (!zoomed_) {
      i = y - s.clipYMin;
    } else {
      if (y < s.clipYMin || y > fillBottom_) return;
      i = ScaleOffset(d_, static_cast<i16>(y - s.clipYMin));
    }
    if (i < 0 || i >= rows_) return;
    const i16 hx = static_cast<i16>(x);
    const i16 l = left(i), r = right(i);
    if (hx < l || hx > r) store(i, std::min(l, hx), std::max(r, hx));
  }

 private:
  void store(i32 i, i16 l, i16 r) {
    buffer_.store16(static_cast<u16>(4 * i), static_cast<u16>(l));
    buffer_.store16(static_cast<u16>(4 * i + 2), static_cast<u16>(r));
  }

  Driver& d_;
  WorkBufferView& buffer_;
  bool zoomed_;
  i32 fillBottom_;
  i32 rows_ = 0;
};

// The edge walk's policies (raster/line_walk.h). A row only keeps its least and greatest x, so an
// x-major edge is walked a row at a time and each row's run is recorded by its two ends; a
// y-major (or diagonal) edge has one point a row.
struct EdgeRuns {
  SpanTable& table;
  i32 x, y, ystep;
  void run(int count) {
    table.record(x, y);
    table.record(x + count - 1, y);
    x += count;
  }
  void nextRow() { y += ystep; }
};
struct EdgePoints {
  SpanTable& table;
  i32 x, y, xstep;
  void pixel() { table.record(x, y); }
  void step(bool minor) {
    ++y;
    if (minor) x += xstep;
  }
};

// Every point of the edge P-Q, both ends included, that falls on a row of the table, with the
// solid rasteriser's walk and tie rule. The walk is cut to the table's rows, so an edge reaching
// far above or below the window costs no more than its rows in it.
void TraceEdge(SpanTable& t, BandPoint p, BandPoint q) {
  LineWalk w = SetUpWalk(p.x, p.y, q.x, q.y, Diagonal::AlongY);
  if (!CutWalk(w, -0x8000, 0x7FFF, t.firstRow(), t.lastRow())) return;
  if (w.xMajor) {
    EdgeRuns runs{t, w.x, w.y, w.minorStep};
    WalkRows(w, runs);
  } else {
    EdgePoints points{t, w.x, w.y, w.minorStep};
    WalkPixels(w, points);
  }
}

// One row through the rasteriser's row path; rows off the screen (an origin outside the
// screen, outside the contract) are dropped rather than written elsewhere in the planes.
void DrawRow(Driver& d, i32 a, i32 b, i32 y) {
  if (a > kLastColumn || b < 0 || a > b || y < 0 || y > kLastRow) return;
  a = std::max<i32>(a, 0);
  b = std::min(b, kLastColumn);
  RasterLine(d, static_cast<i16>(a), static_cast<i16>(y), static_cast<i16>(b), static_cast<i16>(y));
}

}  // namespace

i32 FillBottom(const Driver& d) {
  return LastTableRow(d);
}

void FillBandPolygon(Driver& d, const ThickBand& band) {
  WorkBufferView buffer(d);
  if (!buffer.allocated()) return;
  SpanTable table(d, buffer);
  if (table.rows() == 0) return;
  TraceEdge(table, band.sPlus, band.ePlus);
  TraceEdge(table, band.sPlus, band.sMinus);
  TraceEdge(table, band.sMinus, band.eMinus);
  TraceEdge(table, band.ePlus, band.eMinus);

  const GraphicsState& s = d.state;
  const bool zoomed = s.scale != 1;
  for (i32 i = 0; i < table.rows(); ++i) {
    i16 l = table.left(i), r = table.right(i);
    if (l > r) continue;  // no point in this row
    const i32 y = s.originY + i;
    if (!zoomed) {
      DrawRow(d, i32{l} + s.originX - s.clipXMin, i32{r} + s.originX - s.clipXMin, y);
      continue;
    }
    if (l > s.clipXMax || r < s.clipXMin) continue;
    l = std::max(l, s.clipXMin);
    r = std::min(r, s.clipXMax);
    DrawRow(d, i32{s.originX} + ScaleOffset(d, Sub16(l, s.clipXMin)),
            i32{s.originX} + ScaleOffset(d, Sub16(r, s.clipXMin)), y);
  }
}

}  // namespace pc98drv::internal
