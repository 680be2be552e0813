#include "raster/line.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "raster/color.h"
#include "raster/pixels.h"
#include "raster/write_mode.h"
#include "support/reference_writer.h"
#include "support/screen.h"

namespace pc98drv {
namespace {

using Pixels = std::set<std::pair<int, int>>;

class RasterLineTest : public test::DriverTest {
 protected:
  Pixels drawn(int k = 0) const {
    const auto set = setPixels(k);
    return Pixels(set.begin(), set.end());
  }
  Pixels line(int x1, int y1, int x2, int y2) {
    EraseRectPixels(d, 0, 0, 639, 399);
    RasterLine(d, static_cast<i16>(x1), static_cast<i16>(y1), static_cast<i16>(x2),
               static_cast<i16>(y2));
    return drawn();
  }
};

TEST_F(RasterLineTest, every_case_draws_the_worked_pixels_in_both_directions) {
  struct Case {
    int x1, y1, x2, y2;
    Pixels pixels;
  };
  const Case cases[] = {
      {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
      {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
      {0, 4, 2, 0, {{2, 0}, {2, 1}, {1, 2}, {1, 3}, {0, 4}}},
      {3, 0, 0, 3, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {6, 1, 10, 5, {{6, 1}, {7, 2}, {8, 3}, {9, 4}, {10, 5}}},  // diagonal across a byte edge
      {9, 1, 5, 5, {{9, 1}, {8, 2}, {7, 3}, {6, 4}, {5, 5}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(line(c.x1, c.y1, c.x2, c.y2), c.pixels)
        << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    EXPECT_EQ(line(c.x2, c.y2, c.x1, c.y1), c.pixels) << "reversed " << c.x1 << "," << c.y1;
  }
  Pixels row;
  for (int x = 0; x <= 5; ++x) row.insert({x, 9});
  for (int x = 6; x <= 10; ++x) row.insert({x, 10});
  EXPECT_EQ(line(10, 10, 0, 9), row);
  EXPECT_EQ(line(7, 7, 7, 7), (Pixels{{7, 7}}));
  EXPECT_EQ(line(639, 0, 639, 399).size(), 400u);
}

TEST_F(RasterLineTest, row_line_bytes_and_plane_selection) {
  SetColor(d, 7);  // code 08h: plane E000h alone
  RasterLine(d, 3, 4, 20, 4);
  RasterLine(d, 0, 10, 30, 25);
  RasterLine(d, 50, 10, 50, 20);
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(drawn(k).empty()) << k;
  EXPECT_EQ(d.video.plane(3)[320], 0x1F);
  EXPECT_EQ(d.video.plane(3)[321], 0xFF);
  EXPECT_EQ(d.video.plane(3)[322], 0xF8);
  SetColor(d, 9);
  EraseRectPixels(d, 0, 0, 639, 399);
  RasterLine(d, 0, 0, 100, 33);
  EXPECT_EQ(drawn(0), drawn(3));
  EXPECT_TRUE(drawn(1).empty());
  SetColor(d, 0);
  EraseRectPixels(d, 0, 0, 639, 399);
  RasterLine(d, 0, 0, 100, 33);
  EXPECT_TRUE(drawn(0).empty());
}

TEST_F(RasterLineTest, xor_lines_cancel_and_a_shared_end_stays) {
  SetXorMode(d);
  RasterLine(d, 10, 10, 200, 77);
  RasterLine(d, 10, 10, 200, 77);
  EXPECT_TRUE(drawn().empty());
  RasterLine(d, 0, 0, 20, 5);
  RasterLine(d, 20, 5, 40, 30);
  EXPECT_EQ(drawn().count({20, 5}), 0u);
  EXPECT_EQ(drawn().count({21, 6}), 1u);
}

// Every segment of the table, sloped ones in both directions (rows and columns come in the order
// the contract asks), over all 16 colour codes and both write modes: all four planes byte for
// byte.
TEST_F(RasterLineTest, every_segment_code_and_mode_matches_the_reference_writer) {
  EXPECT_EQ(test::CompareLineWriters(d, &RasterLine, &test::ReferenceWriter::line, false), "");
}

}  // namespace
}  // namespace pc98drv
