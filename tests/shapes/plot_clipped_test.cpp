/*
 * Draws single pixels at offsets from a fixed current position, in a window of 0 to 10 with both
 * ends included, then repeats one under XOR to clear it.
 */
#include "shapes/plot_clipped.h"

#include <gtest/gtest.h>

#include "raster/write_mode.h"
#include "state/state_entries.h"
#include "support/screen.h"

namespace pc98drv::internal {
namespace {

using test::kPadded;
using test::Screen;
using Points = std::vector<std::pair<int, int>>;

TEST(PlotClipped, plots_inside_the_window_only_and_twice_cancels_under_xor) {
  Screen c(kPadded);
  SetClipWindow(c.d, 0, 0, 10, 10);
  SetOrigin(c.d, test::kPad, test::kPad);
  MoveTo(c.d, 5, 5);
  PlotClipped(c.d, 5, 5);
  // Offsets start from (5, 5), which a plot leaves alone: 5 + 6 = 11 and 5 - 6 = -1 each miss the
  // window by one.
  PlotClipped(c.d, 6, 0);
  PlotClipped(c.d, -6, 0);
  EXPECT_EQ(c.setPixels(), (Points{{10, 10}}));
  EXPECT_EQ(c.d.state.curX, 5);
  SetXorMode(c.d);
  PlotClipped(c.d, 5, 5);
  EXPECT_EQ(c.setPixels(), Points{});
}

}  // namespace
}  // namespace pc98drv::internal
