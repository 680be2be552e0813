/*
 * Checks SaveRect and RestoreRect as a pair that share the work buffer and a record in the driver
 * state. SaveRect widens the rectangle to whole bytes, copies three planes into the buffer and
 * records offset, bytes per row, rows and a valid flag. RestoreRect copies the image back by that
 * record and clears the flag, so one save serves one restore. The tests also cover refused
 * rectangles, a released buffer and records filled with extreme values.
 */
#include "interact/save_rect.h"

#include <gtest/gtest.h>

#include <random>

#include "display/buffers.h"
#include "raster/pixels.h"
#include "shapes/rect.h"
#include "support/screen.h"

namespace pc98drv::internal::test {
namespace {

struct SaveRectTest : ::testing::Test {
  Screen sc;
  Driver& d = sc.d;
  SaveRectTest() {
    FillPlanesWithPattern(d);
    markBuffer();
  }
  // Also run before each layout case, since bytes left by the previous save could hide a write
  // past the end of the next one.
  void markBuffer() {
    for (u16 i = 0; i < kWorkBufferBytes; ++i) d.memory.store8(sc.workBuffer(), i, 0xEE);
  }
  u8 plane(int k, int off) const { return d.video.plane(k)[static_cast<u16>(off)]; }
};

TEST_F(SaveRectTest, offsets_sizes_and_the_saved_image_layout) {
  struct Case {
    i16 x1, y1, x2, y2;
    u16 offset, bytes, rows;
    std::vector<int> planeOffsets;  // the bytes saved from each plane, in order
  };
  // The offset is y1 * 80 + x1 / 8, so the last pixel gives 399 * 80 + 79 = 31999. The second case
  // takes byte 1 of rows 0 and 1, offsets 1 and 81.
  const Case cases[] = {
      {3, 10, 10, 10, 800, 2, 1, {800, 801}},  // x1 goes down to 0: two bytes
      {8, 0, 15, 1, 1, 1, 2, {1, 81}},
      {639, 399, 639, 399, 31999, 1, 1, {31999}},
  };
  for (const Case& c : cases) {
    markBuffer();
    SaveRect(d, c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(d.state.saveRectValid, 0xFF);
    EXPECT_EQ(d.state.savedRectOffset, c.offset);
    EXPECT_EQ(d.state.savedRectBytes, c.bytes);
    EXPECT_EQ(d.state.savedRectRows, c.rows);
    std::vector<u8> want;
    // The image holds all rows of plane 2, then those of plane 1, then those of plane 0.
    for (int k : {2, 1, 0}) {
      for (int off : c.planeOffsets) want.push_back(plane(k, off));
    }
    const std::size_t n = want.size();
    want.push_back(0xEE);  // the byte after the saved image is not touched
    std::vector<u8> got;
    for (u16 i = 0; i <= n; ++i) got.push_back(sc.wb(i));
    EXPECT_EQ(got, want) << "x1 " << c.x1 << " y1 " << c.y1;
  }
}

TEST_F(SaveRectTest, entries_through_the_entry_table_with_the_calling_convention) {
  const Planes before = SnapshotPlanes(d);
  ASSERT_TRUE(sc.call("SaveRect", {WordArg(3), WordArg(10), WordArg(10), WordArg(10)}).ok());
  EXPECT_EQ(d.state.savedRectOffset, 800);
  EXPECT_EQ(d.state.savedRectBytes, 2);
  // Wipes the screen so that the bytes found after the restore can only have come from the buffer.
  EraseRect(d, 0, 0, 639, 399);
  ASSERT_TRUE(sc.call("RestoreRect").ok());
  for (int k : {0, 1, 2}) {
    EXPECT_EQ(plane(k, 800), before[k][800]);
    EXPECT_EQ(plane(k, 801), before[k][801]);
  }
  // Plane 3 is not part of the saved image, so it stays as the erase left it.
  EXPECT_EQ(plane(3, 800), 0);
}

TEST_F(SaveRectTest, largest_full_width_save_uses_16320_bytes) {
  // 68 rows of 80 bytes are 5440 bytes a plane, so plane 1 starts at 5440 and plane 0 ends at
  // 16319.
  SaveRect(d, 0, 0, 639, 67);
  EXPECT_EQ(d.state.savedRectBytes, 80);
  EXPECT_EQ(d.state.savedRectRows, 68);
  EXPECT_EQ(sc.wb(0), plane(2, 0));
  EXPECT_EQ(sc.wb(5439), plane(2, 5439));
  EXPECT_EQ(sc.wb(5440), plane(1, 0));
  EXPECT_EQ(sc.wb(16319), plane(0, 5439));
  EXPECT_EQ(sc.wb(16320), 0xEE);
}

TEST_F(SaveRectTest, restore_brings_back_three_planes_and_leaves_the_fourth) {
  const Planes before = SnapshotPlanes(d);
  SaveRect(d, 20, 30, 100, 40);
  SetColor(d, 15);
  FillRect(d, 0, 0, 639, 399);
  const Planes drawn = SnapshotPlanes(d);
  RestoreRect(d);
  EXPECT_EQ(d.state.saveRectValid, 0);
  // Starts from the filled screen, so plane 3 and everything outside the rectangle must keep the
  // fill.
  Planes want = drawn;
  for (int k : {0, 1, 2}) {
    for (int y = 30; y <= 40; ++y) {
      // Pixels 20 to 100 lie in bytes 2 to 12. Whole bytes come back, so pixels 16 to 19 and 101
      // to 103 return as well.
      for (int b = 2; b <= 12; ++b) want[k][y * 80 + b] = before[k][y * 80 + b];
    }
  }
  EXPECT_EQ(SnapshotPlanes(d), want);
  // A second restore puts nothing back.
  FillRect(d, 0, 0, 639, 399);
  // The fill has made the screen equal to `drawn` again, so any byte this call put back would
  // show.
  RestoreRect(d);
  EXPECT_EQ(SnapshotPlanes(d), drawn);
}

TEST_F(SaveRectTest, restore_without_a_save_changes_nothing) {
  Screen fresh;
  FillPlanesWithPattern(fresh.d);
  const Planes before = SnapshotPlanes(fresh.d);
  RestoreRect(fresh.d);
  EXPECT_EQ(SnapshotPlanes(fresh.d), before);
  // At load, with no work buffer at all.
  Screen closed({.open = false});
  RestoreRect(closed.d);
  EXPECT_EQ(closed.d.state.saveRectValid, 0);
}

TEST_F(SaveRectTest, rectangles_beyond_the_guarantees_are_refused) {
  // A good save first: it leaves plane 2's bytes 1 and 81 at the start of the buffer, which lets
  // the loop see whether a refused call wrote there.
  SaveRect(d, 8, 0, 15, 1);
  // Reversed corners, each side of the screen overstepped, and 69 full rows, which would need
  // 16560 bytes.
  const i16 bad[][4] = {
      {10, 0, 9, 0},  {0, 5, 10, 4},   {-1, 0, 10, 0},  {0, -1, 10, 0},
      {0, 0, 640, 0}, {0, 0, 10, 400}, {0, 0, 639, 68}, {-32768, -32768, 32767, 32767}};
  for (const auto& r : bad) {
    SaveRect(d, r[0], r[1], r[2], r[3]);
    EXPECT_EQ(d.state.saveRectValid, 0) << r[0] << "," << r[1] << "," << r[2] << "," << r[3];
    EXPECT_EQ(sc.wb(1), plane(2, 81)) << "the earlier save is still in the buffer";
  }
  const Planes before = SnapshotPlanes(d);
  // The old image is still in the buffer, but the refused calls cleared the flag, and that alone
  // must stop the restore.
  RestoreRect(d);
  EXPECT_EQ(SnapshotPlanes(d), before);
}

TEST_F(SaveRectTest, save_then_release_then_restore_does_not_use_a_freed_buffer) {
  SaveRect(d, 0, 0, 639, 10);
  ReleaseBuffers(d);
  EXPECT_EQ(d.state.saveRectValid, 0xFF);  // releasing leaves the flag
  // Created after the release, so that memory changed by the release itself does not count as
  // stray.
  MemoryGuard guard(d.memory, 0);
  RestoreRect(d);
  EXPECT_EQ(guard.firstStray(), -1);
  EXPECT_EQ(d.state.saveRectValid, 0);
}

TEST_F(SaveRectTest, extreme_values_stay_inside_the_displayed_rows_and_the_buffer) {
  for (bool open : {true, false}) {
    Screen s2({.open = open});
    Driver& z = s2.d;
    std::mt19937 random(49);
    auto pick = [&] { return kExtremes[random() % kExtremes.size()]; };
    MemoryGuard guard(z.memory, open ? s2.workBuffer() : 0);
    for (int i = 0; i < 1500; ++i) {
      SaveRect(z, pick(), pick(), pick(), pick());
      // Every fourth pass replaces the record and forces the flag on, so RestoreRect meets values
      // that SaveRect would have refused.
      if (i % 4 == 0) {
        // A record written by other means than SaveRect is checked again before the copy.
        z.state.saveRectValid = 0xFF;
        // The casts keep the bits, so -1 becomes 65535 and -640 becomes 64896, far beyond the
        // displayed rows.
        z.state.savedRectOffset = static_cast<u16>(pick());
        z.state.savedRectBytes = static_cast<u16>(pick());
        z.state.savedRectRows = static_cast<u16>(pick());
      }
      RestoreRect(z);
      ASSERT_EQ(guard.firstStray(), -1) << "call " << i;
    }
  }
}

}  // namespace
}  // namespace pc98drv::internal::test
