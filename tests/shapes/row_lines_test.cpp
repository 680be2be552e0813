// The batched rows of filled circles and arcs against one Line call per row: the same pixels in
// every plane, the same current position, the same cancellations under XOR, whatever the clip
// window, origin and divisor.
#include <gtest/gtest.h>

#include <random>

#include "raster/write_mode.h"
#include "shapes/line.h"
#include "shapes/oval.h"
#include "support/screen.h"

namespace pc98drv::internal {
namespace {

using test::FirstDifference;
using test::kPadded;
using test::Screen;

struct Setting {
  i16 clipXMin, clipYMin, clipXMax, clipYMax, originX, originY;
  u16 scale, color;
  bool xorMode;
};

// Windows that map onto the screen at their divisor, as the caller keeps them.
const Setting kSettings[] = {
    {-32, -32, 607, 367, 0, 0, 1, 15, false}, {-32, -32, 607, 367, 0, 0, 1, 11, true},
    {100, 50, 300, 200, 17, 3, 1, 9, false},  {100, 50, 300, 200, 300, 190, 1, 15, true},
    {0, 0, 1000, 700, 5, 20, 2, 15, true},    {-50, -40, 1500, 1000, 0, 0, 3, 6, false},
};

void Apply(Screen& c, const Setting& s) {
  SetClipWindow(c.d, s.clipXMin, s.clipYMin, s.clipXMax, s.clipYMax);
  SetOrigin(c.d, s.originX, s.originY);
  SetScale(c.d, s.scale);
  s.xorMode ? SetXorMode(c.d) : SetNormalMode(c.d);
  SetColor(c.d, s.color);
}

TEST(RowLines, rows_draw_and_move_as_line_does) {
  std::mt19937 random(1414);
  std::uniform_int_distribution<int> coordinate(-800, 1600);
  for (const Setting& s : kSettings) {
    Screen byLine(kPadded), byRows(kPadded);
    Apply(byLine, s);
    Apply(byRows, s);
    RowLines rows(byRows.d);
    for (int i = 0; i < 3000; ++i) {
      const i16 x1 = static_cast<i16>(coordinate(random)), y = static_cast<i16>(coordinate(random));
      // Reversed, single-point and repeated rows too; a repeated row cancels under XOR.
      const i16 x2 = i % 7 == 0   ? x1
                     : i % 5 == 0 ? static_cast<i16>(x1 - coordinate(random) / 4)
                                  : static_cast<i16>(coordinate(random));
      for (int twice = 0; twice < (i % 11 == 0 ? 2 : 1); ++twice) {
        Line(byLine.d, x1, y, x2, y);
        rows.line(x1, x2, y);
        ASSERT_EQ(byRows.d.state.curX, byLine.d.state.curX);
        ASSERT_EQ(byRows.d.state.curY, byLine.d.state.curY);
      }
    }
    rows.flush();
    EXPECT_EQ(byRows.planes(), byLine.planes()) << FirstDifference(byRows, byLine);
  }
}

// The filled circle as rows of Line calls, straight from the midpoint walk with its increments
// one step behind, after the entry's bounding-box rejection.
void LinePerRowCircle(Driver& d, int cx, int cy, int r) {
  const GraphicsState& g = d.state;
  MoveTo(d, static_cast<i16>(cx), static_cast<i16>(cy));
  if (cx - r > g.clipXMax || cx + r < g.clipXMin || cy - r > g.clipYMax || cy + r < g.clipYMin) {
    return;
  }
  const int u = d.state.scale;
  const auto pair = [&](int k, int w) {
    const int sk = k * u, sw = w * u;
    Line(d, static_cast<i16>(cx - sw), static_cast<i16>(cy + sk), static_cast<i16>(cx + sw),
         static_cast<i16>(cy + sk));
    Line(d, static_cast<i16>(cx - sw), static_cast<i16>(cy - sk), static_cast<i16>(cx + sw),
         static_cast<i16>(cy - sk));
  };
  int x = 0, y = r, D = 1 - r, E = 1, S = 1 - 2 * r;
  do {
    pair(x, y);
    E += 2;
    if (D < 0) {
      S += 2;
      D += E;
    } else {
      pair(y, x);
      S += 4;
      D += S;
      --y;
    }
    ++x;
  } while (x < y);
  if (x == y) pair(x, y);
}

TEST(RowLines, filled_circles_are_one_line_per_row) {
  const int radii[] = {1, 2, 3, 7, 20, 32, 50, 150, 400};  // 32 at (0, 0) touches the window
  const int centres[][2] = {{60, 60}, {0, 0}, {-30, 200}, {610, 370}, {300, 180}};
  for (const Setting& s : kSettings) {
    for (int r : radii) {
      Screen byLine(kPadded), byOval(kPadded);
      Apply(byLine, s);
      Apply(byOval, s);
      for (const auto& c : centres) {
        LinePerRowCircle(byLine.d, c[0], c[1], r);
        DrawOval(byOval.d, static_cast<i16>(c[0]), static_cast<i16>(c[1]), static_cast<i16>(r),
                 static_cast<i16>(r), 1);
        ASSERT_EQ(byOval.d.state.curX, byLine.d.state.curX) << r;
        ASSERT_EQ(byOval.d.state.curY, byLine.d.state.curY) << r;
      }
      ASSERT_EQ(byOval.planes(), byLine.planes())
          << "radius " << r << " scale " << s.scale << ": " << FirstDifference(byOval, byLine);
    }
  }
}

}  // namespace
}  // namespace pc98drv::internal
