#include "raster/dashed_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "raster/write_mode.h"
#include "support/pictures.h"
#include "support/reference_writer.h"
#include "support/screen.h"

namespace pc98drv::internal {
namespace {

using Points = std::vector<std::pair<int, int>>;
using RasterDashedLineTest = test::DriverTest;

TEST_F(RasterDashedLineTest, dashed_pixel_lists_follow_the_walk_not_the_call_order) {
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
    test::ClearPlanes(d);
    RasterDashedLine(d, c.x1, c.y1, c.x2, c.y2);
    Points want = c.expected;
    std::sort(want.begin(), want.end(), [](auto a, auto b) {
      return std::pair(a.second, a.first) < std::pair(b.second, b.first);
    });
    EXPECT_EQ(setPixels(), want) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
  }
}

TEST_F(RasterDashedLineTest, only_the_planes_of_the_colour_receive_dashes) {
  d.color.hwColor = 0x08;
  RasterDashedLine(d, 0, 0, 7, 0);
  EXPECT_EQ(setPixels(0), Points{});
  EXPECT_EQ(setPixels(1), Points{});
  EXPECT_EQ(setPixels(2), Points{});
  EXPECT_EQ(setPixels(3), (Points{{0, 0}, {1, 0}, {4, 0}, {5, 0}}));
}

TEST_F(RasterDashedLineTest, xor_leaves_gaps_alone_and_a_second_pass_restores) {
  test::FillPlanesWithPattern(d);
  const test::Planes before = planes();
  const std::string was = picture(0, 0, 11, 1);
  SetXorMode(d);
  RasterDashedLine(d, 0, 0, 10, 0);
  const std::string row = picture(0, 0, 11, 1);
  for (int x : {2, 3, 6, 7, 10}) EXPECT_EQ(row[x], was[x]) << x;
  for (int x : {0, 1, 4, 5, 8, 9}) EXPECT_NE(row[x], was[x]) << x;
  RasterDashedLine(d, 10, 0, 0, 0);
  EXPECT_EQ(test::FirstDifference(planes(), before), "");
}

// The writer walks with the solid line's pen; this comparison is what shows that it draws the
// same pixels as the slow walk, dash by dash. Every segment of the table in both directions,
// over all 16 colour codes and both write modes: all four planes byte for byte.
TEST_F(RasterDashedLineTest, every_segment_code_and_mode_matches_the_reference_writer) {
  EXPECT_EQ(
      test::CompareLineWriters(d, &RasterDashedLine, &test::ReferenceWriter::dashedLine, true), "");
}

}  // namespace
}  // namespace pc98drv::internal
