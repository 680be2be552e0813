#include "shapes/bold_line.h"

#include <gtest/gtest.h>

#include "raster/write_mode.h"
#include "shapes/line.h"
#include "support/screen.h"

namespace pc98drv::internal {
namespace {

using test::FirstDifference;
using test::kPadded;
using test::Screen;

struct Stroke {
  i16 x1, y1, x2, y2;
};

// Each bold line against its three strokes drawn by Line, in XOR so that a pixel two strokes
// share (or a stroke drawn twice, or one missing) shows.
TEST(BoldLine, bold_line_draws_its_three_strokes) {
  struct Case {
    i16 x1, y1, x2, y2;
    u16 scale;
    Stroke strokes[3];
  } cases[] = {
      {0, 0, 0, 10, 1, {{-1, 0, -1, 10}, {1, 0, 1, 10}, {0, 0, 0, 10}}},
      {0, 0, 10, 0, 1, {{0, -1, 10, -1}, {0, 1, 10, 1}, {0, 0, 10, 0}}},
      {0, 0, 3, 10, 1, {{-1, 0, 2, 10}, {1, 0, 4, 10}, {0, 0, 3, 10}}},
      {0, 0, 10, 3, 1, {{0, -1, 10, 2}, {0, 1, 10, 4}, {0, 0, 10, 3}}},
      {0, 0, 10, 3, 2, {{0, -2, 10, 1}, {0, 2, 10, 5}, {0, 0, 10, 3}}},
      {0, 0, 10, 10, 1, {{0, -1, 11, 10}, {-1, 0, 10, 11}, {0, 0, 10, 10}}},
      {0, 0, 10, -10, 1, {{-1, 0, 10, -11}, {0, 1, 11, -10}, {0, 0, 10, -10}}},
      {0, 0, 0, 10, 2, {{-2, 0, -2, 10}, {2, 0, 2, 10}, {0, 0, 0, 10}}},
      {0, 0, 20, 7, 3, {{0, 0, 20, 7}, {0, 0, 20, 7}, {0, 0, 20, 7}}},  // scale 3: the centre alone
      {0, 0, 20, 7, 5, {{0, 0, 20, 7}, {0, 0, 20, 7}, {0, 0, 20, 7}}},
  };
  for (const Case& c : cases) {
    Screen bold(kPadded), strokes(kPadded);
    for (Screen* k : {&bold, &strokes}) {
      SetScale(k->d, c.scale);
      SetXorMode(k->d);
    }
    BoldLine(bold.d, c.x1, c.y1, c.x2, c.y2);
    const int count = c.scale > 2 ? 1 : 3;
    for (int i = 0; i < count; ++i)
      Line(strokes.d, c.strokes[i].x1, c.strokes[i].y1, c.strokes[i].x2, c.strokes[i].y2);
    EXPECT_EQ(FirstDifference(bold, strokes), "")
        << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2 << " scale " << c.scale;
    EXPECT_EQ(bold.d.state.curX, c.x2);
    EXPECT_EQ(bold.d.state.curY, c.y2);
  }
}

TEST(BoldLine, rel_from_the_position_and_the_zero_vector_gives_three_pixels) {
  Screen c(kPadded);
  MoveTo(c.d, 5, 5);
  BoldLineRel(c.d, 0, 0);
  EXPECT_EQ(c.picture(3, 4, 5, 3), ".....\n.###.\n.....\n");
  EXPECT_EQ(c.d.state.curX, 5);
  EXPECT_EQ(c.d.state.curY, 5);
  BoldLineRel(c.d, 4, 0);
  EXPECT_EQ(c.picture(3, 4, 8, 3), "..#####.\n.######.\n..#####.\n");
  EXPECT_EQ(c.d.state.curX, 9);
}

// Clipping moves the upper stroke's start onto the window's top edge, and the clipped stroke
// then shares the pixel (5, 1) with the centre stroke: under XOR it is inverted twice.
TEST(BoldLine, xor_leaves_pixels_that_two_strokes_cover) {
  Screen c(kPadded);
  SetClipWindow(c.d, 0, 0, 100, 100);
  SetOrigin(c.d, test::kPad, test::kPad);
  SetXorMode(c.d);
  BoldLine(c.d, 0, 0, 10, 3);
  EXPECT_EQ(c.picture(0, 0, 11, 5),
            "##.##......\n"
            "#####.###..\n"
            "..#########\n"
            "......#####\n"
            ".........##\n");
}

}  // namespace
}  // namespace pc98drv::internal
