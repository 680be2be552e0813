/*
 * Checks that SetColor keeps the given index for GetColor and stores its mapped code in
 * d.color.hwColor.
 */
#include "raster/color.h"

#include <gtest/gtest.h>

#include "support/screen.h"

namespace pc98drv::internal {
namespace {

struct ColorTest : test::DriverTest {
  ColorTest() : DriverTest(test::kLoaded) {}
};

TEST_F(ColorTest, set_color_maps_through_the_code_table_and_ignores_high_indices) {
  struct Case {
    u16 argument;
    u8 index;
    u8 code;
  };
  const Case cases[] = {{7, 7, 0x08},      {8, 8, 0x07},   {2, 2, 0x04},
                        {0x0105, 5, 0x03}, {12, 12, 0x0A}, {0, 0, 0}};
  for (const Case& c : cases) {
    SetColor(d, c.argument);
    EXPECT_EQ(GetColor(d), c.index) << c.argument;
    EXPECT_EQ(d.color.hwColor, c.code) << c.argument;
  }
  // The low byte decides: 0x0105 selected 5 above, whereas 0x1010 has low byte 16, past the last
  // index 15, so colour 9 stays.
  SetColor(d, 9);
  for (u16 ignored : {16, 255, 0x1010}) {
    SetColor(d, ignored);
    EXPECT_EQ(GetColor(d), 9);
    EXPECT_EQ(d.color.hwColor, 0x09);
  }
}

}  // namespace
}  // namespace pc98drv::internal
