#include "shapes/thick_line.h"

#include <algorithm>
#include <cstdlib>

#include "shapes/line.h"
#include "shapes/oval.h"
#include "shapes/rect.h"
#include "shapes/screen_rows.h"

namespace pc98drv {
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

// One stroke through Line, unless both its ends lie beyond one edge of the window's visible part:
// then Line would draw none of it on the screen (inside the host's guarantees none at all).
void Stroke(Driver& d, const HostRect& visible, i16 ax, i16 ay, i16 bx, i16 by) {
  if (!visible.misses(ax, ay, bx, by)) Line(d, ax, ay, bx, by);
}

// Adjacent diagonal strokes, two per side per pass moving inward from the band's edges, then the
// centre: 4k + 1 strokes covering the diagonals -2k..+2k once each. A wide band far off the
// screen has thousands of strokes there; each costs a test, not a walk.
void FillDiagonalStrokes(Driver& d, const ThickBand& b, i16 x1, i16 y1, i16 x2, i16 y2) {
  const i16 tx = b.ox > 0 ? -1 : b.ox < 0 ? 1 : 0;
  const i16 ty = b.oy > 0 ? -1 : b.oy < 0 ? 1 : 0;
  const HostRect v = VisibleWindow(d);
  i16 s = b.ox, t = b.oy;
  // |oy| = k <= 32767 passes at most; the bound only guards the loop.
  for (int pass = 0; pass <= 32768; ++pass) {
    Stroke(d, v, Sub16(x1, s), Sub16(Sub16(y1, t), ty), Sub16(Sub16(x2, s), tx), Sub16(y2, t));
    Stroke(d, v, Sub16(x1, s), Sub16(y1, t), Sub16(x2, s), Sub16(y2, t));
    Stroke(d, v, Add16(Add16(x1, s), tx), Add16(y1, t), Add16(x2, s), Add16(Add16(y2, t), ty));
    Stroke(d, v, Add16(x1, s), Add16(y1, t), Add16(x2, s), Add16(y2, t));
    s = Add16(s, tx);
    t = Add16(t, ty);
    if (t == 0) break;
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
  const u32 adx = static_cast<u32>(std::abs(i32{dx})), ady = static_cast<u32>(std::abs(i32{dy}));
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

}  // namespace pc98drv
