#include "shapes/arc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>

#include "display/buffers.h"
#include "display/work_buffer.h"
#include "raster/write_mode.h"
#include "support/screen.h"

namespace pc98drv::internal {
namespace {

using test::FirstDifference;
using test::kPad;
using test::kPadded;
using test::Screen;
using Points = std::vector<std::pair<int, int>>;

bool Nearest(u32 n, u32 g) {
  return g >= 1 && std::uint64_t{g} * (g - 1) <= n && n < std::uint64_t{g} * (g + 1);
}

TEST(NearestSqrt, meets_its_defining_inequality_over_the_domain) {
  constexpr u32 kDomainEnd = 32767u * 32768u;
  for (u32 n = 0; n < (1u << 20); ++n) ASSERT_TRUE(Nearest(n, NearestSqrt(n))) << n;
  // Both sides of every boundary g (g - 1) and g (g + 1) - 1, up to the end of the domain.
  for (u32 g = 1; g <= 32767; ++g) {
    for (u32 n : {g * (g - 1), g * (g + 1) - 1, g * g, g * g - 1}) {
      if (n < kDomainEnd) {
        ASSERT_TRUE(Nearest(n, NearestSqrt(n))) << n;
      }
    }
  }
  std::mt19937 rng(17);
  std::uniform_int_distribution<u32> any(0, kDomainEnd - 1);
  for (int i = 0; i < 200000; ++i) {
    const u32 n = any(rng);
    ASSERT_TRUE(Nearest(n, NearestSqrt(n))) << n;
  }
  EXPECT_EQ(NearestSqrt(0), 1);
  EXPECT_EQ(NearestSqrt(2), 2);  // k (k + 1) gives k + 1
  EXPECT_EQ(NearestSqrt(kDomainEnd - 1), 32767);
  for (u32 n : {kDomainEnd, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu})
    EXPECT_GE(NearestSqrt(n), 1) << n;
}

TEST(MulDivNearest, rounds_halves_up_and_keeps_the_sign) {
  struct Case {
    i16 a;
    u16 b, c;
    i16 want;
  } cases[] = {{5, 1, 2, 3},           {-5, 1, 2, -3},     {7, 3, 2, 11}, {1, 1, 3, 0},
               {2, 1, 3, 1},           {-10, 20, 10, -20}, {0, 9, 1, 0},  {3, 20, 7, 9},
               {-32768, 1, 1, -32768}, {1, 1, 0, 1}};
  for (const Case& k : cases)
    EXPECT_EQ(MulDivNearest(k.a, k.b, k.c), k.want) << k.a << "*" << k.b << "/" << k.c;
}

// Offsets of the set pixels from the centre (50, 50).
Points FromCentre(const Screen& c) {
  Points out;
  for (auto [x, y] : c.setPixels()) out.emplace_back(x - 50, y - 50);
  return out;
}

int Span(const Points& pts, int row, int* lo, int* hi) {
  int n = 0;
  *lo = 1 << 20, *hi = -(1 << 20);
  for (auto [x, y] : pts) {
    if (y != row) continue;
    ++n, *lo = std::min(*lo, x), *hi = std::max(*hi, x);
  }
  return n;
}

TEST(DrawArc, vertical_directions_give_the_right_half_and_swapped_the_left) {
  Screen right(kPadded), left(kPadded);
  DrawArc(right.d, 50, 50, 50, 40, 50, 60, 20, 5);
  DrawArc(left.d, 50, 50, 50, 60, 50, 40, 20, 5);
  const Points r = FromCentre(right);
  int lo, hi;
  struct Row {
    int y, lo, hi;
  } rows[] = {{0, 20, 24}, {-24, 1, 1}, {-20, 1, 13}, {24, 1, 1}, {20, 1, 13}, {-19, 6, 15}};
  for (const Row& row : rows) {
    const int n = Span(r, row.y, &lo, &hi);
    EXPECT_EQ(lo, row.lo) << row.y;
    EXPECT_EQ(hi, row.hi) << row.y;
    EXPECT_EQ(n, row.hi - row.lo + 1) << row.y;  // one solid span per row
  }
  EXPECT_EQ(Span(r, -25, &lo, &hi), 0);
  EXPECT_EQ(Span(r, 25, &lo, &hi), 0);
  for (auto [x, y] : r) EXPECT_GT(x, 0);
  Points mirrored;
  for (auto [x, y] : FromCentre(left)) mirrored.emplace_back(-x, y);
  std::sort(mirrored.begin(), mirrored.end());
  Points sorted = r;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(mirrored, sorted);
  // Drawn as two halves, the ring leaves the centre column empty where the radial edges lie.
  DrawArc(right.d, 50, 50, 50, 60, 50, 40, 20, 5);
  for (int y : {-24, -22, -20, 20, 24}) {
    EXPECT_EQ(test::PixelCode(right.d, 50 + kPad, 50 + y + kPad), 0) << y;
    EXPECT_NE(test::PixelCode(right.d, 51 + kPad, 50 + y + kPad), 0) << y;
    EXPECT_NE(test::PixelCode(right.d, 49 + kPad, 50 + y + kPad), 0) << y;
  }
  EXPECT_EQ(right.d.state.curX, 50 - 1);  // the right end of the lowest row of the left half
  EXPECT_EQ(right.d.state.curY, 50 + 24);
}

TEST(DrawArc, one_direction_draws_only_the_radial_edge) {
  Screen c(kPadded);
  DrawArc(c.d, 50, 50, 60, 50, 70, 50, 20, 5);
  EXPECT_EQ(FromCentre(c), (Points{{20, 0}, {21, 0}, {22, 0}, {23, 0}, {24, 0}}));
}

TEST(DrawArc, width_one_leaves_gaps_where_the_arc_runs_flat) {
  Screen c(kPadded);
  DrawArc(c.d, 50, 50, 50, 40, 60, 50, 20, 1);  // right half from the top to the right
  const Points p = FromCentre(c);
  int lo, hi;
  EXPECT_EQ(Span(p, -20, &lo, &hi), 1);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(Span(p, -19, &lo, &hi), 1);
  EXPECT_EQ(lo, 6);
  EXPECT_EQ(Span(p, 0, &lo, &hi), 1);
  EXPECT_EQ(lo, 20);
  EXPECT_EQ(Span(p, 1, &lo, &hi), 0);
}

TEST(DrawArc, width_two_draws_as_three_and_opposite_sides_draw_nothing) {
  Screen two(kPadded), three(kPadded), blank(kPadded);
  DrawArc(two.d, 50, 50, 80, 20, 80, 90, 15, 2);
  DrawArc(three.d, 50, 50, 80, 20, 80, 90, 15, 3);
  EXPECT_EQ(FirstDifference(two, three), "");
  MoveTo(blank.d, 3, 4);
  DrawArc(blank.d, 50, 50, 55, 40, 45, 60, 15, 3);
  DrawArc(blank.d, 50, 50, 55, 40, 55, 60, 0, 3);         // r = 0
  DrawArc(blank.d, 50, 50, 55, 40, 55, 60, 10, -21);      // R <= 0
  DrawArc(blank.d, 5000, 50, 5005, 40, 5005, 60, 10, 3);  // outside the window
  EXPECT_EQ(FirstDifference(blank, Screen(kPadded)), "");
  EXPECT_EQ(blank.d.state.curX, 3);
  EXPECT_EQ(blank.d.state.curY, 4);
}

// The table covers logical rows clipYMin to the lower of clipYMax and the row on screen row 399,
// and writes nothing past them.
TEST(DrawArc, table_rows_follow_the_window_and_the_origin) {
  struct Case {
    i16 originY;
    int rows;
  } cases[] = {{0, 201}, {250, 150}};
  for (const Case& k : cases) {
    Screen c(kPadded);
    WorkBufferView buffer(c.d);
    for (u32 i = 0; i < kWorkBufferBytes; ++i) buffer.store8(static_cast<u16>(i), 0xA5);
    SetClipWindow(c.d, 0, 100, 639, 300);
    SetOrigin(c.d, 0, k.originY);
    DrawArc(c.d, 300, 200, 300, 150, 300, 250, 30, 5);
    const u16 last = static_cast<u16>(4 * (k.rows - 1));
    EXPECT_NE(c.workWord(last), AsSigned(0xA5A5)) << k.originY;
    EXPECT_EQ(c.workWord(static_cast<u16>(last + 4)), AsSigned(0xA5A5)) << k.originY;
    EXPECT_EQ(c.workWord(0), 641);  // row 100 holds no point: clipXMax + 2, clipXMin - 2
    EXPECT_EQ(c.workWord(2), -2);
    EXPECT_EQ(c.workWord(4 * 100), 300 + 30);  // row 200, the centre row: x 330..334
    EXPECT_EQ(c.workWord(4 * 100 + 2), 300 + 34);
  }
}

// At divisor 2 the table reaches the logical row that divisor puts on screen row 399, so an arc in
// the lower half of a full-screen window is drawn whole; rows are logical rows, drawn by Line.
TEST(DrawArc, at_divisor_2_the_table_covers_the_whole_window) {
  Screen c(kPadded);
  SetClipWindow(c.d, 0, 0, 1279, 799);
  SetScale(c.d, 2);
  DrawArc(c.d, 600, 700, 600, 650, 600, 750, 30, 5);
  int top = 400, bottom = -1;
  for (int y = 0; y < 400; ++y) {
    for (int x = 300; x < 330; ++x) {
      if (test::PixelCode(c.d, x, y) != 0) top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  EXPECT_EQ(top, (700 - 34) / 2);
  EXPECT_EQ(bottom, (700 + 34) / 2);
  EXPECT_EQ(test::PlanePicture(c.d, 0, 312, 350, 8, 1), "...###..\n");  // logical x 630..634
  EXPECT_EQ(c.d.state.curY, 734);
}

// An arc whose ring crosses the window's first column draws its pixels in that column: the
// window at column 297 shows what the same arc on the whole screen has from column 297 on.
TEST(DrawArc, ring_across_the_window_s_first_column_draws_in_that_column) {
  Screen cut, whole;
  SetClipWindow(cut.d, 297, 0, 639, 399);
  SetOrigin(cut.d, 297, 0);
  DrawArc(cut.d, 300, 20, 200, -80, 200, 120, 5, 3);
  DrawArc(whole.d, 300, 20, 200, -80, 200, 120, 5, 3);
  Points expected;
  for (auto [x, y] : whole.setPixels()) {
    if (x >= 297) expected.emplace_back(x, y);
  }
  EXPECT_EQ(cut.setPixels(), expected);
  // Columns 295 to 298 of rows 15 to 26: the window starts at the third column.
  EXPECT_EQ(test::PlanePicture(cut.d, 0, 295, 15, 4, 12),
            "....\n"
            "..#.\n"
            "....\n....\n....\n....\n....\n....\n....\n"
            "..#.\n"
            "..#.\n"
            "....\n");
}

TEST(DrawArc, xor_rows_are_inverted_once_at_divisor_1) {
  Screen orCanvas(kPadded), xorCanvas(kPadded);
  SetXorMode(xorCanvas.d);
  DrawArc(orCanvas.d, 100, 100, 160, 40, 140, 170, 30, 9);
  DrawArc(xorCanvas.d, 100, 100, 160, 40, 140, 170, 30, 9);
  EXPECT_EQ(FirstDifference(orCanvas, xorCanvas), "");
}

}  // namespace
}  // namespace pc98drv::internal
