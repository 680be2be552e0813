// The sloped walks of RasterLine against a per-pixel reference of the midpoint rule, over lines
// of every octant and length, every colour code and both modes, compared byte for byte over the
// four planes (so a byte written twice, or a byte beside the line, shows).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include "raster/color.h"
#include "raster/line.h"
#include "raster/write_mode.h"
#include "support/screen.h"

namespace pc98drv::internal {
namespace {

using SlopedLineTest = test::DriverTest;

// The obviously right walk: the diagonal from its upper end, x-major lines left to right,
// y-major lines top to bottom, the minor coordinate stepping on a strictly positive error; one
// pixel at a time into every plane the code selects.
void ReferenceLine(std::vector<u8>& planes, u8 code, bool xorMode, int x1, int y1, int x2, int y2) {
  const auto plot = [&](int x, int y) {
    for (int k = 0; k < 4; ++k) {
      if ((code >> k & 1) == 0) continue;
      u8& b = planes[k * 0x8000 + y * 80 + x / 8];
      const u8 bit = static_cast<u8>(0x80 >> (x & 7));
      b = xorMode ? b ^ bit : b | bit;
    }
  };
  const int adx = std::abs(x2 - x1), ady = std::abs(y2 - y1);
  const bool xMajor = adx > ady;
  if (xMajor ? x1 > x2 : y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
  const int minorStep = xMajor ? (y1 <= y2 ? 1 : -1) : (x1 <= x2 ? 1 : -1);
  int error = 2 * minor - major, x = x1, y = y1;
  for (int n = 0;; ++n) {
    plot(x, y);
    if (n == major) break;
    xMajor ? ++x : ++y;
    if (error > 0) {
      xMajor ? y += minorStep : x += minorStep;
      error += 2 * minor - 2 * major;
    } else {
      error += 2 * minor;
    }
  }
}

TEST_F(SlopedLineTest, walks_match_the_reference_in_every_octant_colour_and_mode) {
  std::mt19937 random(2024);
  std::uniform_int_distribution<int> anyX(0, 639), anyY(0, 399), shortStep(-9, 9);
  for (bool xorMode : {false, true}) {
    for (u16 color : {1, 2, 7, 8, 9, 11, 15}) {
      test::FillPlanesWithPattern(d);
      xorMode ? SetXorMode(d) : SetNormalMode(d);
      SetColor(d, color);
      std::vector<u8> expected = test::PlaneWindows(d);
      for (int i = 0; i < 300; ++i) {
        int x1 = anyX(random), y1 = anyY(random), x2, y2;
        if (i % 2 == 0) {  // short lines, the bytes they share most exposed
          x2 = std::clamp(x1 + shortStep(random), 0, 639);
          y2 = std::clamp(y1 + shortStep(random), 0, 399);
        } else {
          x2 = anyX(random);
          y2 = anyY(random);
        }
        if (x1 == x2 || y1 == y2) continue;  // the row and column cases are tested elsewhere
        ReferenceLine(expected, d.color.hwColor & 15, xorMode, x1, y1, x2, y2);
        RasterLine(d, static_cast<i16>(x1), static_cast<i16>(y1), static_cast<i16>(x2),
                   static_cast<i16>(y2));
        ASSERT_EQ(test::PlaneWindows(d), expected)
            << "line " << i << " (" << x1 << ", " << y1 << ") to (" << x2 << ", " << y2
            << ") colour " << color;
      }
    }
  }
}

TEST_F(SlopedLineTest, lines_along_the_screen_edges_and_corners_stay_on_their_rows) {
  // Ends on the first and last columns and rows, where a walk that overshot would leave the
  // row or the displayed bytes; steep x-major rows ending in a row's last byte.
  const int ends[][4] = {{0, 0, 639, 399},     {639, 399, 0, 0},   {0, 399, 639, 0},
                         {639, 0, 0, 399},     {0, 0, 639, 1},     {639, 398, 0, 399},
                         {0, 0, 1, 399},       {639, 0, 638, 399}, {632, 390, 639, 399},
                         {7, 392, 0, 399},     {600, 10, 639, 30}, {639, 100, 620, 97},
                         {625, 200, 639, 198}, {0, 300, 17, 298}};
  for (bool xorMode : {false, true}) {
    test::FillPlanesWithPattern(d);
    xorMode ? SetXorMode(d) : SetNormalMode(d);
    SetColor(d, 15);
    std::vector<u8> expected = test::PlaneWindows(d);
    for (const auto& e : ends) {
      ReferenceLine(expected, 15, xorMode, e[0], e[1], e[2], e[3]);
      RasterLine(d, static_cast<i16>(e[0]), static_cast<i16>(e[1]), static_cast<i16>(e[2]),
                 static_cast<i16>(e[3]));
      ASSERT_EQ(test::PlaneWindows(d), expected)
          << e[0] << "," << e[1] << " " << e[2] << "," << e[3];
    }
  }
}

}  // namespace
}  // namespace pc98drv::internal
