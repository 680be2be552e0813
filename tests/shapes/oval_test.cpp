#include "shapes/oval.h"

#include <gtest/gtest.h>

#include "raster/pixels.h"
#include "raster/write_mode.h"
#include "shapes/line.h"
#include "shapes/rect.h"
#include "support/screen.h"

namespace pc98drv::internal {
namespace {

using test::FirstDifference;
using test::kPadded;
using test::Screen;
using Points = std::vector<std::pair<int, int>>;

TEST(DrawOval, circle_outlines_and_fills) {
  Screen c(kPadded);
  DrawOval(c.d, 5, 5, 5, 5, 0);
  DrawOval(c.d, 20, 5, 5, 5, 1);
  EXPECT_EQ(c.picture(-1, -1, 28, 13),
            "............................\n"
            "....#####..........#####....\n"
            "...#.....#........#######...\n"
            "..#.......#......#########..\n"
            ".#.........#....###########.\n"
            ".#.........#....###########.\n"
            ".#.........#....###########.\n"
            ".#.........#....###########.\n"
            ".#.........#....###########.\n"
            "..#.......#......#########..\n"
            "...#.....#........#######...\n"
            "....#####..........#####....\n"
            "............................\n");
  EXPECT_EQ(c.d.state.curX, 20 + 3);  // right end of the upper span of the last pair
  EXPECT_EQ(c.d.state.curY, 5 - 4);
}

TEST(DrawOval, radius_one_and_its_xor_consequences) {
  Screen orCanvas(kPadded), xorCanvas(kPadded);
  SetXorMode(xorCanvas.d);
  for (Screen* k : {&orCanvas, &xorCanvas}) {
    DrawOval(k->d, 0, 0, 1, 1, 0);
    DrawOval(k->d, 10, 0, 1, 1, 1);
  }
  EXPECT_EQ(orCanvas.picture(-2, -2, 15, 5),
            "...............\n"
            "..#.........#..\n"
            ".#.#.......###.\n"
            "..#.........#..\n"
            "...............\n");
  // Each axis point of the outline is plotted twice, and the centre row of the disc is drawn
  // twice: under XOR they cancel.
  EXPECT_EQ(xorCanvas.picture(-2, -2, 15, 5),
            "...............\n"
            "............#..\n"
            "...............\n"
            "............#..\n"
            "...............\n");
  EXPECT_EQ(orCanvas.d.state.curX, 10);
  EXPECT_EQ(orCanvas.d.state.curY, -1);
}

TEST(DrawOval, xor_cancels_the_centre_row_of_every_filled_circle) {
  for (i16 r : {2, 7, 20}) {
    Screen orCanvas(kPadded), xorCanvas(kPadded);
    SetXorMode(xorCanvas.d);
    DrawOval(orCanvas.d, 50, 50, r, r, 1);
    DrawOval(xorCanvas.d, 50, 50, r, r, 1);
    // Clearing the centre row of the OR picture gives the XOR picture: every other row once.
    SetXorMode(orCanvas.d);
    Line(orCanvas.d, 50 - r, 50, 50 + r, 50);
    EXPECT_EQ(FirstDifference(orCanvas, xorCanvas), "") << r;
  }
}

TEST(DrawOval, wide_and_tall_outlines_join_half_circles_with_lines) {
  Screen c(kPadded);
  // Wide: lines x 4..16 at y 0 and 8, half circles of radius 4 around (4, 4) and (16, 4).
  DrawOval(c.d, 10, 4, 10, 4, 0);
  EXPECT_EQ(c.picture(-1, -1, 23, 11),
            ".......................\n"
            "....###############....\n"
            "..##...............##..\n"
            "..#.................#..\n"
            ".#...................#.\n"
            ".#...................#.\n"
            ".#...................#.\n"
            "..#.................#..\n"
            "..##...............##..\n"
            "....###############....\n"
            ".......................\n");
  EXPECT_EQ(c.d.state.curX, 10);
  EXPECT_EQ(c.d.state.curY, 4);
}

// Points written twice by an obround: its far ends and the four junctions, where a straight
// part meets a half circle, vanish under XOR.
TEST(DrawOval, xor_obround_outline_loses_far_ends_and_junctions) {
  struct Case {
    i16 rx, ry;
    Points gone;
  } cases[] = {
      {10, 4, {{-10, 0}, {10, 0}, {-6, -4}, {6, -4}, {-6, 4}, {6, 4}}},
      {4, 10, {{0, -10}, {0, 10}, {-4, -6}, {4, -6}, {-4, 6}, {4, 6}}},
  };
  for (const Case& k : cases) {
    Screen orCanvas(kPadded), xorCanvas(kPadded);
    SetXorMode(xorCanvas.d);
    DrawOval(orCanvas.d, 50, 50, k.rx, k.ry, 0);
    DrawOval(xorCanvas.d, 50, 50, k.rx, k.ry, 0);
    for (auto [x, y] : k.gone) {
      EXPECT_NE(test::PixelCode(orCanvas.d, 50 + x + test::kPad, 50 + y + test::kPad), 0)
          << x << "," << y;
      EXPECT_EQ(test::PixelCode(xorCanvas.d, 50 + x + test::kPad, 50 + y + test::kPad), 0)
          << x << "," << y;
    }
    EXPECT_EQ(orCanvas.d.state.curX, 50);
    EXPECT_EQ(orCanvas.d.state.curY, 50);
  }
}

// A filled obround is one ThickLine with round ends: its rectangle, then the disc at the band's
// end point and the one at its start.
TEST(DrawOval, filled_obrounds_are_a_rectangle_and_two_discs) {
  struct Case {
    i16 rx, ry;
    i16 rect[4];
    i16 discs[2][2];
    i16 endX, endY;
  } cases[] = {
      {10, 4, {94, 96, 106, 104}, {{106, 100}, {94, 100}}, 106, 100},
      {4, 10, {96, 94, 104, 106}, {{100, 106}, {100, 94}}, 100, 106},
  };
  for (const Case& k : cases) {
    for (bool xorMode : {false, true}) {
      Screen oval(kPadded), parts(kPadded);
      if (xorMode) {
        SetXorMode(oval.d);
        SetXorMode(parts.d);
      }
      DrawOval(oval.d, 100, 100, k.rx, k.ry, 1);
      FillRect(parts.d, k.rect[0], k.rect[1], k.rect[2], k.rect[3]);
      const i16 r = std::min(k.rx, k.ry);
      for (const auto& disc : k.discs) DrawOval(parts.d, disc[0], disc[1], r, r, 1);
      EXPECT_EQ(FirstDifference(oval, parts), "") << k.rx << "x" << k.ry << (xorMode ? " xor" : "");
      EXPECT_EQ(oval.d.state.curX, k.endX);
      EXPECT_EQ(oval.d.state.curY, k.endY);
    }
  }
  Screen bar(kPadded), rect(kPadded);
  DrawOval(bar.d, 20, 20, 9, 1, 1);  // smaller radius 1: a bar 3 units wide, no round ends
  FillRect(rect.d, 12, 19, 28, 21);
  EXPECT_EQ(FirstDifference(bar, rect), "");
}

TEST(DrawOval, rel_zero_radius_and_rejection_leave_the_position_at_the_centre) {
  Screen c(kPadded), blank(kPadded);
  MoveTo(c.d, 10, 10);
  DrawOvalRel(c.d, 5, -3, 0, 7, 1);
  EXPECT_EQ(c.d.state.curX, 15);
  EXPECT_EQ(c.d.state.curY, 7);
  DrawOval(c.d, 2000, 30, 5, 5, 1);  // right of the window
  EXPECT_EQ(c.d.state.curX, 2000);
  EXPECT_EQ(FirstDifference(c, blank), "");
  MoveTo(c.d, 10, 10);
  DrawOvalRel(c.d, 5, 5, 3, 3, 0);
  Screen absolute(kPadded);
  DrawOval(absolute.d, 15, 15, 3, 3, 0);
  EXPECT_EQ(FirstDifference(c, absolute), "");
}

// The filled circle counts its radius in screen pixels, the outline in logical units.
TEST(DrawOval, at_divisor_2_the_disc_keeps_its_pixel_radius) {
  Screen c(kPadded);
  SetClipWindow(c.d, 0, 0, 1279, 799);
  SetScale(c.d, 2);
  DrawOval(c.d, 200, 200, 10, 10, 1);  // centre on screen (100, 100)
  DrawOval(c.d, 600, 200, 10, 10, 0);  // centre on screen (300, 100)
  auto extent = [&](int x0, int x1) {
    int top = 400, bottom = -1, left = 640, right = -1;
    for (int y = 0; y < 400; ++y) {
      for (int x = x0; x < x1; ++x) {
        if (test::PixelCode(c.d, x, y) == 0) continue;
        top = std::min(top, y), bottom = std::max(bottom, y);
        left = std::min(left, x), right = std::max(right, x);
      }
    }
    return std::array<int, 4>{left, top, right, bottom};
  };
  EXPECT_EQ(extent(0, 200), (std::array<int, 4>{90, 90, 110, 110}));
  EXPECT_EQ(extent(200, 640), (std::array<int, 4>{295, 95, 305, 105}));
}

}  // namespace
}  // namespace pc98drv::internal
