#include "raster/line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>
#include <utility>

#include "raster/color.h"
#include "raster/dashed_line.h"
#include "raster/pixels.h"
#include "raster/write_mode.h"
#include "support/reference_writer.h"
#include "support/screen.h"

namespace pc98drv::internal {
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
}  // namespace pc98drv::internal

namespace pc98drv::internal {
namespace {

// The full walk of the rasterisers, pixel by pixel, wherever it goes: sloped lines step along
// their longer axis (diagonals from the upper end, or along x for the dashed walk), the minor
// coordinate moving on a strictly positive error. `dashed` keeps pixels 0 and 1 of every four.
Pixels ReferenceWalk(int x1, int y1, int x2, int y2, bool dashed) {
  Pixels out;
  int n = 0;
  auto plot = [&](int x, int y) {
    if ((!dashed || (n & 3) < 2) && x >= 0 && x < 640 && y >= 0 && y < 400) out.insert({x, y});
    ++n;
  };
  const int ax = std::abs(x2 - x1), ay = std::abs(y2 - y1);
  if (ax == ay && !dashed) {
    if (y2 < y1) std::swap(x1, x2), std::swap(y1, y2);
    for (int i = 0; i <= ay; ++i) plot(x1 + (x2 > x1 ? i : -i), y1 + i);
  } else if (ax > ay || (dashed && ax == ay)) {
    if (x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
    for (int x = x1, y = y1, e = 2 * ay - ax; x <= x2; ++x) {
      plot(x, y);
      if (e > 0)
        y += y2 >= y1 ? 1 : -1, e += 2 * ay - 2 * ax;
      else
        e += 2 * ay;
    }
  } else {
    if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
    for (int y = y1, x = x1, e = 2 * ax - ay; y <= y2; ++y) {
      plot(x, y);
      if (e > 0)
        x += x2 >= x1 ? 1 : -1, e += 2 * ax - 2 * ay;
      else
        e += 2 * ax;
    }
  }
  return out;
}

// A line reaching off the screen is outside every caller's contract. It draws exactly the pixels
// of its full walk that lie on the screen, and nothing in the plane bytes past row 399: its walk
// starts where the full walk reaches the screen, so no time goes on the pixels off it.
TEST_F(RasterLineTest, lines_reaching_off_the_screen_draw_their_walks_part_on_it) {
  std::mt19937 random(2024);
  const int ends[] = {-32768, -20000, -700, -1, 0, 5, 320, 399, 400, 639, 640, 1000, 32767};
  auto pick = [&] {
    return random() % 3 == 0 ? ends[random() % std::size(ends)]
                             : static_cast<int>(random() % 1400) - 380;
  };
  for (bool dashed : {false, true}) {
    for (int round = 0; round < 300; ++round) {
      const int x1 = pick(), y1 = pick(), x2 = pick(), y2 = pick();
      if (x1 == x2 || y1 == y2) continue;  // rows and columns: the next test
      SCOPED_TRACE(::testing::Message() << (dashed ? "dashed " : "solid ") << x1 << "," << y1
                                        << " to " << x2 << "," << y2);
      EraseRectPixels(d, 0, 0, 639, 399);
      if (dashed) {
        RasterDashedLine(d, static_cast<i16>(x1), static_cast<i16>(y1), static_cast<i16>(x2),
                         static_cast<i16>(y2));
      } else {
        RasterLine(d, static_cast<i16>(x1), static_cast<i16>(y1), static_cast<i16>(x2),
                   static_cast<i16>(y2));
      }
      ASSERT_EQ(drawn(), ReferenceWalk(x1, y1, x2, y2, dashed));
      for (u16 off = kPlaneDisplayed; off < kPlaneWindow; ++off)
        ASSERT_EQ(d.video.plane(0)[off], 0);
    }
  }
}

// Rows, columns and rectangles reaching off the screen fill only their part on it.
TEST_F(RasterLineTest, rows_columns_and_rectangles_off_the_screen_keep_to_it) {
  SetColor(d, 1);
  RasterLine(d, -5000, 3, 3, 3);
  RasterLine(d, 636, 4, 30000, 4);
  RasterLine(d, 2, -30000, 2, 5);
  RasterLine(d, 9, 500, 9, 600);  // below the screen
  RasterLine(d, 7, 401, 30000, 401);
  FillRectPixels(d, 635, 397, 32767, 32767);
  FillRectPixels(d, -32768, -32768, 0, 0);
  EXPECT_EQ(test::PlanePicture(d, 0, 0, 0, 8, 7),
            "#.#.....\n"
            "..#.....\n"
            "..#.....\n"
            "####....\n"
            "..#.....\n"
            "..#.....\n"
            "........\n");
  EXPECT_EQ(test::PlanePicture(d, 0, 632, 3, 8, 2), "........\n....####\n");
  EXPECT_EQ(test::PlanePicture(d, 0, 632, 396, 8, 4),
            "........\n"
            "...#####\n"
            "...#####\n"
            "...#####\n");
  for (u16 off = kPlaneDisplayed; off < kPlaneWindow; ++off) ASSERT_EQ(d.video.plane(0)[off], 0);
}

}  // namespace
}  // namespace pc98drv::internal
