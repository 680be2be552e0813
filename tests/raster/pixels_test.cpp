#include "raster/pixels.h"

#include <gtest/gtest.h>

#include <vector>

#include "raster/color.h"
#include "raster/line.h"
#include "raster/write_mode.h"
#include "shapes/rect.h"
#include "support/driver_fixture.h"
#include "support/pictures.h"

namespace pc98drv {
namespace {

class PixelsTest : public test::DriverTest {
 protected:
  PixelsTest() {
    Open();
    FullScreen();
  }
  std::vector<u8> planes() const {
    std::vector<u8> v;
    for (int k = 0; k < 4; ++k)
      v.insert(v.end(), d.video.plane(k).base(), d.video.plane(k).base() + 0x8000);
    return v;
  }
};

// The obviously right writer: one pixel at a time, every plane the code selects.
void ReferenceRect(std::vector<u8>& planes, u8 code, bool xorMode, int x1, int y1, int x2, int y2) {
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      for (int k = 0; k < 4; ++k) {
        if ((code >> k & 1) == 0) continue;
        u8& b = planes[k * 0x8000 + y * 80 + x / 8];
        const u8 bit = static_cast<u8>(0x80 >> (x & 7));
        b = xorMode ? b ^ bit : b | bit;
      }
    }
  }
}

TEST_F(PixelsTest, fill_rect_pixels_and_row_lines_match_the_reference_writer) {
  const int lefts[] = {0, 1, 3, 7, 8, 13, 600, 639};
  const int widths[] = {1, 2, 5, 6, 8, 9, 16, 17, 40};
  for (bool xorMode : {false, true}) {
    for (u16 color : {1, 7, 8, 15}) {
      for (int x1 : lefts) {
        for (int w : widths) {
          const int x2 = std::min(639, x1 + w - 1);
          test::FillPlanesWithPattern(d);
          xorMode ? SetXorMode(d) : SetNormalMode(d);
          SetColor(d, color);
          std::vector<u8> expected = planes();
          ReferenceRect(expected, d.color.hwColor, xorMode, x1, 5, x2, 7);
          FillRectPixels(d, static_cast<i16>(x1), 5, static_cast<i16>(x2), 7);
          ASSERT_EQ(planes(), expected)
              << "rect x " << x1 << ".." << x2 << " colour " << color << " xor " << xorMode;

          expected = planes();
          ReferenceRect(expected, d.color.hwColor, xorMode, x1, 399, x2, 399);
          RasterLine(d, static_cast<i16>(x1), 399, static_cast<i16>(x2), 399);
          ASSERT_EQ(planes(), expected) << "row x " << x1 << ".." << x2;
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
  EXPECT_EQ(d.video.plane(0)[399 * 80 + 79], 0x01);
  EXPECT_EQ(d.video.plane(3)[31999], 0x01);
  SetXorMode(d);
  WritePixel(d, 0, 0);
  EXPECT_EQ(d.video.plane(0)[0], 0);
}

TEST_F(PixelsTest, span_masks_at_byte_edges) {
  struct Case {
    i16 x1, x2;
    std::vector<u8> bytes;  // bytes 0.. of row 0
  };
  const Case cases[] = {{3, 5, {0x1C, 0}},
                        {3, 8, {0x1F, 0x80, 0}},
                        {0, 15, {0xFF, 0xFF, 0}},
                        {6, 17, {0x03, 0xFF, 0xC0, 0}},
                        {3, 20, {0x1F, 0xFF, 0xF8, 0}}};
  for (const Case& c : cases) {
    EraseRectPixels(d, 0, 0, 639, 0);
    FillRect(d, c.x1, 0, c.x2, 0);
    std::vector<u8> row(d.video.plane(2).base(), d.video.plane(2).base() + c.bytes.size());
    EXPECT_EQ(row, c.bytes) << c.x1 << ".." << c.x2;
  }
}

TEST_F(PixelsTest, erase_and_invert_ignore_colour_and_mode) {
  test::FillPlanesWithPattern(d);
  const std::vector<u8> before = planes();
  SetXorMode(d);
  SetColor(d, 0);
  InvertRect(d, 5, 3, 70, 9);
  EXPECT_NE(planes(), before);
  InvertRect(d, 5, 3, 70, 9);
  EXPECT_EQ(planes(), before);
  const std::string outside =
      test::ColorPicture(d, 4, 2, 1, 9) + test::ColorPicture(d, 71, 2, 1, 9);
  EraseRect(d, 5, 3, 70, 9);
  for (int y = 3; y <= 9; ++y) {
    for (int x = 5; x <= 70; ++x) ASSERT_EQ(test::PixelCode(d, x, y), 0) << x << "," << y;
  }
  EXPECT_EQ(test::ColorPicture(d, 4, 2, 1, 9) + test::ColorPicture(d, 71, 2, 1, 9), outside);
  const std::vector<u8> erased = planes();
  EraseRect(d, 50, 0, 40, 0);  // reversed: nothing
  EXPECT_EQ(planes(), erased);
}

TEST_F(PixelsTest, single_pixel_rectangle_and_colour_0) {
  SetColor(d, 15);
  FillRect(d, 9, 9, 9, 9);
  EXPECT_EQ(test::ColorPicture(d, 8, 8, 3, 3), "000\n0F0\n000\n");
  SetColor(d, 0);
  FillRect(d, 0, 0, 639, 399);
  EXPECT_EQ(test::ColorPicture(d, 8, 8, 3, 3), "000\n0F0\n000\n");
}

}  // namespace
}  // namespace pc98drv
