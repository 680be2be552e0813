#include "display/scale.h"

#include <gtest/gtest.h>

#include "display/buffers.h"
#include "display/mode_switch.h"
#include "raster/color.h"
#include "shapes/rect.h"
#include "state/state_entries.h"
#include "support/pictures.h"
#include "support/screen.h"

namespace pc98drv::internal {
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

// ReleaseBuffers forgets the divisor the freed table was built for: set again, it finds no
// table and is ignored, instead of being taken as built.
TEST_F(ScaleTest, a_divisor_built_in_a_released_table_is_not_taken_again) {
  openGraphics(4);
  SetScale(d, 2);
  SetScale(d, 1);
  ReleaseBuffers(d);
  SetScale(d, 2);
  EXPECT_EQ(GetScale(d), 1);
  EXPECT_EQ(d.state.scaleBuilt, 0xFFFF);
}

TEST_F(ScaleTest, open_graphics_resets_the_divisor) {
  openGraphics(4);
  SetScale(d, 4);
  openGraphics(4);
  EXPECT_EQ(GetScale(d), 1);
  EXPECT_EQ(d.state.scaleBuilt, 4);
}

}  // namespace
}  // namespace pc98drv::internal

namespace pc98drv::internal {
namespace {

// A divisor whose table is gone: after ReleaseBuffers, or after CloseGraphics and RestoreState of
// a state saved at divisor 2, GetScale still reports 2, but nothing reads memory that is no table
// (paragraph 0 holds the interrupt vectors): offsets map as at divisor 1.
TEST_F(ScaleTest, a_divisor_without_its_table_maps_as_divisor_1) {
  for (int path = 0; path < 2; ++path) {
    SCOPED_TRACE(path == 0 ? "ReleaseBuffers" : "CloseGraphics, RestoreState");
    auto s = Session::CreateBuiltIn();
    Driver& dr = s->driver();
    ASSERT_TRUE(s->init(0xA55A).ok());
    OpenGraphics(dr, s->callerAlloc(2), 2, s->callerAlloc(2));
    SetClipWindow(dr, 0, 0, 639, 399);
    SetOrigin(dr, 0, 0);
    SetScale(dr, 2);
    SetColor(dr, 15);
    if (path == 0) {
      ReleaseBuffers(dr);
    } else {
      SaveState(dr);
      CloseGraphics(dr);
      RestoreState(dr);
    }
    EXPECT_EQ(GetScale(dr), 2);
    EXPECT_EQ(dr.state.scaleTableSeg, 0);
    // Whatever the vectors hold, they are not read as table entries.
    for (u16 i = 0; i < 0x400; ++i) s->memory().store8(0, i, static_cast<u8>(0x40 + i));
    FillRect(dr, 1, 1, 4, 2);
    EXPECT_EQ(test::ColorPicture(dr, 0, 0, 6, 4),
              "000000\n"
              "0FFFF0\n"
              "0FFFF0\n"
              "000000\n");
    EXPECT_EQ(ScaleEntry(dr, 2184), 2184);
  }
}

// Offsets past the end of a small table block read no memory beyond it either.
TEST_F(ScaleTest, offsets_past_the_table_block_map_as_divisor_1) {
  openGraphics(2);  // 161 paragraphs: 1,288 entries
  SetScale(d, 2);
  EXPECT_EQ(ScaleEntry(d, 1287), entry(1287));
  EXPECT_EQ(ScaleEntry(d, 1288), 1288);
  EXPECT_EQ(ScaleEntry(d, 40000), 40000);
}

}  // namespace
}  // namespace pc98drv::internal
