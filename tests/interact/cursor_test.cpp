#include "interact/cursor.h"

#include <gtest/gtest.h>

#include <random>

#include "raster/pixels.h"
#include "shapes/rect.h"
#include "support/screen.h"

namespace pc98drv::internal::test {
namespace {

// The arrow of the cursor shape over a background of colour code 5, columns x - 1 .. x + 8: X
// sets all four planes (F), o clears them (0), the rest keeps the background.
std::string ArrowPicture() {
  const char* rows[15] = {"Xo......", "XXo.....", "XXXo....", "XXXXo...", "XXXXXo..",
                          "XXXXXXo.", "XXXXXXXo", "XXXXoooo", "XXoXXo..", "XooXXo..",
                          "o..oXXo.", "...oXXo.", "....oXXo", "....oXXo", "....oooo"};
  std::string out;
  for (const char* r : rows) {
    out += '5';
    for (const char* c = r; *c; ++c) out += *c == 'X' ? 'F' : *c == 'o' ? '0' : '5';
    out += "5\n";
  }
  return out;
}

struct CursorTest : ::testing::Test {
  Screen sc;
  Driver& d = sc.d;
  void background5() {
    SetColor(d, 3);  // code 05h
    FillRect(d, 0, 0, 639, 399);
  }
};

TEST_F(CursorTest, arrow_picture_aligned_and_unaligned_over_a_background) {
  background5();
  for (i16 x : {16, 17}) {
    SetCursor(d, 1, x, 30);
    EXPECT_EQ(ColorPicture(d, x - 1, 30, 10, 15), ArrowPicture()) << "x " << x;
    EXPECT_EQ(d.state.cursorVisible, 1);
  }
}

TEST_F(CursorTest, arrow_touches_one_byte_per_row_aligned_and_two_unaligned) {
  FillPlanesWithPattern(d);
  for (i16 x : {16, 17}) {
    const Planes before = SnapshotPlanes(d);
    SetCursor(d, 1, x, 100);
    std::vector<int> offsets;
    for (int r = 0; r < 15; ++r) {
      offsets.push_back((100 + r) * 80 + 2);
      if (x == 17) offsets.push_back((100 + r) * 80 + 3);
    }
    // Every covered byte changes in the pattern except where mask and image leave it as it was,
    // so compare the set of touched bytes with what the arrow may touch.
    for (const PlaneByte& at : ChangedBytes(before, SnapshotPlanes(d))) {
      const int off = static_cast<int>(at.offset);
      EXPECT_NE(std::find(offsets.begin(), offsets.end(), off), offsets.end()) << at;
    }
    EXPECT_EQ(d.interact.cursorSaveArea.bytesPerRow, x == 16 ? 1 : 2);
    SetCursor(d, 0, 0, 0);
    EXPECT_EQ(SnapshotPlanes(d), before) << "x " << x;
  }
}

TEST_F(CursorTest, unaligned_arrow_keeps_the_pixels_beside_it) {
  background5();
  SetCursor(d, 1, 17, 0);
  // Pixel 16 of each row and pixels 25..31 of the second byte keep code 5.
  for (int r = 0; r < 15; ++r) {
    EXPECT_EQ(PixelCode(d, 16, r), 5) << r;
    for (int x = 25; x < 32; ++x) EXPECT_EQ(PixelCode(d, x, r), 5) << x << "," << r;
  }
}

TEST_F(CursorTest, right_edge_accepts_632_and_refuses_633) {
  const Planes before = SnapshotPlanes(d);
  SetCursor(d, 1, 632, 0);
  EXPECT_EQ(d.state.cursorVisible, 1);
  EXPECT_EQ(ColorPicture(d, 632, 0, 8, 1), "F0000000\n");
  SetCursor(d, 1, 633, 0);  // hides the first, then draws nothing
  EXPECT_EQ(d.state.cursorVisible, 0);
  EXPECT_EQ(SnapshotPlanes(d), before);
}

TEST_F(CursorTest, rows_near_the_bottom) {
  const std::pair<i16, int> cases[] = {{384, 15}, {390, 9}, {398, 1}, {399, 0}, {400, 0}};
  for (auto [y, rows] : cases) {
    FillPlanesWithPattern(d);
    const Planes before = SnapshotPlanes(d);
    SetCursor(d, 1, 0, y);
    EXPECT_EQ(d.state.cursorVisible, rows > 0 ? 1 : 0) << y;
    int lastRow = -1;
    for (const PlaneByte& at : ChangedBytes(before, SnapshotPlanes(d)))
      lastRow = std::max(lastRow, static_cast<int>(at.offset / 80));
    EXPECT_EQ(lastRow, rows > 0 ? y + rows - 1 : -1) << y;
    if (rows > 0) {
      EXPECT_EQ(d.interact.cursorSaveArea.rows, rows);
    }
    SetCursor(d, 0, 0, 0);
    EXPECT_EQ(SnapshotPlanes(d), before) << y;
  }
}

TEST_F(CursorTest, moving_restores_the_old_place_and_hiding_restores_all_four_planes) {
  FillPlanesWithPattern(d);
  const Planes before = SnapshotPlanes(d);
  SetCursor(d, 1, 100, 100);
  SetCursor(d, 1, 105, 103);  // overlaps the first place
  SetCursor(d, 1, 300, 20);
  const Planes atLast = SnapshotPlanes(d);
  SetCursor(d, 0, 300, 20);
  EXPECT_EQ(SnapshotPlanes(d), before);
  EXPECT_NE(atLast, before);
  EXPECT_EQ(d.state.cursorVisible, 0);
}

TEST_F(CursorTest, arrow_maps_through_clip_window_origin_and_scale) {
  Screen zoomed({.maxScale = 2});
  Driver& z = zoomed.d;
  SetScale(z, 2);
  SetClipWindow(z, 10, 10, 600, 300);
  SetOrigin(z, 100, 50);
  SetCursor(z, 1, 30, 20);  // offsets 20, 10 map to 10, 5
  EXPECT_EQ(ColorPicture(z, 109, 55, 3, 1), "0F0\n");
  EXPECT_EQ(z.interact.cursorSaveArea.offset, 55 * 80 + 110 / 8);
  // Left of or above the window: not drawn, and the cursor stays hidden.
  for (auto [x, y] : {std::pair<i16, i16>{9, 20}, {30, 9}}) {
    SetCursor(z, 0, 0, 0);
    const Planes before = SnapshotPlanes(z);
    SetCursor(z, 1, x, y);
    EXPECT_EQ(z.state.cursorVisible, 0);
    EXPECT_EQ(SnapshotPlanes(z), before);
  }
  // Right of the window is allowed: only the screen edge limits the arrow.
  SetCursor(z, 1, 1000, 20);
  EXPECT_EQ(z.state.cursorVisible, 1);
}

TEST_F(CursorTest, crosshair_inverts_21_and_21_pixels_with_the_centre_unchanged) {
  FillPlanesWithPattern(d);
  const Planes before = SnapshotPlanes(d);
  SetCursorStyle(d, 1, 10);
  SetCursor(d, 1, 100, 200);
  EXPECT_EQ(d.state.cursorVisible, 1);
  EXPECT_EQ(d.state.cursorX, 100);
  EXPECT_EQ(d.state.cursorY, 200);
  // Compare per pixel: exactly the bar pixels differ, in all four planes, the centre does not.
  Planes expected = before;
  auto flip = [&](int x, int y) {
    for (int k = 0; k < 4; ++k) expected[k][y * 80 + x / 8] ^= static_cast<u8>(0x80 >> (x % 8));
  };
  for (int i = -10; i <= 10; ++i) flip(100, 200 + i);
  for (int i = -10; i <= 10; ++i) flip(100 + i, 200);
  EXPECT_EQ(SnapshotPlanes(d), expected);
  EXPECT_EQ(PixelCode(d, 100, 200), [&] {
    int c = 0;
    for (int k = 0; k < 4; ++k) c |= (before[k][200 * 80 + 12] >> 3 & 1) << k;
    return c;
  }());
  SetCursor(d, 1, 50, 60);  // moves: the old place comes back, the new one is inverted
  SetCursor(d, 0, 0, 0);
  EXPECT_EQ(SnapshotPlanes(d), before);
  EXPECT_EQ(d.state.cursorVisible, 0);
}

TEST_F(CursorTest, crosshair_of_size_0_draws_nothing_yet_is_visible) {
  const Planes before = SnapshotPlanes(d);
  SetCursorStyle(d, 0x0101, 0);  // the low byte is the style
  EXPECT_EQ(d.state.cursorStyle, 1);
  SetCursor(d, 0x0100, 100, 100);  // low byte 0: hide, nothing shown
  EXPECT_EQ(d.state.cursorVisible, 0);
  SetCursor(d, 1, 100, 100);
  EXPECT_EQ(d.state.cursorVisible, 1);
  EXPECT_EQ(SnapshotPlanes(d), before);
}

TEST_F(CursorTest, crosshair_near_the_end_of_caller_coordinates_keeps_its_visible_part) {
  SetClipWindow(d, 32700, 32700, 32767, 32767);
  SetOrigin(d, 0, 0);
  SetCursorStyle(d, 1, 10);
  SetCursor(d, 1, 32760, 32760);
  // The bars end at 32767 instead of wrapping round to -32766.
  // Logical (32760, 32760) is screen (60, 60); both bars run from 50 to 67.
  const std::string bar = "##########.#######..";
  EXPECT_EQ(PlanePicture(d, 0, 50, 60, 20, 1), bar + "\n");
  std::string column;
  for (char c : bar) column += std::string(1, c) + "\n";
  EXPECT_EQ(PlanePicture(d, 0, 60, 50, 1, 20), column);
}

TEST_F(CursorTest, entries_through_the_entry_table_with_the_calling_convention) {
  FillPlanesWithPattern(d);
  const Planes before = SnapshotPlanes(d);
  ASSERT_TRUE(sc.call("SetCursor", {WordArg(1), WordArg(16), WordArg(30)}).ok());  // show, x, y
  EXPECT_EQ(d.interact.cursorSaveArea.offset, 30 * 80 + 2);
  ASSERT_TRUE(sc.call("SetCursorStyle", {WordArg(1), WordArg(7)}).ok());  // style, size
  EXPECT_EQ(SnapshotPlanes(d), before);
  EXPECT_EQ(d.state.cursorStyle, 1);
  EXPECT_EQ(d.state.cursorSize, 7);
}

TEST_F(CursorTest, style_change_removes_a_visible_arrow_and_leaves_the_cursor_hidden) {
  FillPlanesWithPattern(d);
  const Planes before = SnapshotPlanes(d);
  SetCursor(d, 1, 40, 40);
  SetCursorStyle(d, 1, 5);
  EXPECT_EQ(SnapshotPlanes(d), before);
  EXPECT_EQ(d.state.cursorVisible, 0);
  EXPECT_EQ(d.state.cursorSize, 5);
}

// The arrow keeps to the displayed rows whatever the state; the crosshair goes through
// InvertRect, which keeps to the planes' 32 KB windows.
TEST_F(CursorTest, extreme_values_stay_inside_the_planes) {
  for (bool open : {true, false}) {
    for (u8 style : {0, 1}) {
      Screen s2({.open = open, .maxScale = static_cast<u16>(open ? 2 : 1)});
      Driver& z = s2.d;
      std::mt19937 random(13);
      auto pick = [&] { return kExtremes[random() % kExtremes.size()]; };
      SetCursorStyle(z, style, 10);
      MemoryGuard guard(z.memory, 0, style == 0 ? kPlaneDisplayed : kPlaneWindow);
      for (int i = 0; i < 1000; ++i) {
        SetClipWindow(z, pick(), pick(), pick(), pick());
        SetOrigin(z, pick(), pick());
        z.state.scale = open && i % 3 == 0 ? 2 : 1;
        if (style != 0 && i % 7 == 0) SetCursorStyle(z, static_cast<u16>(pick() | 1), pick());
        SetCursor(z, static_cast<u16>(random()), pick(), pick());
        ASSERT_EQ(guard.firstStray(), -1) << "call " << i << " style " << int{style};
      }
    }
  }
}

}  // namespace
}  // namespace pc98drv::internal::test
