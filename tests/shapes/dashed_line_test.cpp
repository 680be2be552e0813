#include "shapes/dashed_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "raster/dashed_line.h"
#include "raster/write_mode.h"
#include "shapes/line.h"
#include "support/screen.h"

namespace pc98drv::internal {
namespace {

using test::kPad;
using test::kPadded;
using test::Screen;
using Points = std::vector<std::pair<int, int>>;

// Inside the window the entry only maps: it hands the ends, in the order given, to the writer,
// whose pixels raster/dashed_line_test.cpp pins down, and moves to the end.
TEST(DashedLine, inside_the_window_draws_what_the_writer_draws_at_the_mapped_ends) {
  struct Case {
    i16 x1, y1, x2, y2;
  } cases[] = {
      {0, 0, 10, 0}, {10, 0, 0, 0}, {0, 0, 0, 7},  {0, 7, 0, 0},
      {0, 0, 5, 5},  {5, 0, 0, 5},  {0, 0, 10, 3}, {-20, 90, 7, -3},
  };
  for (const Case& c : cases) {
    Screen entry(kPadded), writer(kPadded);
    DashedLine(entry.d, c.x1, c.y1, c.x2, c.y2);
    RasterDashedLine(writer.d, static_cast<i16>(c.x1 + kPad), static_cast<i16>(c.y1 + kPad),
                     static_cast<i16>(c.x2 + kPad), static_cast<i16>(c.y2 + kPad));
    EXPECT_EQ(FirstDifference(entry, writer), "")
        << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
    EXPECT_NE(entry.setPixels(), Points{});
    EXPECT_EQ(entry.d.state.curX, c.x2);
    EXPECT_EQ(entry.d.state.curY, c.y2);
  }
}

// The dashes are the solid pixels at walk positions 0 and 1 modulo 4, counted from the
// left end of a walk along x (diagonals included) and from the top end of a walk along y.
TEST(DashedLine, dashes_are_the_solid_pixels_at_pattern_positions_0_and_1) {
  std::mt19937 rng(4242);
  std::uniform_int_distribution<int> coord(-20, 120);
  for (int n = 0; n < 60; ++n) {
    const i16 x1 = static_cast<i16>(coord(rng)), y1 = static_cast<i16>(coord(rng));
    const i16 x2 = static_cast<i16>(coord(rng)), y2 = static_cast<i16>(coord(rng));
    if (x1 == x2 && y1 == y2) continue;
    Screen solid(kPadded), dashed(kPadded);
    Line(solid.d, x1, y1, x2, y2);
    DashedLine(dashed.d, x1, y1, x2, y2);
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
  Screen c(kPadded);
  DashedLine(c.d, 0, 0, 3, 0);
  DashedLineRel(c.d, 3, 0);
  EXPECT_EQ(c.picture(0, 0, 8, 1), "##.##...\n");
}

TEST(DashedLine, zero_length_draws_one_pixel_inside_and_nothing_outside) {
  Screen c(kPadded);
  MoveTo(c.d, 4, 2);
  DashedLineRel(c.d, 0, 0);
  EXPECT_EQ(c.setPixels(), (Points{{4, 2}}));
  SetClipWindow(c.d, 10, 10, 20, 20);
  MoveTo(c.d, 4, 2);
  DashedLineRel(c.d, 0, 0);
  EXPECT_EQ(c.setPixels(), (Points{{4, 2}}));
}

TEST(DashedLine, clipped_start_begins_the_pattern_at_the_window_edge) {
  Screen c(kPadded);
  SetClipWindow(c.d, 0, 0, 100, 100);
  SetOrigin(c.d, kPad, kPad);
  DashedLine(c.d, -5, 3, 9, 3);
  EXPECT_EQ(c.picture(-5, 3, 15, 1), ".....##..##..##\n");
  DashedLine(c.d, 50, 50, 150, 50);  // the far end clipped: the walk still starts at x = 50
  EXPECT_EQ(c.picture(48, 50, 8, 1), "..##..##\n");
  EXPECT_EQ(c.d.state.curX, 150);
  DashedLine(c.d, 200, 5, 300, 5);  // wholly outside
  EXPECT_EQ(c.d.state.curX, 300);
}

// The entry draws in the planes of the colour and, under XOR, a second pass restores the screen.
TEST(DashedLine, colour_planes_and_xor_pass_through_the_entry) {
  Screen c(kPadded), before(kPadded);
  c.d.color.hwColor = 0x08;
  DashedLine(c.d, 0, 0, 7, 0);
  EXPECT_EQ(c.setPixels(0), Points{});
  EXPECT_EQ(c.setPixels(3), (Points{{0, 0}, {1, 0}, {4, 0}, {5, 0}}));
  test::FillPlanesWithPattern(c.d);
  test::FillPlanesWithPattern(before.d);
  SetXorMode(c.d);
  DashedLine(c.d, 0, 0, 10, 0);
  EXPECT_NE(FirstDifference(c, before), "");
  DashedLine(c.d, 10, 0, 0, 0);
  EXPECT_EQ(FirstDifference(c, before), "");
}

}  // namespace
}  // namespace pc98drv::internal
