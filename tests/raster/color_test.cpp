#include "raster/color.h"

#include <gtest/gtest.h>

#include "raster/pixels.h"
#include "raster/write_mode.h"
#include "shapes/rect.h"
#include "support/driver_fixture.h"
#include "support/pictures.h"

namespace pc98drv {
namespace {

using ColorTest = test::DriverTest;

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
  SetColor(d, 9);
  for (u16 ignored : {16, 255, 0x1010}) {
    SetColor(d, ignored);
    EXPECT_EQ(GetColor(d), 9);
    EXPECT_EQ(d.color.hwColor, 0x09);
  }
}

TEST_F(ColorTest, highlight_map_keeps_the_index_but_draws_all_planes) {
  SetColor(d, 12);
  SetHighlightXorMode(d);
  EXPECT_EQ(GetColor(d), 12);
  EXPECT_EQ(d.color.hwColor, 0x0F);
  SetColor(d, 3);
  EXPECT_EQ(GetColor(d), 15);
  SetColor(d, 0);
  EXPECT_EQ(GetColor(d), 0);
  EXPECT_EQ(d.color.hwColor, 0);
  // Leaving the highlight mode keeps the code until the next SetColor.
  SetColor(d, 5);
  SetXorMode(d);
  EXPECT_EQ(d.color.hwColor, 0x0F);
  SetColor(d, 5);
  EXPECT_EQ(d.color.hwColor, 0x03);
}

TEST_F(ColorTest, each_mode_switch_masks_interrupts_once_and_enables_them_after) {
  for (auto entry : {&SetNormalMode, &SetXorMode, &SetHighlightXorMode}) {
    session->machine().interrupts.clearLog();
    session->machine().interrupts.disable();  // enabled afterwards whatever the state on entry
    session->machine().interrupts.clearLog();
    entry(d);
    EXPECT_EQ(session->machine().interrupts.changes(), (std::vector<bool>{false, true}));
    EXPECT_TRUE(session->machine().interrupts.enabled());
  }
  session->machine().interrupts.clearLog();
  SetColor(d, 3);
  EXPECT_TRUE(session->machine().interrupts.changes().empty());
}

TEST_F(ColorTest, or_mixes_codes_and_xor_twice_restores) {
  Open();
  FullScreen();
  SetColor(d, 2);  // code 04h
  FillRect(d, 0, 0, 7, 0);
  SetColor(d, 1);  // code 01h
  FillRect(d, 0, 0, 3, 0);
  EXPECT_EQ(test::ColorPicture(d, 0, 0, 8, 1), "55554444\n");
  SetColor(d, 0);
  FillRect(d, 0, 0, 7, 0);
  EXPECT_EQ(test::ColorPicture(d, 0, 0, 8, 1), "55554444\n");

  test::FillPlanesWithPattern(d);
  const std::string before = test::ColorPicture(d, 0, 0, 64, 8);
  SetXorMode(d);
  SetColor(d, 13);
  FillRect(d, 3, 1, 50, 6);
  EXPECT_NE(test::ColorPicture(d, 0, 0, 64, 8), before);
  FillRect(d, 3, 1, 50, 6);
  EXPECT_EQ(test::ColorPicture(d, 0, 0, 64, 8), before);
}

}  // namespace
}  // namespace pc98drv
