#include "display/scale.h"

#include <gtest/gtest.h>

#include "display/buffers.h"
#include "support/screen.h"

namespace pc98drv {
namespace {

class ScaleTest : public test::DriverTest {
 protected:
  ScaleTest() : DriverTest(test::kLoaded) {}
  u16 entry(u16 i) const {
    return session->memory().load16(d.state.scaleTableSeg, static_cast<u16>(2 * i));
  }
};

TEST_F(ScaleTest, set_scale_2_builds_pairs_and_maps_offset_5_to_2) {
  openGraphics(2);
  SetScale(d, 2);
  for (u16 i = 0; i < 1280; ++i) ASSERT_EQ(entry(i), i / 2);
  EXPECT_EQ(ScaleEntry(d, 5), 2);
  EXPECT_EQ(GetScale(d), 2);
  EXPECT_EQ(d.state.scaleBuilt, 2);
}

TEST_F(ScaleTest, returning_to_the_built_divisor_does_not_rewrite) {
  openGraphics(2);
  SetScale(d, 2);
  session->memory().store16(d.state.scaleTableSeg, 0, 0x1234);
  SetScale(d, 1);
  EXPECT_EQ(GetScale(d), 1);
  SetScale(d, 2);
  EXPECT_EQ(entry(0), 0x1234);
}

TEST_F(ScaleTest, large_divisors_build_fewer_values) {
  openGraphics(0);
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
  openGraphics(2);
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
  openGraphics(4);
  SetScale(d, 4);
  openGraphics(4);
  EXPECT_EQ(GetScale(d), 1);
  EXPECT_EQ(d.state.scaleBuilt, 4);
}

}  // namespace
}  // namespace pc98drv
