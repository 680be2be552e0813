#include "shapes/dashed_line.h"

#include <cstdlib>
#include <utility>

#include "display/scale.h"
#include "raster/pixels.h"
#include "raster/write_mode.h"
#include "shapes/line.h"

namespace pc98drv {
namespace {

using Point = HostPoint;

// Plots one pattern position of a walk into every plane the colour selects.
template <class Op>
struct DashPlotter {
  const Driver& d;
  unsigned code;
  unsigned phase = 0;
  void plot(int x, int y) {
    const u8 m = BitMaskTable[x & 7] & DashPattern[phase];
    phase = (phase + 1) & 3;
    if (m == 0) return;  // a gap leaves the pixel as it was in both modes
    const u16 off = RowAddress(static_cast<i16>(x), static_cast<i16>(y));
    for (int k = 0; k < 4; ++k) {
      if ((code >> k & 1) == 0) continue;
      u8& b = d.video.plane(k)[off];
      b = Op::apply(b, m);
    }
  }
};

}  // namespace

void DashedLine(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2) {
  d.state.curX = x1;
  d.state.curY = y1;
  DashedLineRel(d, Sub16(x2, x1), Sub16(y2, y1));
}

void DashedLineRel(Driver& d, i16 dx, i16 dy) {
  const GraphicsState& s = d.state;
  Point a{s.curX, s.curY};
  Point b{Add16(a.x, dx), Add16(a.y, dy)};
  d.state.curX = b.x;
  d.state.curY = b.y;

  // Every segment, axis-parallel and single points included, goes through the region-code
  // clipper.
  if (!ClipSegment(d, a, b)) return;
  const Point p1{MapX(d, a.x), MapY(d, a.y)};
  const Point p2{MapX(d, b.x), MapY(d, b.y)};
  if (p1.x == p2.x && p1.y == p2.y) {
    WritePixel(d, p1.x, p1.y);  // a single pixel is drawn undashed
  } else {
    RasterDashedLine(d, p1.x, p1.y, p2.x, p2.y);
  }
}

// One Bresenham walk with the solid rasteriser's tie rule (the minor coordinate moves only on a
// strictly positive error), except that exact diagonals walk along x. The pattern restarts at
// every call, at the left end of a walk along x and at the top end of a walk along y.
template <class Op>
void RasterDashedLineWith(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2) {
  DashPlotter<Op> out{d, d.color.hwColor & 15u};
  int ax1 = x1, ay1 = y1, ax2 = x2, ay2 = y2;
  const int ax = std::abs(ax2 - ax1);
  const int ay = std::abs(ay2 - ay1);
  if (ax >= ay) {
    if (ax1 > ax2) {
      std::swap(ax1, ax2);
      std::swap(ay1, ay2);
    }
    const int ystep = ay1 <= ay2 ? 1 : -1;
    int e = 2 * ay - ax;
    for (int x = ax1, y = ay1;; ++x) {
      out.plot(x, y);
      if (x >= ax2) break;
      if (e > 0) {
        y += ystep;
        e += 2 * ay - 2 * ax;
      } else {
        e += 2 * ay;
      }
    }
    return;
  }
  if (ay1 > ay2) {
    std::swap(ax1, ax2);
    std::swap(ay1, ay2);
  }
  const int xstep = ax1 <= ax2 ? 1 : -1;
  int e = 2 * ax - ay;
  for (int y = ay1, x = ax1;; ++y) {
    out.plot(x, y);
    if (y >= ay2) break;
    if (e > 0) {
      x += xstep;
      e += 2 * ax - 2 * ay;
    } else {
      e += 2 * ax;
    }
  }
}

template void RasterDashedLineWith<OrOp>(Driver&, i16, i16, i16, i16);
template void RasterDashedLineWith<XorOp>(Driver&, i16, i16, i16, i16);

}  // namespace pc98drv
