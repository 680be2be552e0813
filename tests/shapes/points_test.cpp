#include "shapes/points.h"

#include <gtest/gtest.h>

#include "raster/write_mode.h"
#include "support/screen.h"

namespace pc98drv::internal {
namespace {

using test::FirstDifference;
using test::kPadded;
using test::Screen;
using Points = std::vector<std::pair<int, int>>;

// Stores each word low byte first; -5 is FFFBh and becomes FB, FF.
FarPtr PointList(Screen& c, const std::vector<i16>& words) {
  std::vector<u8> bytes;
  for (i16 w : words) {
    bytes.push_back(LowByte(static_cast<u16>(w)));
    bytes.push_back(static_cast<u8>(static_cast<u16>(w) >> 8));
  }
  return c.bytes(bytes);
}

TEST(PlotPoints, base_point_offsets_and_the_end_mark) {
  // The count includes the base, so 3 reads two offsets. Both are taken from the base and not from
  // the previous point: (2, 0) and (0, 3) give (12, 10) and (10, 13), not (12, 13). The expected
  // points stand row by row from the top, as setPixels returns them, whatever their order in the
  // list.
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
    Screen c(kPadded);
    SetClipWindow(c.d, 0, 0, 100, 100);
    SetOrigin(c.d, test::kPad, test::kPad);
    // A position away from every listed point shows that the list neither starts from it nor moves
    // it.
    MoveTo(c.d, 77, 88);
    PlotPoints(c.d, k.count, PointList(c, k.list));
    EXPECT_EQ(c.setPixels(), k.want) << "count " << k.count;
    EXPECT_EQ(c.d.state.curX, 77);
    EXPECT_EQ(c.d.state.curY, 88);
  }
}

// The window's top row is inside it: the base on that row and the points offset along it are
// drawn; only the point one row above is left out.
TEST(PlotPoints, points_on_the_window_s_top_row_are_drawn) {
  Screen c;
  SetClipWindow(c.d, 0, 10, 639, 399);
  SetOrigin(c.d, 0, 10);
  PlotPoints(c.d, 5, PointList(c, {100, 10, 5, 0, 10, 0, 0, -1, 11, 0}));
  EXPECT_EQ(c.setPixels(), (Points{{100, 10}, {105, 10}, {110, 10}, {111, 10}}));
}

TEST(PlotPoints, xor_point_listed_twice_cancels) {
  Screen c(kPadded);
  SetXorMode(c.d);
  // The offset (1, 1) hits (11, 11) twice, so only the base and (12, 12) remain.
  PlotPoints(c.d, 4, PointList(c, {10, 10, 1, 1, 2, 2, 1, 1}));
  EXPECT_EQ(c.setPixels(), (Points{{10, 10}, {12, 12}}));
}

// Pairs past 8190 are never read: pair i plots (i mod 500, i / 500) from the base (0, 0).
TEST(PlotPoints, counts_past_8190_read_no_further) {
  Screen c(kPadded);
  std::vector<i16> words = {0, 0};
  for (int i = 1; i < 8200; ++i) {
    words.push_back(static_cast<i16>(i % 500));
    words.push_back(static_cast<i16>(i / 500));
  }
  PlotPoints(c.d, 9000, PointList(c, words));
  // Pair 8189 falls on (189, 16) and pair 8190 on (190, 16). The list holds 8200 pairs with no (0,
  // 0) after the base, so only the cap can stop the reading between these two. All points differ,
  // which lets the pixel total count the pairs read.
  EXPECT_NE(test::PixelCode(c.d, 8189 % 500 + test::kPad, 8189 / 500 + test::kPad), 0);
  EXPECT_EQ(test::PixelCode(c.d, 8190 % 500 + test::kPad, 8190 / 500 + test::kPad), 0);
  EXPECT_EQ(c.setPixels().size(), 8190u);
}

}  // namespace
}  // namespace pc98drv::internal
