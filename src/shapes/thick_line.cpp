#include "shapes/thick_line.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "shapes/line.h"
#include "shapes/oval.h"
#include "shapes/rect.h"
#include "shapes/screen_rows.h"

namespace pc98drv::internal {
namespace {

constexpr u8 kEndOutline = 0;
constexpr u8 kEndDiscs = 2;

i16 Neg(i16 v) {
  return Sub16(0, v);
}
BandPoint Offset(i16 x, i16 y, i16 ox, i16 oy) {
  return {Add16(x, ox), Add16(y, oy)};
}

// Quotient of n / l rounded halves up: one more when twice the remainder reaches l.
u32 DivideHalfUp(u32 n, u32 l) {
  const u32 q = n / l, t = n % l;
  return 2 * t >= l ? q + 1 : q;
}

// A sloped band wholly outside the window (or below the last accepted row) draws nothing.
bool BandVisible(const Driver& d, const ThickBand& b) {
  const GraphicsState& s = d.state;
  const i16 xs[4] = {b.sPlus.x, b.sMinus.x, b.ePlus.x, b.eMinus.x};
  const i16 ys[4] = {b.sPlus.y, b.sMinus.y, b.ePlus.y, b.eMinus.y};
  const auto [xmin, xmax] = std::minmax_element(xs, xs + 4);
  const auto [ymin, ymax] = std::minmax_element(ys, ys + 4);
  return !(*xmin > s.clipXMax || *xmax < s.clipXMin || *ymin > FillBottom(d) || *ymax < s.clipYMin);
}

// Passes p of the diagonal stroke fill, first..last; empty when first > last.
struct PassRange {
  std::int64_t first, last;
};

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {  // b > 0
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Keeps the passes p with lo <= c0 + c1 p <= hi.
void Narrow(PassRange& r, std::int64_t c0, std::int64_t c1, std::int64_t lo, std::int64_t hi) {
  if (c1 == 0) {
    if (c0 < lo || c0 > hi) r.last = r.first - 1;
    return;
  }
  std::int64_t a = lo - c0, b = hi - c0;
  if (c1 < 0) {
    c1 = -c1;
    std::swap(a, b);
    a = -a;
    b = -b;
  }
  r.first = std::max(r.first, -FloorDiv(-a, c1));
  r.last = std::min(r.last, FloorDiv(b, c1));
}

// One kind of stroke of the fill (A, B, C or D): the ends at pass 0, both moving by `step` a pass.
struct StrokeFamily {
  std::int64_t ax, ay, bx, by;  // ends at pass 0, exact
  std::int64_t stepX, stepY;
};

// The passes at which the family's stroke has both ends inside the 16-bit range, and meets the
// rectangle `v` (the window's visible part, widened by a margin): the three separating axes of a
// segment and a rectangle (x, y and the segment's normal) each give an interval of passes.
PassRange DrawnPasses(const StrokeFamily& f, const LogicalRect& v, std::int64_t passes) {
  PassRange r{0, passes - 1};
  for (const auto& [c0, c1] : {std::pair{f.ax, f.stepX}, std::pair{f.ay, f.stepY},
                               std::pair{f.bx, f.stepX}, std::pair{f.by, f.stepY}}) {
    Narrow(r, c0, c1, -32768, 32767);
  }
  constexpr std::int64_t kFar = std::int64_t{1} << 40;
  Narrow(r, std::min(f.ax, f.bx), f.stepX, -kFar, v.xmax);
  Narrow(r, std::max(f.ax, f.bx), f.stepX, v.xmin, kFar);
  Narrow(r, std::min(f.ay, f.by), f.stepY, -kFar, v.ymax);
  Narrow(r, std::max(f.ay, f.by), f.stepY, v.ymin, kFar);
  const std::int64_t nx = f.by - f.ay, ny = f.ax - f.bx;  // normal of the stroke's direction
  std::int64_t lo = kFar, hi = -kFar;
  for (const std::int64_t cx : {std::int64_t{v.xmin}, std::int64_t{v.xmax}}) {
    for (const std::int64_t cy : {std::int64_t{v.ymin}, std::int64_t{v.ymax}}) {
      lo = std::min(lo, nx * cx + ny * cy);
      hi = std::max(hi, nx * cx + ny * cy);
    }
  }
  Narrow(r, nx * f.ax + ny * f.ay, nx * f.stepX + ny * f.stepY, lo, hi);
  return r;
}

// Adjacent diagonal strokes, two per side per pass moving inward from the band's edges, then the
// centre: 4k + 1 strokes covering the diagonals -2k..+2k once each, so the order in which they
// are drawn changes no pixel, in either write mode.
//
// Only the strokes that can reach the screen are drawn: those that meet the window's visible
// part, widened by two units so that the clipper's rounding cannot matter. Inside the caller's
// guarantees that is every stroke that meets the window, and Line draws nothing of the others;
// a wide band far off the screen so costs nothing for its thousands of strokes there. A stroke
// whose ends leave the 16-bit range (a band too wide for its place, whose design arithmetic
// wraps) is not drawn either.
void FillDiagonalStrokes(Driver& d, const ThickBand& b, i16 x1, i16 y1, i16 x2, i16 y2) {
  const i16 tx = b.ox > 0 ? -1 : b.ox < 0 ? 1 : 0;
  const i16 ty = b.oy > 0 ? -1 : b.oy < 0 ? 1 : 0;
  constexpr i32 kMargin = 2;
  LogicalRect v = VisibleWindow(d);
  const bool none = v.xmin > v.xmax || v.ymin > v.ymax;  // an inverted window or all off the screen
  v = {v.xmin - kMargin, v.ymin - kMargin, v.xmax + kMargin, v.ymax + kMargin};
  // |oy| = k passes, with s and t running from (ox, oy) towards 0; one pass when k = 0.
  const std::int64_t passes = std::max<std::int64_t>(Magnitude(i32{b.oy}), 1);
  const std::int64_t ox = b.ox, oy = b.oy;
  const StrokeFamily families[4] = {
      {x1 - ox, y1 - oy - ty, x2 - ox - tx, y2 - oy, -tx, -ty},  // A
      {x1 - ox, y1 - oy, x2 - ox, y2 - oy, -tx, -ty},            // B
      {x1 + ox + tx, y1 + oy, x2 + ox, y2 + oy + ty, tx, ty},    // C
      {x1 + ox, y1 + oy, x2 + ox, y2 + oy, tx, ty},              // D
  };
  PassRange drawn[4];
  PassRange all{passes, -1};
  for (int i = 0; i < 4; ++i) {
    drawn[i] = none ? PassRange{0, -1} : DrawnPasses(families[i], v, passes);
    if (drawn[i].first > drawn[i].last) continue;
    all.first = std::min(all.first, drawn[i].first);
    all.last = std::max(all.last, drawn[i].last);
  }
  for (std::int64_t p = all.first; p <= all.last; ++p) {
    for (int i = 0; i < 4; ++i) {
      if (p < drawn[i].first || p > drawn[i].last) continue;
      const StrokeFamily& f = families[i];
      Line(d, static_cast<i16>(f.ax + p * f.stepX), static_cast<i16>(f.ay + p * f.stepY),
           static_cast<i16>(f.bx + p * f.stepX), static_cast<i16>(f.by + p * f.stepY));
    }
  }
  Line(d, x1, y1, x2, y2);
}

}  // namespace

u16 IntSqrt(u32 sum, u32 larger) {
  u32 r = std::max<u32>(larger, 1);
  u32 next = r;
  for (int i = 0; i < 8; ++i) {
    next = (r + DivideHalfUp(sum, r)) / 2;
    if (next == r) break;
    r = std::max<u32>(next, 1);
  }
  return static_cast<u16>(std::clamp<u32>(next, 1, 0xFFFF));
}

ThickBand MakeThickBand(i16 x1, i16 y1, i16 x2, i16 y2, i16 width) {
  ThickBand b{};
  b.w = static_cast<u16>(static_cast<u16>(width) | 1u);
  b.h = static_cast<u16>(b.w >> 1);
  const i16 dx = Sub16(x2, x1), dy = Sub16(y2, y1);
  const u32 adx = static_cast<u32>(Magnitude(i32{dx})), ady = static_cast<u32>(Magnitude(i32{dy}));
  const i16 h = AsSigned(b.h);
  if (dy == 0) {
    b.kind = ThickCase::Horizontal;
    b.ox = 0;
    b.oy = h;
  } else if (dx == 0) {
    b.kind = ThickCase::Vertical;
    b.ox = Neg(h);
    b.oy = 0;
  } else if (adx == ady) {
    b.kind = ThickCase::Diagonal;
    const u32 n = (u32{b.w} * 7071u + 5000u) / 10000u;  // w / sqrt 2, halves up
    const i16 k = static_cast<i16>(n / 2);
    b.ox = dy > 0 ? k : Neg(k);
    b.oy = dx < 0 ? k : Neg(k);
  } else {
    b.kind = ThickCase::General;
    const u32 l = IntSqrt(adx * adx + ady * ady, std::max(adx, ady));
    // Each component is rounded before it is halved, so a is not w |dy| / 2L rounded.
    const i16 a = static_cast<i16>(DivideHalfUp(b.w * ady, l) / 2);
    const i16 bb = static_cast<i16>(DivideHalfUp(b.w * adx, l) / 2);
    b.ox = dy > 0 ? a : Neg(a);
    b.oy = dx < 0 ? bb : Neg(bb);
  }
  b.sPlus = Offset(x1, y1, b.ox, b.oy);
  b.sMinus = Offset(x1, y1, Neg(b.ox), Neg(b.oy));
  b.ePlus = Offset(x2, y2, b.ox, b.oy);
  b.eMinus = Offset(x2, y2, Neg(b.ox), Neg(b.oy));
  return b;
}

void ThickLine(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2, i16 width, u16 endMode) {
  const ThickBand b = MakeThickBand(x1, y1, x2, y2, width);
  const u8 mode = LowByte(endMode);
  const bool sloped = b.kind == ThickCase::Diagonal || b.kind == ThickCase::General;
  if (!sloped || BandVisible(d, b)) {
    if (mode == kEndOutline) {
      Line(d, b.sPlus.x, b.sPlus.y, b.sMinus.x, b.sMinus.y);
      Line(d, b.sPlus.x, b.sPlus.y, b.ePlus.x, b.ePlus.y);
      Line(d, b.eMinus.x, b.eMinus.y, b.sMinus.x, b.sMinus.y);
      Line(d, b.eMinus.x, b.eMinus.y, b.ePlus.x, b.ePlus.y);
    } else {
      if (!sloped) {
        FillRect(d, std::min(b.sPlus.x, b.eMinus.x), std::min(b.sPlus.y, b.eMinus.y),
                 std::max(b.sPlus.x, b.eMinus.x), std::max(b.sPlus.y, b.eMinus.y));
      } else if (b.kind == ThickCase::Diagonal) {
        FillDiagonalStrokes(d, b, x1, y1, x2, y2);
      } else {
        FillBandPolygon(d, b);
      }
      if (mode == kEndDiscs && b.h >= 2) {
        const i16 h = AsSigned(b.h);
        DrawOval(d, x2, y2, h, h, 1);  // the end point's disc first
        DrawOval(d, x1, y1, h, h, 1);
      }
    }
  }
  d.state.curX = x2;
  d.state.curY = y2;
}

void ThickLineRel(Driver& d, i16 dx, i16 dy, i16 width, u16 endMode) {
  const i16 x = d.state.curX, y = d.state.curY;
  ThickLine(d, x, y, Add16(x, dx), Add16(y, dy), width, endMode);
}

}  // namespace pc98drv::internal
