#include "shapes/line.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "display/scale.h"
#include "raster/line.h"
#include "raster/pixels.h"
#include "support/screen.h"

namespace pc98drv::internal {
namespace {

using Pixels = std::set<std::pair<int, int>>;

// Window (0, 0)-(100, 100), origin (0, 0), divisor 1 unless a test says otherwise.
class ClippedLineTest : public test::DriverTest {
 protected:
  ClippedLineTest() : DriverTest({.maxScale = 2}) { SetClipWindow(d, 0, 0, 100, 100); }
  Pixels drawn() const {
    const auto set = setPixels();
    return Pixels(set.begin(), set.end());
  }
  Pixels line(int x1, int y1, int x2, int y2) {
    EraseRectPixels(d, 0, 0, 639, 399);
    Line(d, static_cast<i16>(x1), static_cast<i16>(y1), static_cast<i16>(x2), static_cast<i16>(y2));
    return drawn();
  }
  // What RasterLine draws between two screen points, for comparison.
  Pixels raster(int x1, int y1, int x2, int y2) {
    EraseRectPixels(d, 0, 0, 639, 399);
    RasterLine(d, static_cast<i16>(x1), static_cast<i16>(y1), static_cast<i16>(x2),
               static_cast<i16>(y2));
    return drawn();
  }
};

TEST_F(ClippedLineTest, crossings_are_truncated_toward_zero) {
  EXPECT_EQ(line(-3, 0, 4, 5), raster(0, 2, 4, 5));
  EXPECT_EQ(line(-3, 5, 4, 0), raster(0, 3, 4, 0));
  EXPECT_EQ(line(-10, -10, 110, 110), raster(0, 0, 100, 100));
  // The line meets the window only at its corner (0, 0), which still counts as inside.
  EXPECT_EQ(line(-5, 5, 5, -5), (Pixels{{0, 0}}));
  EXPECT_EQ(line(50, -20, 120, 50), raster(70, 0, 100, 30));
}

TEST_F(ClippedLineTest, axis_lines_clamp_and_draw_the_same_from_either_end) {
  Pixels column;
  for (int y = 0; y <= 100; ++y) column.insert({7, y});
  EXPECT_EQ(line(7, -50, 7, 150), column);
  EXPECT_EQ(line(7, 150, 7, -50), column);
  EXPECT_TRUE(line(101, -50, 101, 150).empty());
  Pixels row;
  for (int x = 0; x <= 30; ++x) row.insert({x, 9});
  EXPECT_EQ(line(30, 9, -40, 9), row);
  EXPECT_EQ(line(-40, 9, 30, 9), row);
  EXPECT_TRUE(line(-40, 101, 30, 101).empty());
}

TEST_F(ClippedLineTest, current_position_is_the_unclipped_end) {
  line(10, 20, 30, 50);
  EXPECT_EQ(d.state.curX, 30);
  EXPECT_EQ(d.state.curY, 50);
  // Taken before the erase below, which would empty it.
  const Pixels viaLine = drawn();
  EraseRectPixels(d, 0, 0, 639, 399);
  MoveTo(d, 10, 20);
  LineRel(d, 20, 30);
  EXPECT_EQ(drawn(), viaLine);
  line(200, 200, 300, 250);
  EXPECT_TRUE(drawn().empty());
  EXPECT_EQ(d.state.curX, 300);
  EXPECT_EQ(d.state.curY, 250);
  // The position wraps in 16 bits: 32767 + 1 gives -32768.
  MoveTo(d, 32767, 0);
  LineRel(d, 1, 0);
  EXPECT_EQ(d.state.curX, -32768);
}

TEST_F(ClippedLineTest, zero_length_line_is_one_pixel_inside_and_nothing_outside) {
  EraseRectPixels(d, 0, 0, 639, 399);
  MoveTo(d, 100, 100);
  LineRel(d, 0, 0);
  EXPECT_EQ(drawn(), (Pixels{{100, 100}}));
  EXPECT_EQ(d.state.curX, 100);
  EraseRectPixels(d, 0, 0, 639, 399);
  MoveTo(d, 101, 100);
  LineRel(d, 0, 0);
  EXPECT_TRUE(drawn().empty());
}

TEST_F(ClippedLineTest, divisor_2_maps_ends_and_collapses_to_one_pixel) {
  SetOrigin(d, 10, 20);
  SetScale(d, 2);
  // Dividing drops the remainder before the origin is added: 4 / 2 and 5 / 2 both give 2, so both
  // ends land on (12, 22).
  EXPECT_EQ(line(4, 4, 5, 5), (Pixels{{12, 22}}));
  EXPECT_EQ(line(0, 0, 100, 40), raster(10, 20, 60, 40));
}

// A window larger than the screen: a line that leaves the screen's right edge or its bottom
// draws the pixels of its own walk that lie on the screen and nothing else, none wrapped onto
// the left edge of the next row, none in the plane bytes past row 399. Its walk is the one the
// same line draws when moved wholly onto the screen.
TEST_F(ClippedLineTest, line_cut_at_the_screen_s_edge_draws_only_its_own_pixels) {
  SetClipWindow(d, 0, 0, 1000, 1000);
  struct Case {
    int x1, y1, x2, y2;
    int dx, dy;  // the move that puts the line on the screen
  } cases[] = {
      {650, 100, 630, 140, -20, 0},  // across the right edge, x-minor
      {100, 430, 180, 390, 0, -40},  // across the bottom, x-major
  };
  for (const Case& c : cases) {
    Pixels expected;
    for (auto [x, y] : line(c.x1 + c.dx, c.y1 + c.dy, c.x2 + c.dx, c.y2 + c.dy)) {
      if (x - c.dx < 640 && y - c.dy < 400) expected.insert({x - c.dx, y - c.dy});
    }
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(line(c.x1, c.y1, c.x2, c.y2), expected) << c.x1 << "," << c.y1;
    for (u16 off = kPlaneDisplayed; off < kPlaneWindow; ++off)
      ASSERT_EQ(d.video.plane(0)[off], 0) << c.x1 << "," << c.y1 << " at " << off;
  }
}

}  // namespace
}  // namespace pc98drv::internal
