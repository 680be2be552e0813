#include "shapes/oval.h"

#include "display/scale.h"
#include "raster/pixels.h"
#include "shapes/line.h"
#include "shapes/plot_clipped.h"
#include "shapes/screen_rows.h"
#include "shapes/thick_line.h"

namespace pc98drv::internal {
namespace {

// The second-order midpoint circle walk with its increments one step behind: D the decision
// value, E the east increment, S the south-east one, all 16-bit as the radii allow (up to 16384
// they cannot overflow; beyond, they wrap, and the walk still ends since x rises every step).
struct MidpointWalk {
  i16 x = 0, y = 0, D = 0, E = 1, S = 0;
  explicit MidpointWalk(i16 r) : y(r), D(Sub16(1, r)), S(Wrap16(1 - 2 * i32{r})) {}
  // First half of a step: adds the east increment. Returns false when the step is an east step
  // (then complete), true when it goes south-east and finishSouthEast must follow.
  bool beginStep() {
    E = Add16(E, 2);
    if (D < 0) {
      S = Add16(S, 2);
      D = Add16(D, E);
      return false;
    }
    return true;
  }
  void finishSouthEast() {
    S = Add16(S, 4);
    D = Add16(D, S);
    y = Sub16(y, 1);
  }
  void step() {
    if (beginStep()) finishSouthEast();
    x = Add16(x, 1);
  }
};

// The eight points of one step, those outside the window's visible part skipped: a circle far
// larger than the screen walks its whole circumference, but writes only what can be shown.
void PlotOctantsIn(Driver& d, const LogicalRect& visible, OvalShape shape, i16 x, i16 y, i16 reach);

void Outline(Driver& d, OvalShape shape, i16 cx, i16 cy, i16 r, i16 reach) {
  if (shape == OvalShape::Wide) {
    Line(d, Sub16(cx, reach), Add16(cy, r), Add16(cx, reach), Add16(cy, r));
    Line(d, Sub16(cx, reach), Sub16(cy, r), Add16(cx, reach), Sub16(cy, r));
  } else if (shape == OvalShape::Tall) {
    Line(d, Add16(cx, r), Sub16(cy, reach), Add16(cx, r), Add16(cy, reach));
    Line(d, Sub16(cx, r), Sub16(cy, reach), Sub16(cx, r), Add16(cy, reach));
  }
  d.state.curX = cx;
  d.state.curY = cy;
  const LogicalRect v = VisibleWindow(d);
  MidpointWalk m(r);
  do {
    PlotOctantsIn(d, v, shape, m.x, m.y, reach);
    m.step();
  } while (m.x < m.y);
  if (m.x == m.y) PlotOctantsIn(d, v, shape, m.x, m.y, reach);
}

void SpanPairIn(RowLines& rows, const LogicalRect& visible, i16 cx, i16 cy, i16 k, i16 w);

// Rows at offset +-x every step, rows at offset +-y only on the step before y decreases, so no
// row but the centre row is drawn twice: 2r + 2 rows, each one Line's worth.
void FilledCircle(Driver& d, i16 cx, i16 cy, i16 r) {
  const LogicalRect v = VisibleWindow(d);
  RowLines rows(d);
  // A disc wholly inside the window's visible part at divisor 1 is clipped once, here, for all
  // its rows (inside the caller's guarantees that part is the whole window); any other disc takes
  // its rows one by one, those off the visible part skipped.
  if (d.state.scale == 1 && r > 0 && i32{cx} - r >= v.xmin && i32{cx} + r <= v.xmax &&
      i32{cy} - r >= v.ymin && i32{cy} + r <= v.ymax) {
    const auto pair = [&](i16 k, i16 w) {
      rows.lineInside(Sub16(cx, w), Add16(cx, w), Add16(cy, k));
      rows.lineInside(Sub16(cx, w), Add16(cx, w), Sub16(cy, k));
    };
    MidpointWalk m(r);
    do {
      pair(m.x, m.y);
      if (m.beginStep()) {
        pair(m.y, m.x);
        m.finishSouthEast();
      }
      m.x = Add16(m.x, 1);
    } while (m.x < m.y);
    if (m.x == m.y) pair(m.x, m.y);
    return;
  }
  MidpointWalk m(r);
  do {
    SpanPairIn(rows, v, cx, cy, m.x, m.y);
    if (m.beginStep()) {
      SpanPairIn(rows, v, cx, cy, m.y, m.x);
      m.finishSouthEast();
    }
    m.x = Add16(m.x, 1);
  } while (m.x < m.y);
  if (m.x == m.y) SpanPairIn(rows, v, cx, cy, m.x, m.y);
}

void DrawOvalAt(Driver& d, i16 cx, i16 cy, i16 rx, i16 ry, u16 fill) {
  GraphicsState& s = d.state;
  s.curX = cx;
  s.curY = cy;
  if (Sub16(cx, rx) > s.clipXMax || Add16(cx, rx) < s.clipXMin || Sub16(cy, ry) > s.clipYMax ||
      Add16(cy, ry) < s.clipYMin) {
    return;
  }
  const u16 urx = static_cast<u16>(rx), ury = static_cast<u16>(ry);
  const OvalShape shape = rx == ry    ? OvalShape::Circle
                          : urx > ury ? OvalShape::Wide
                                      : OvalShape::Tall;
  if (rx == 0 || ry == 0) return;
  const i16 r = shape == OvalShape::Wide ? ry : rx;
  const i16 reach = AsSigned(static_cast<u16>(urx > ury ? urx - ury : ury - urx));
  if (LowByte(fill) == 0) {
    Outline(d, shape, cx, cy, r, reach);
  } else if (shape == OvalShape::Circle) {
    FilledCircle(d, cx, cy, r);
  } else {
    const i16 width = Wrap16(2 * i32{r} + 1);
    if (shape == OvalShape::Wide) {
      ThickLine(d, Sub16(cx, reach), cy, Add16(cx, reach), cy, width, 2);
    } else {
      ThickLine(d, cx, Sub16(cy, reach), cx, Add16(cy, reach), width, 2);
    }
  }
}

}  // namespace

void DrawOval(Driver& d, i16 x, i16 y, i16 rx, i16 ry, u16 fill) {
  DrawOvalAt(d, x, y, rx, ry, fill);
}

void DrawOvalRel(Driver& d, i16 dx, i16 dy, i16 rx, i16 ry, u16 fill) {
  DrawOvalAt(d, Add16(d.state.curX, dx), Add16(d.state.curY, dy), rx, ry, fill);
}

// The reach carries the written sign of the term it joins, also where that term is 0: at x = 0
// point 1 of a wide oval is (d, y) and point 8 is (-d, y).
void PlotOctants(Driver& d, OvalShape shape, i16 x, i16 y, i16 reach) {
  PlotOctantsIn(d, VisibleWindow(d), shape, x, y, reach);
}

namespace {

void PlotOctantsIn(Driver& d, const LogicalRect& visible, OvalShape shape, i16 x, i16 y,
                   i16 reach) {
  const i16 nx = Sub16(0, x), ny = Sub16(0, y);
  const i16 p = reach, n = Sub16(0, reach);
  const i16 pts[8][2] = {{x, y}, {y, x}, {y, nx}, {ny, nx}, {ny, x}, {x, ny}, {nx, ny}, {nx, y}};
  // Sign of the term each point's reach joins: +1 positive, -1 negative, per shape and axis.
  static constexpr int kWideX[8] = {1, 1, 1, -1, -1, 1, -1, -1};
  static constexpr int kTallY[8] = {1, 1, -1, -1, 1, -1, -1, 1};
  for (int i = 0; i < 8; ++i) {
    i16 px = pts[i][0], py = pts[i][1];
    if (shape == OvalShape::Wide) px = Add16(px, kWideX[i] > 0 ? p : n);
    if (shape == OvalShape::Tall) py = Add16(py, kTallY[i] > 0 ? p : n);
    const GraphicsState& s = d.state;
    if (visible.contains(Add16(s.curX, px), Add16(s.curY, py))) PlotClipped(d, px, py);
  }
}

// One row of a filled circle, one Line's worth through `rows`. A row above or below the window's
// visible part is one that Line would draw nothing of on the screen (above or below the window,
// nothing at all) after moving the position to its right end; that move is made here directly,
// so a huge disc costs no clipper work for the rows it has off the screen.
void SpanRow(RowLines& rows, const LogicalRect& visible, i16 left, i16 right, i16 y) {
  if (y < visible.ymin || y > visible.ymax) {
    GraphicsState& s = rows.driver().state;
    s.curX = right;
    s.curY = y;
    return;
  }
  rows.line(left, right, y);
}

void SpanPairIn(RowLines& rows, const LogicalRect& visible, i16 cx, i16 cy, i16 k, i16 w) {
  const i32 u = rows.driver().state.scale;
  const i16 sk = Wrap16(i32{k} * u), sw = Wrap16(i32{w} * u);
  const i16 left = Sub16(cx, sw), right = Add16(cx, sw);
  SpanRow(rows, visible, left, right, Add16(cy, sk));
  SpanRow(rows, visible, left, right, Sub16(cy, sk));
}

}  // namespace

void DrawSpanPair(RowLines& rows, i16 cx, i16 cy, i16 k, i16 w) {
  SpanPairIn(rows, VisibleWindow(rows.driver()), cx, cy, k, w);
}

}  // namespace pc98drv::internal
