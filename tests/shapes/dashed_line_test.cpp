#include "shapes/dashed_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "raster/write_mode.h"
#include "shapes/line.h"
#include "shapes/shape_canvas.h"

namespace pc98drv {
namespace {

using test::FirstDifference;
using test::ShapeCanvas;
using Points = std::vector<std::pair<int, int>>;

TEST(DashedLine, dashed_pixel_lists_follow_the_walk_not_the_call_order) {
  struct Case {
    i16 x1, y1, x2, y2;
    Points expected;
  } cases[] = {
      {0, 0, 10, 0, {{0, 0}, {1, 0}, {4, 0}, {5, 0}, {8, 0}, {9, 0}}},
      {10, 0, 0, 0, {{0, 0}, {1, 0}, {4, 0}, {5, 0}, {8, 0}, {9, 0}}},
      {0, 0, 0, 7, {{0, 0}, {0, 1}, {0, 4}, {0, 5}}},
      {0, 7, 0, 0, {{0, 0}, {0, 1}, {0, 4}, {0, 5}}},
      {0, 0, 5, 5, {{0, 0}, {1, 1}, {4, 4}, {5, 5}}},  // a diagonal walks along x
      {5, 0, 0, 5, {{5, 0}, {4, 1}, {1, 4}, {0, 5}}},  // from the left end: (0, 5) first
      {0, 0, 10, 3, {{0, 0}, {1, 0}, {4, 1}, {5, 1}, {8, 2}, {9, 3}}},
  };
  for (const Case& c : cases) {
    ShapeCanvas canvas;
    DashedLine(canvas.d(), c.x1, c.y1, c.x2, c.y2);
    Points got = canvas.setPixels();
    Points want = c.expected;
    std::sort(want.begin(), want.end(), [](auto a, auto b) {
      return std::pair(a.second, a.first) < std::pair(b.second, b.first);
    });
    EXPECT_EQ(got, want) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
    EXPECT_EQ(canvas.d().state.curX, c.x2);
    EXPECT_EQ(canvas.d().state.curY, c.y2);
  }
}

// The dashes are the solid line's pixels at walk positions 0 and 1 modulo 4, counted from the
// left end of a walk along x (diagonals included) and from the top end of a walk along y.
TEST(DashedLine, dashes_are_the_solid_pixels_at_pattern_positions_0_and_1) {
  std::mt19937 rng(4242);
  std::uniform_int_distribution<int> coord(-20, 120);
  for (int n = 0; n < 60; ++n) {
    const i16 x1 = static_cast<i16>(coord(rng)), y1 = static_cast<i16>(coord(rng));
    const i16 x2 = static_cast<i16>(coord(rng)), y2 = static_cast<i16>(coord(rng));
    if (x1 == x2 && y1 == y2) continue;
    ShapeCanvas solid, dashed;
    Line(solid.d(), x1, y1, x2, y2);
    DashedLine(dashed.d(), x1, y1, x2, y2);
    const bool alongX = std::abs(x2 - x1) >= std::abs(y2 - y1);
    const int start = alongX ? std::min(x1, x2) : std::min(y1, y2);
    Points want;
    for (auto [x, y] : solid.setPixels()) {
      if (((alongX ? x : y) - start) % 4 < 2) want.emplace_back(x, y);
    }
    EXPECT_EQ(dashed.setPixels(), want) << x1 << "," << y1 << " -> " << x2 << "," << y2;
  }
}

TEST(DashedLine, each_call_restarts_the_pattern) {
  ShapeCanvas c;
  DashedLine(c.d(), 0, 0, 3, 0);
  DashedLineRel(c.d(), 3, 0);
  EXPECT_EQ(c.picture(0, 0, 8, 1), "##.##...\n");
}

TEST(DashedLine, zero_length_draws_one_pixel_inside_and_nothing_outside) {
  ShapeCanvas c;
  MoveTo(c.d(), 4, 2);
  DashedLineRel(c.d(), 0, 0);
  EXPECT_EQ(c.setPixels(), (Points{{4, 2}}));
  SetClipWindow(c.d(), 10, 10, 20, 20);
  MoveTo(c.d(), 4, 2);
  DashedLineRel(c.d(), 0, 0);
  EXPECT_EQ(c.setPixels(), (Points{{4, 2}}));
}

TEST(DashedLine, clipped_start_begins_the_pattern_at_the_window_edge) {
  ShapeCanvas c;
  SetClipWindow(c.d(), 0, 0, 100, 100);
  SetOrigin(c.d(), test::kPad, test::kPad);
  DashedLine(c.d(), -5, 3, 9, 3);
  EXPECT_EQ(c.picture(-5, 3, 15, 1), ".....##..##..##\n");
  DashedLine(c.d(), 50, 50, 150, 50);  // the far end clipped: the walk still starts at x = 50
  EXPECT_EQ(c.picture(48, 50, 8, 1), "..##..##\n");
  EXPECT_EQ(c.d().state.curX, 150);
  DashedLine(c.d(), 200, 5, 300, 5);  // wholly outside
  EXPECT_EQ(c.d().state.curX, 300);
}

TEST(DashedLine, only_the_planes_of_the_colour_receive_dashes) {
  ShapeCanvas c;
  c.d().color.hwColor = 0x08;
  DashedLine(c.d(), 0, 0, 7, 0);
  EXPECT_EQ(c.setPixels(0), Points{});
  EXPECT_EQ(c.setPixels(1), Points{});
  EXPECT_EQ(c.setPixels(2), Points{});
  EXPECT_EQ(c.setPixels(3), (Points{{0, 0}, {1, 0}, {4, 0}, {5, 0}}));
}

TEST(DashedLine, xor_leaves_gaps_alone_and_a_second_pass_restores) {
  ShapeCanvas c, before;
  test::FillPlanesWithPattern(c.d());
  test::FillPlanesWithPattern(before.d());
  SetXorMode(c.d());
  DashedLine(c.d(), 0, 0, 10, 0);
  const std::string row = c.picture(0, 0, 11, 1), was = before.picture(0, 0, 11, 1);
  for (int x : {2, 3, 6, 7, 10}) EXPECT_EQ(row[x], was[x]) << x;
  for (int x : {0, 1, 4, 5, 8, 9}) EXPECT_NE(row[x], was[x]) << x;
  DashedLine(c.d(), 10, 0, 0, 0);
  EXPECT_EQ(FirstDifference(c, before), "");
}

}  // namespace
}  // namespace pc98drv
