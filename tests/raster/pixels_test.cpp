/*
 * Compares rectangles and single rows with a reference writer over many left edges and widths,
 * then checks by hand which plane bytes a single pixel changes.
 */
#include "raster/pixels.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "raster/color.h"
#include "raster/line.h"
#include "raster/write_mode.h"
#include "support/pictures.h"
#include "support/reference_writer.h"
#include "support/screen.h"

namespace pc98drv::internal {
namespace {

using PixelsTest = test::DriverTest;

TEST_F(PixelsTest, fill_rect_pixels_and_row_lines_match_the_reference_writer) {
  const int lefts[] = {0, 1, 3, 7, 8, 13, 600, 639};
  const int widths[] = {1, 2, 5, 6, 8, 9, 16, 17, 40};
  for (const test::ComparisonPass& pass : test::kComparisonPasses) {
    for (u16 color : {1, 7, 8, 15}) {
      for (int x1 : lefts) {
        for (int w : widths) {
          // Keeps the right edge on the screen: 639 with width 40 would reach 678 and becomes 639,
          // while 600 with width 40 just ends there.
          const int x2 = std::min(639, x1 + w - 1);
          test::StartPass(d, pass);
          SetColor(d, color);
          test::ReferenceWriter expected(d);
          expected.rect(x1, 5, x2, 7);
          FillRectPixels(d, static_cast<i16>(x1), 5, static_cast<i16>(x2), 7);
          ASSERT_EQ(expected.differenceFrom(d), "")
              << "rect x " << x1 << ".." << x2 << " colour " << color << " " << pass;

          // The reference still holds the rectangle from above, so the second comparison covers
          // both shapes. Row 399 is clear of rows 5 to 7.
          expected.rect(x1, 399, x2, 399);
          RasterLine(d, static_cast<i16>(x1), 399, static_cast<i16>(x2), 399);
          ASSERT_EQ(expected.differenceFrom(d), "") << "row x " << x1 << ".." << x2;
        }
      }
    }
  }
}

TEST_F(PixelsTest, write_pixel_hits_one_bit_in_the_selected_planes) {
  SetColor(d, 9);  // planes A800h and E000h
  WritePixel(d, 0, 0);
  WritePixel(d, 639, 399);
  EXPECT_EQ(d.video.plane(0)[0], 0x80);
  EXPECT_EQ(d.video.plane(3)[0], 0x80);
  EXPECT_EQ(d.video.plane(1)[0], 0);
  EXPECT_EQ(d.video.plane(2)[0], 0);
  // This is offset 31999, the last displayed byte of a plane; column 639 is bit 639 & 7 = 7 from
  // the left, hence 01h.
  EXPECT_EQ(d.video.plane(0)[399 * 80 + 79], 0x01);
  EXPECT_EQ(d.video.plane(3)[31999], 0x01);
  // The pixel was set in normal mode, so one XOR write is enough to clear it: 80h ^ 80h = 0.
  SetXorMode(d);
  WritePixel(d, 0, 0);
  EXPECT_EQ(d.video.plane(0)[0], 0);
}

}  // namespace
}  // namespace pc98drv::internal
