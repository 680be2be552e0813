#include "shapes/dot_grid.h"

#include <gtest/gtest.h>

#include "display/scale.h"
#include "raster/write_mode.h"
#include "state/state_entries.h"
#include "support/screen.h"

namespace pc98drv::internal {
namespace {

using test::FirstDifference;
using test::kPadded;
using test::Screen;
using Points = std::vector<std::pair<int, int>>;

// A canvas whose window is 0..100 x 0..50 at the screen's top-left corner.
struct GridCanvas : Screen {
  GridCanvas() : Screen(kPadded) {
    SetClipWindow(d, 0, 0, 100, 50);
    SetOrigin(d, 0, 0);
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
    SetScale(c.d, k.scale);
    if (k.x0 == 0 && k.y0 == 0) {
      DotGrid(c.d, k.spacing);
    } else {
      DotGridAt(c.d, k.spacing, k.x0, k.y0);
    }
    EXPECT_EQ(c.screenDots(), k.want) << "spacing " << k.spacing << " scale " << k.scale;
  }
}

TEST(DotGrid, no_grid_for_spacing_0_or_offsets_past_the_window) {
  GridCanvas c;
  MoveTo(c.d, 7, 9);
  DotGrid(c.d, 0);
  DotGridAt(c.d, 10, 101, 0);
  DotGridAt(c.d, 10, 0, 51);
  EXPECT_EQ(c.screenDots(), Points{});
  DotGridAt(c.d, 10, 100, 50);  // the last corner exactly: one dot
  EXPECT_EQ(c.screenDots(), (Points{{100, 50}}));
  EXPECT_EQ(c.d.state.curX, 7);
  EXPECT_EQ(c.d.state.curY, 9);
}

// Negative offsets lie outside the interface: the first dot is still the offset's unsigned
// quotient by the divisor plus the origin in 16 bits, so at divisor 1 the grid starts left of
// or above the window and its dots off the screen are dropped; at divisor 2 the quotient lands
// far off the screen and no dot wraps back onto it.
TEST(DotGrid, negative_offsets_map_in_16_bits) {
  struct Case {
    u16 scale;
    i16 x0, y0, originX, originY;
    Points want;
  } cases[] = {
      {1, -20, -10, 200, 100, Grid(180, 90, 10, 13, 7)},
      {1, -20, 0, 0, 0, Grid(0, 0, 10, 11, 6)},  // columns -20 and -10 dropped
      {1, 0, -5, 0, 3, Grid(0, 8, 10, 11, 5)},   // row -2 dropped
      {1, -32768, 0, 0, 0, Points{}},            // a window narrower than the offset: no grid
      {2, -20, -10, 200, 100, Points{}},
  };
  for (const Case& k : cases) {
    GridCanvas c;
    SetOrigin(c.d, k.originX, k.originY);
    SetScale(c.d, k.scale);
    DotGridAt(c.d, 10, k.x0, k.y0);
    EXPECT_EQ(c.screenDots(), k.want) << k.x0 << "," << k.y0 << " at scale " << k.scale;
  }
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
      SetClipWindow(g->d, 0, 0, k.xmax, k.ymax);
      SetScale(g->d, 3);
    }
    SetXorMode(xorCanvas.d);
    DotGrid(orCanvas.d, 2);
    DotGrid(xorCanvas.d, 2);
    EXPECT_EQ(orCanvas.screenDots(), (Points{{0, 0}}));
    EXPECT_EQ(xorCanvas.screenDots(), (k.set ? Points{{0, 0}} : Points{}))
        << k.xmax << "x" << k.ymax;
  }
}

TEST(DotGrid, xor_grid_twice_restores_the_planes) {
  GridCanvas c, before;
  test::FillPlanesWithPattern(c.d);
  test::FillPlanesWithPattern(before.d);
  SetXorMode(c.d);
  DotGridAt(c.d, 3, 1, 2);
  EXPECT_NE(FirstDifference(c, before), "");
  DotGridAt(c.d, 3, 1, 2);
  EXPECT_EQ(FirstDifference(c, before), "");
}

}  // namespace
}  // namespace pc98drv::internal
