/*
 * Checks that the sign-on line is drawn from screen column 0 with its cells in rows 21..28,
 * ignoring window and origin and leaving the position alone, against a second session given the
 * same glyphs one by one.
 */
#include "text/sign_on.h"

#include <gtest/gtest.h>

#include "driver/image_head.h"
#include "raster/color.h"
#include "raster/glyph.h"
#include "support/screen.h"

namespace pc98drv::internal::test {
namespace {

struct SignOnTest : DriverTest {
  SignOnTest() : DriverTest(kUnopened) {}
};

TEST_F(SignOnTest, show_sign_on_draws_name_and_version_at_the_top_left_whatever_the_window) {
  SetClipWindow(d, 100, 100, 200, 200);
  SetOrigin(d, 300, 300);
  SetColor(d, 2);
  MoveTo(d, 7, 9);
  ShowSignOn(d);
  auto expected = Session::CreateBuiltIn();
  ASSERT_TRUE(expected->init(0xA55A).ok());
  SetColor(expected->driver(), 2);
  const std::string line = std::string(kDriverName) + std::string(kVersionText);
  // Ties the text to the fixed column checked at the end: the 56th character starts at 8 * 55 =
  // 440.
  ASSERT_EQ(line.size(), 56u);
  for (std::size_t i = 0; i < line.size(); ++i) {
    DrawGlyph8x8(expected->driver(), u8(line[i]), i16(8 * i), 28);
  }
  EXPECT_EQ(ChangedBytes(SnapshotPlanes(d), SnapshotPlanes(expected->driver())),
            std::vector<PlaneByte>{});
  EXPECT_EQ(d.state.curX, 7);
  EXPECT_EQ(d.state.curY, 9);
  // The version's last character ends the text: "1" in the cell at x 440.
  EXPECT_EQ(picture(440, 21, 24, 8, 2).substr(0, 24), "...#....................");
}

}  // namespace
}  // namespace pc98drv::internal::test
