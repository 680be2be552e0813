/*
 * Covers the three write modes from the caller's side: how the highlight mode changes the colour
 * mapping, how a mode switch treats the interrupt flag, and how OR and XOR drawing combine with
 * what is on the screen.
 */
#include "raster/write_mode.h"

#include <gtest/gtest.h>

#include "raster/color.h"
#include "shapes/rect.h"
#include "support/pictures.h"
#include "support/screen.h"

namespace pc98drv::internal {
namespace {

struct WriteModeTest : test::DriverTest {
  WriteModeTest() : DriverTest(test::kLoaded) {}
};

TEST_F(WriteModeTest, highlight_map_keeps_the_index_but_draws_all_planes) {
  SetColor(d, 12);
  SetHighlightXorMode(d);
  EXPECT_EQ(GetColor(d), 12);
  // The switch itself replaces the code, with no SetColor in between, although the index read back
  // is still 12.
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

TEST_F(WriteModeTest, each_mode_switch_masks_interrupts_once_and_enables_them_after) {
  for (auto entry : {&SetNormalMode, &SetXorMode, &SetHighlightXorMode}) {
    session->machine().interrupts.clearLog();
    session->machine().interrupts.disable();  // enabled afterwards whatever the state on entry
    // Drops the entry that disable() may have logged, so the changes compared below come from the
    // mode switch alone.
    session->machine().interrupts.clearLog();
    entry(d);
    EXPECT_EQ(session->machine().interrupts.changes(), (std::vector<bool>{false, true}));
    EXPECT_TRUE(session->machine().interrupts.enabled());
  }
  session->machine().interrupts.clearLog();
  SetColor(d, 3);
  EXPECT_TRUE(session->machine().interrupts.changes().empty());
}

TEST_F(WriteModeTest, or_mixes_codes_and_xor_twice_restores) {
  openGraphics();
  fullScreen();
  SetColor(d, 2);  // code 04h
  FillRect(d, 0, 0, 7, 0);
  SetColor(d, 1);  // code 01h
  FillRect(d, 0, 0, 3, 0);
  // Columns 0 to 3 received both codes, 04h | 01h = 5; columns 4 to 7 have only the first.
  EXPECT_EQ(test::ColorPicture(d, 0, 0, 8, 1), "55554444\n");
  // Code 0 selects no plane, so in normal mode this fill cannot erase what lies under it.
  SetColor(d, 0);
  FillRect(d, 0, 0, 7, 0);
  EXPECT_EQ(test::ColorPicture(d, 0, 0, 8, 1), "55554444\n");

  test::FillPlanesWithPattern(d);
  const std::string before = test::ColorPicture(d, 0, 0, 64, 8);
  SetXorMode(d);
  SetColor(d, 13);
  FillRect(d, 3, 1, 50, 6);
  // Without this check a fill that drew nothing would also pass the comparison after the second
  // fill.
  EXPECT_NE(test::ColorPicture(d, 0, 0, 64, 8), before);
  FillRect(d, 3, 1, 50, 6);
  EXPECT_EQ(test::ColorPicture(d, 0, 0, 64, 8), before);
}

}  // namespace
}  // namespace pc98drv::internal
