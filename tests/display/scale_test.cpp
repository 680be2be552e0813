#include "display/scale.h"

#include <gtest/gtest.h>

#include "display/buffers.h"
#include "raster/pixels.h"
#include "shapes/rect.h"
#include "support/driver_fixture.h"
#include "support/pictures.h"

namespace pc98drv {
namespace {

class ScaleTest : public test::DriverTest {
 protected:
  u16 entry(u16 i) const {
    return session->memory().load16(d.state.scaleTableSeg, static_cast<u16>(2 * i));
  }
};

TEST_F(ScaleTest, set_scale_2_builds_pairs_and_maps_offset_5_to_2) {
  Open(2);
  SetScale(d, 2);
  for (u16 i = 0; i < 1280; ++i) ASSERT_EQ(entry(i), i / 2);
  EXPECT_EQ(ScaleEntry(d, 5), 2);
  EXPECT_EQ(GetScale(d), 2);
  EXPECT_EQ(d.state.scaleBuilt, 2);
}

TEST_F(ScaleTest, returning_to_the_built_divisor_does_not_rewrite) {
  Open(2);
  SetScale(d, 2);
  session->memory().store16(d.state.scaleTableSeg, 0, 0x1234);
  SetScale(d, 1);
  EXPECT_EQ(GetScale(d), 1);
  SetScale(d, 2);
  EXPECT_EQ(entry(0), 0x1234);
}

TEST_F(ScaleTest, large_divisors_build_fewer_values) {
  Open(0);
  struct Case {
    u16 n, count;
  };
  for (const Case c : {Case{52, 630}, Case{103, 318}, Case{51, 640}}) {
    // Mark the entries just past the built part: they keep what they held.
    const u16 end = static_cast<u16>(c.count * c.n);
    session->memory().store16(d.state.scaleTableSeg, static_cast<u16>(2 * end), 0xBEEF);
    SetScale(d, c.n);
    EXPECT_EQ(ScaleTableCount(c.n), c.count);
    EXPECT_EQ(entry(0), 0);
    EXPECT_EQ(entry(static_cast<u16>(end - 1)), c.count - 1);
    EXPECT_EQ(entry(end), 0xBEEF) << c.n;
  }
}

TEST_F(ScaleTest, divisors_the_table_cannot_hold_are_ignored) {
  Open(2);
  SetScale(d, 3);  // needs 1,920 entries; the block holds 1,288
  EXPECT_EQ(GetScale(d), 1);
  SetScale(d, 0);
  SetScale(d, 0x8000);
  SetScale(d, 0xFFFF);
  EXPECT_EQ(GetScale(d), 1);
  ReleaseBuffers(d);
  SetScale(d, 2);
  EXPECT_EQ(GetScale(d), 1);
}

TEST_F(ScaleTest, open_graphics_resets_the_divisor) {
  Open(4);
  SetScale(d, 4);
  Open(4);
  EXPECT_EQ(GetScale(d), 1);
  EXPECT_EQ(d.state.scaleBuilt, 4);
}

// The clamping rule of the rectangle entries at divisors 1 and 2.
TEST_F(ScaleTest, rectangles_clamp_to_the_window_then_map) {
  Open(2);
  SetClipWindow(d, 0, 0, 100, 100);
  SetOrigin(d, 20, 30);
  FillRect(d, -10, -10, 5, 5);
  EXPECT_EQ(test::PlanePicture(d, 0, 18, 29, 10, 8),
            "..........\n"
            "..######..\n"
            "..######..\n"
            "..######..\n"
            "..######..\n"
            "..######..\n"
            "..######..\n"
            "..........\n");
  EraseRect(d, 0, 0, 639, 399);
  SetScale(d, 2);
  FillRect(d, -10, -10, 5, 5);
  EXPECT_EQ(test::PlanePicture(d, 0, 18, 29, 6, 5),
            "......\n"
            "..###.\n"
            "..###.\n"
            "..###.\n"
            "......\n");
  // Corners map separately: host offsets 1..2 give screen offsets 0..1.
  EraseRect(d, 0, 0, 639, 399);
  FillRect(d, 1, 1, 2, 2);
  EXPECT_EQ(test::PlanePicture(d, 0, 19, 29, 4, 4), "....\n.##.\n.##.\n....\n");
}

TEST_F(ScaleTest, rectangles_outside_or_reversed_draw_nothing_and_larger_fill_the_window) {
  Open();
  SetClipWindow(d, 10, 10, 20, 20);
  SetOrigin(d, 0, 0);
  FillRect(d, 50, 10, 40, 20);
  FillRect(d, 15, 18, 18, 15);
  FillRect(d, 21, 10, 30, 20);
  FillRect(d, 10, -5, 20, 9);
  std::string blank;
  for (int y = 0; y < 16; ++y) blank += "................\n";
  EXPECT_EQ(test::PlanePicture(d, 0, 0, 0, 16, 16), blank);
  FillRect(d, -1000, -1000, 1000, 1000);
  std::string window;
  for (int y = 0; y < 12; ++y) window += y < 11 ? "###########.\n" : "............\n";
  EXPECT_EQ(test::PlanePicture(d, 0, 0, 0, 12, 12), window);
}

}  // namespace
}  // namespace pc98drv
