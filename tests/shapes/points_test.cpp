#include "shapes/points.h"

#include <gtest/gtest.h>

#include "raster/write_mode.h"
#include "shapes/dot_grid.h"
#include "shapes/shape_canvas.h"

namespace pc98drv {
namespace {

using test::FirstDifference;
using test::ShapeCanvas;
using Points = std::vector<std::pair<int, int>>;

// A canvas whose window is 0..100 x 0..50 at the screen's top-left corner.
struct GridCanvas : ShapeCanvas {
  GridCanvas() {
    SetClipWindow(d(), 0, 0, 100, 50);
    SetOrigin(d(), 0, 0);
  }
  Points screenDots() const {
    Points out;
    for (auto [x, y] : setPixels()) out.emplace_back(x + test::kPad, y + test::kPad);
    return out;
  }
};

Points Grid(int x0, int y0, int step, int nx, int ny) {
  Points out;
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) out.emplace_back(x0 + i * step, y0 + j * step);
  }
  return out;
}

TEST(DotGrid, grid_counts_and_positions) {
  struct Case {
    u16 scale;
    i16 spacing, x0, y0;
    Points want;
  } cases[] = {
      {1, 10, 0, 0, Grid(0, 0, 10, 11, 6)},
      {1, 10, 5, 5, Grid(5, 5, 10, 10, 5)},
      {1, 7, 0, 0, Grid(0, 0, 7, 15, 8)},
      {3, 10, 0, 0, Grid(0, 0, 3, 11, 6)},  // the 11 dots of a row end at column 30, short of 33
      {2, 10, 4, 6, Grid(2, 3, 5, 10, 5)},
      {1, 200, 0, 0, Grid(0, 0, 1, 1, 1)},
  };
  for (const Case& k : cases) {
    GridCanvas c;
    SetScale(c.d(), k.scale);
    if (k.x0 == 0 && k.y0 == 0) {
      DotGrid(c.d(), k.spacing);
    } else {
      DotGridAt(c.d(), k.spacing, k.x0, k.y0);
    }
    EXPECT_EQ(c.screenDots(), k.want) << "spacing " << k.spacing << " scale " << k.scale;
  }
}

TEST(DotGrid, no_grid_for_spacing_0_or_offsets_past_the_window) {
  GridCanvas c;
  MoveTo(c.d(), 7, 9);
  DotGrid(c.d(), 0);
  DotGridAt(c.d(), 10, 101, 0);
  DotGridAt(c.d(), 10, 0, 51);
  EXPECT_EQ(c.screenDots(), Points{});
  DotGridAt(c.d(), 10, 100, 50);  // the last corner exactly: one dot
  EXPECT_EQ(c.screenDots(), (Points{{100, 50}}));
  EXPECT_EQ(c.d().state.curX, 7);
  EXPECT_EQ(c.d().state.curY, 9);
}

// A spacing below the divisor gives a step of 0: every dot lands on the first, so under XOR it
// is toggled nx * ny times.
TEST(DotGrid, step_zero_stacks_every_dot_on_the_first) {
  struct Case {
    i16 xmax, ymax;
    bool set;
  } cases[] = {{4, 2, false}, {4, 4, true}, {7, 4, false}};  // 3 x 2, 3 x 3, 4 x 3 at spacing 2
  for (const Case& k : cases) {
    GridCanvas orCanvas, xorCanvas;
    for (GridCanvas* g : {&orCanvas, &xorCanvas}) {
      SetClipWindow(g->d(), 0, 0, k.xmax, k.ymax);
      SetScale(g->d(), 3);
    }
    SetXorMode(xorCanvas.d());
    DotGrid(orCanvas.d(), 2);
    DotGrid(xorCanvas.d(), 2);
    EXPECT_EQ(orCanvas.screenDots(), (Points{{0, 0}}));
    EXPECT_EQ(xorCanvas.screenDots(), (k.set ? Points{{0, 0}} : Points{}))
        << k.xmax << "x" << k.ymax;
  }
}

TEST(DotGrid, xor_grid_twice_restores_the_planes) {
  GridCanvas c, before;
  test::FillPlanesWithPattern(c.d());
  test::FillPlanesWithPattern(before.d());
  SetXorMode(c.d());
  DotGridAt(c.d(), 3, 1, 2);
  EXPECT_NE(FirstDifference(c, before), "");
  DotGridAt(c.d(), 3, 1, 2);
  EXPECT_EQ(FirstDifference(c, before), "");
}

FarPtr PointList(ShapeCanvas& c, const std::vector<i16>& words) {
  std::vector<u8> bytes;
  for (i16 w : words) {
    bytes.push_back(LowByte(static_cast<u16>(w)));
    bytes.push_back(static_cast<u8>(static_cast<u16>(w) >> 8));
  }
  return c.session().hostBytes(bytes);
}

TEST(PlotPoints, base_point_offsets_and_the_end_mark) {
  struct Case {
    i16 count;
    std::vector<i16> list;
    Points want;
  } cases[] = {
      {3, {10, 10, 2, 0, 0, 3}, {{10, 10}, {12, 10}, {10, 13}}},
      {3, {10, 10, 0, 0, 5, 5}, {{10, 10}}},  // pair 1 is (0, 0): the end
      {0, {10, 10, 2, 0}, {{10, 10}}},        // the base is plotted whatever the count
      {1, {10, 10, 2, 0}, {{10, 10}}},
      {-5, {10, 10, 2, 0}, {{10, 10}}},
      {4, {10, 10, 200, 0, -1, -1, 0, 1}, {{9, 9}, {10, 10}, {10, 11}}},  // (210, 10) is outside
      {2, {-5, 10, 6, 0}, {{1, 10}}},  // the base outside, its offset inside
  };
  for (const Case& k : cases) {
    ShapeCanvas c;
    SetClipWindow(c.d(), 0, 0, 100, 100);
    SetOrigin(c.d(), test::kPad, test::kPad);
    MoveTo(c.d(), 77, 88);
    PlotPoints(c.d(), k.count, PointList(c, k.list));
    EXPECT_EQ(c.setPixels(), k.want) << "count " << k.count;
    EXPECT_EQ(c.d().state.curX, 77);
    EXPECT_EQ(c.d().state.curY, 88);
  }
}

TEST(PlotPoints, xor_point_listed_twice_cancels) {
  ShapeCanvas c;
  SetXorMode(c.d());
  PlotPoints(c.d(), 4, PointList(c, {10, 10, 1, 1, 2, 2, 1, 1}));
  EXPECT_EQ(c.setPixels(), (Points{{10, 10}, {12, 12}}));
}

// Pairs past 8190 are never read: pair i plots (i mod 500, i / 500) from the base (0, 0).
TEST(PlotPoints, counts_past_8190_read_no_further) {
  ShapeCanvas c;
  std::vector<i16> words = {0, 0};
  for (int i = 1; i < 8200; ++i) {
    words.push_back(static_cast<i16>(i % 500));
    words.push_back(static_cast<i16>(i / 500));
  }
  PlotPoints(c.d(), 9000, PointList(c, words));
  EXPECT_NE(test::PixelCode(c.d(), 8189 % 500 + test::kPad, 8189 / 500 + test::kPad), 0);
  EXPECT_EQ(test::PixelCode(c.d(), 8190 % 500 + test::kPad, 8190 / 500 + test::kPad), 0);
  EXPECT_EQ(c.setPixels().size(), 8190u);
}

}  // namespace
}  // namespace pc98drv
