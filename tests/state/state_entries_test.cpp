/*
 * Drives the state calls on a fixture driver and checks the results through getters or directly in
 * d.state. The save tests change settings between SaveState and RestoreState, so a restore that
 * did nothing would fail.
 */
#include "state/state_entries.h"

#include <gtest/gtest.h>

#include "display/buffers.h"
#include "display/scale.h"
#include "raster/color.h"
#include "raster/write_mode.h"
#include "shapes/line.h"
#include "support/screen.h"

namespace pc98drv::internal {
namespace {

struct StateTest : test::DriverTest {
  StateTest() : DriverTest(test::kLoaded) {}
};

TEST_F(StateTest, load_time_values_as_the_caller_sees_them) {
  const FarPtr x = session->callerAlloc(2), y = session->callerAlloc(2);
  GetScreenLimits(d, x, y);
  EXPECT_EQ(session->memory().load16(x.segment, x.offset), 639);
  EXPECT_EQ(session->memory().load16(y.segment, y.offset), 399);
  EXPECT_EQ(GetWorkBuffer(d), (FarPtr{0, 0}));
  EXPECT_EQ(GetColor(d), 15);
  EXPECT_EQ(GetScale(d), 1);
}

TEST_F(StateTest, move_rel_wraps_at_16_bits) {
  // Both coordinates start at the edge they cross: 32767 + 1 becomes -32768, and -32768 - 1
  // becomes 32767.
  MoveTo(d, 32767, -32768);
  MoveRel(d, 1, -1);
  EXPECT_EQ(d.state.curX, -32768);
  EXPECT_EQ(d.state.curY, 32767);
}

TEST_F(StateTest, clip_window_is_stored_unchanged_and_survives_save_restore) {
  // Both minimums exceed their maximums, so sorting or clamping the corners would show.
  SetClipWindow(d, 100, 50, 10, 20);
  SaveState(d);
  SetClipWindow(d, 0, 0, 639, 399);
  RestoreState(d);
  EXPECT_EQ(d.state.clipXMin, 100);
  EXPECT_EQ(d.state.clipYMin, 50);
  EXPECT_EQ(d.state.clipXMax, 10);
  EXPECT_EQ(d.state.clipYMax, 20);
}

TEST_F(StateTest, restore_before_any_save_gives_the_load_time_record) {
  MoveTo(d, 5, 6);
  SetClipWindow(d, 1, 2, 3, 4);
  SetOrigin(d, 7, 8);
  SetColor(d, 3);
  // With no SaveState before it, this takes the initial record: position, window and origin become
  // zero, but colour becomes 15 and the divisor 1.
  RestoreState(d);
  EXPECT_EQ(GetColor(d), 15);
  EXPECT_EQ(d.color.hwColor, 0x0F);
  EXPECT_EQ(GetScale(d), 1);
  EXPECT_EQ(d.state.savedState, SavedSettings{});
  EXPECT_EQ(
      (std::array<i16, 8>{d.state.curX, d.state.curY, d.state.clipXMin, d.state.clipYMin,
                          d.state.clipXMax, d.state.clipYMax, d.state.originX, d.state.originY}),
      (std::array<i16, 8>{}));
}

TEST_F(StateTest, restore_maps_the_saved_colour_through_the_highlight_map) {
  SetColor(d, 4);
  SaveState(d);
  // The mode must change after the save, so that the saved 4 meets the highlight map on restore
  // and comes back as 15.
  SetHighlightXorMode(d);
  RestoreState(d);
  EXPECT_EQ(GetColor(d), 15);
  EXPECT_EQ(d.color.hwColor, 0x0F);
}

TEST_F(StateTest, save_set_scale_1_restore_keeps_the_divisor_and_its_table) {
  openGraphics(4);
  SetScale(d, 2);
  SaveState(d);
  SetScale(d, 1);
  fullScreen();
  Line(d, 0, 0, 10, 10);
  RestoreState(d);
  EXPECT_EQ(GetScale(d), 2);
  EXPECT_EQ(d.state.scaleBuilt, 2);
  // Entry 5 at divisor 2 is 5 / 2 rounded down, which shows that the table matches the restored
  // divisor.
  EXPECT_EQ(ScaleEntry(d, 5), 2);
}

TEST_F(StateTest, no_operation_changes_nothing) {
  MoveTo(d, 3, 4);
  // The copy holds the whole record, so a change to any compared field fails.
  const GraphicsState before = d.state;
  NoOperation(d, 0xFFFF, 0x8000, 1);
  EXPECT_EQ(before, d.state);
}

}  // namespace
}  // namespace pc98drv::internal
