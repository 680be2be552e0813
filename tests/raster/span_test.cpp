// The word-at-a-time span writers against a per-pixel reference, at every kind of edge a span
// can have: inside one word, across one or several word edges, whole rows, the first and the
// last pixel of a row, the top and the bottom rows of the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "raster/color.h"
#include "raster/line.h"
#include "raster/pixels.h"
#include "raster/write_mode.h"
#include "support/screen.h"

namespace pc98drv::internal {
namespace {

using SpanTest = test::DriverTest;

enum class Kind { Or, Xor, Erase, Invert };

// The obviously right writer: one pixel at a time, every plane the code selects.
void Reference(std::vector<u8>& planes, Kind kind, u8 code, int x1, int y1, int x2, int y2) {
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      for (int k = 0; k < 4; ++k) {
        if ((code >> k & 1) == 0) continue;
        u8& b = planes[k * 0x8000 + y * 80 + x / 8];
        const u8 bit = static_cast<u8>(0x80 >> (x & 7));
        b = kind == Kind::Or ? b | bit : kind == Kind::Erase ? b & ~bit : b ^ bit;
      }
    }
  }
}

// Word edges fall every 64 pixels; byte edges every 8.
const int kEdges[] = {0, 1, 7, 8, 55, 56, 63, 64, 65, 127, 128, 300, 575, 576, 583, 632, 638, 639};

TEST_F(SpanTest, rectangles_and_rows_match_the_reference_at_every_word_edge) {
  struct Case {
    Kind kind;
    u16 color;
  };
  const Case cases[] = {{Kind::Or, 15},  {Kind::Or, 9},    {Kind::Xor, 11},
                        {Kind::Xor, 15}, {Kind::Erase, 0}, {Kind::Invert, 0}};
  for (const Case& c : cases) {
    c.kind == Kind::Xor ? SetXorMode(d) : SetNormalMode(d);
    SetColor(d, c.color);
    const u8 code = c.kind == Kind::Or || c.kind == Kind::Xor ? d.color.hwColor & 15 : 15;
    for (int x1 : kEdges) {
      for (int x2 : kEdges) {
        if (x2 < x1) continue;
        const std::string what = "x " + std::to_string(x1) + ".." + std::to_string(x2) + " kind " +
                                 std::to_string(int(c.kind)) + " colour " + std::to_string(c.color);
        test::FillPlanesWithPattern(d);
        std::vector<u8> expected = test::PlaneWindows(d);
        // A rectangle over the top rows and one over the bottom rows, next to the undisplayed
        // bytes of each window.
        for (int y1 : {0, 396}) {
          Reference(expected, c.kind, code, x1, y1, x2, y1 + 3);
          const i16 a = static_cast<i16>(x1), b = static_cast<i16>(y1), e = static_cast<i16>(x2),
                    f = static_cast<i16>(y1 + 3);
          if (c.kind == Kind::Erase) {
            EraseRectPixels(d, a, b, e, f);
          } else if (c.kind == Kind::Invert) {
            InvertRectPixels(d, a, b, e, f);
          } else {
            FillRectPixels(d, a, b, e, f);
          }
        }
        ASSERT_EQ(test::PlaneWindows(d), expected) << "rectangle " << what;
        if (c.kind == Kind::Erase || c.kind == Kind::Invert) continue;
        for (int y : {0, 200, 399}) {
          Reference(expected, c.kind, code, x1, y, x2, y);
          RasterLine(d, static_cast<i16>(x1), static_cast<i16>(y), static_cast<i16>(x2),
                     static_cast<i16>(y));
        }
        ASSERT_EQ(test::PlaneWindows(d), expected) << "row " << what;
      }
    }
  }
}

}  // namespace
}  // namespace pc98drv::internal
