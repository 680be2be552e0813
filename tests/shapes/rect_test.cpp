/*
 * Pins down how filled, inverted and erased rectangles change the screen planes, from the bit
 * masks at the ends of a span to clamping at the clip window. Corners are inclusive and logical: a
 * rectangle is cut to the window, then each corner is divided by the scale and placed relative to
 * the origin. The window, origin, scale, colour and write mode live in the driver, so a test sets
 * them before it draws. GoogleTest builds a new fixture for each test, but within one test pixels
 * accumulate, so cases clear the screen or compare snapshots.
 */
#include "shapes/rect.h"

#include <gtest/gtest.h>

#include <vector>

#include "display/scale.h"
#include "raster/color.h"
#include "raster/pixels.h"
#include "raster/write_mode.h"
#include "support/pictures.h"
#include "support/screen.h"

namespace pc98drv::internal {
namespace {

// Graphics open with a table for divisor 2, the whole screen as the window.
struct RectTest : test::DriverTest {
  RectTest() : DriverTest({.maxScale = 2}) {}
};

TEST_F(RectTest, span_masks_at_byte_edges) {
  struct Case {
    i16 x1, x2;
    std::vector<u8> bytes;  // bytes 0.. of row 0
  };
  // Pixel 0 is the top bit of byte 0, so 3..5 gives 0x1C. In 3..20 the last byte holds pixels
  // 16..20, its top five bits, hence 0xF8. The trailing 0 in each list catches a span that spills
  // into the next byte.
  const Case cases[] = {{3, 5, {0x1C, 0}},
                        {3, 8, {0x1F, 0x80, 0}},
                        {0, 15, {0xFF, 0xFF, 0}},
                        {6, 17, {0x03, 0xFF, 0xC0, 0}},
                        {3, 20, {0x1F, 0xFF, 0xF8, 0}}};
  for (const Case& c : cases) {
    // The cases share row 0, and bits left by an earlier span would add to the next one.
    EraseRectPixels(d, 0, 0, 639, 0);
    FillRect(d, c.x1, 0, c.x2, 0);
    std::vector<u8> row(d.video.plane(2).base(), d.video.plane(2).base() + c.bytes.size());
    EXPECT_EQ(row, c.bytes) << c.x1 << ".." << c.x2;
  }
}

TEST_F(RectTest, erase_and_invert_ignore_colour_and_mode) {
  test::FillPlanesWithPattern(d);
  const test::Planes before = planes();
  SetXorMode(d);
  // With colour 0 a fill leaves the picture as it was, so an inversion that obeyed the colour
  // would fail the check that the planes changed.
  SetColor(d, 0);
  InvertRect(d, 5, 3, 70, 9);
  EXPECT_NE(planes(), before);
  InvertRect(d, 5, 3, 70, 9);
  EXPECT_EQ(planes(), before);
  // Columns 4 and 71 share bytes 0 and 8 with the rectangle's side columns 5 and 70, so a wrong
  // edge mask in the erase would show here.
  const std::string outside =
      test::ColorPicture(d, 4, 2, 1, 9) + test::ColorPicture(d, 71, 2, 1, 9);
  EraseRect(d, 5, 3, 70, 9);
  for (int y = 3; y <= 9; ++y) {
    for (int x = 5; x <= 70; ++x) ASSERT_EQ(test::PixelCode(d, x, y), 0) << x << "," << y;
  }
  EXPECT_EQ(test::ColorPicture(d, 4, 2, 1, 9) + test::ColorPicture(d, 71, 2, 1, 9), outside);
  const test::Planes erased = planes();
  EraseRect(d, 50, 0, 40, 0);  // reversed: nothing
  EXPECT_EQ(planes(), erased);
}

TEST_F(RectTest, single_pixel_rectangle_and_colour_0) {
  SetColor(d, 15);
  FillRect(d, 9, 9, 9, 9);
  EXPECT_EQ(test::ColorPicture(d, 8, 8, 3, 3), "000\n0F0\n000\n");
  SetColor(d, 0);
  FillRect(d, 0, 0, 639, 399);
  EXPECT_EQ(test::ColorPicture(d, 8, 8, 3, 3), "000\n0F0\n000\n");
}

// The clamping rule of the rectangle entries at divisors 1 and 2.
TEST_F(RectTest, rectangles_clamp_to_the_window_then_map) {
  SetClipWindow(d, 0, 0, 100, 100);
  SetOrigin(d, 20, 30);
  // Clamping cuts -10..5 to 0..5, which the origin moves to columns 20..25 and rows 30..35.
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
  // The cut to 0..5 comes first, then the division: 0 / 2 = 0 and 5 / 2 = 2, so three columns
  // starting at 20.
  FillRect(d, -10, -10, 5, 5);
  EXPECT_EQ(test::PlanePicture(d, 0, 18, 29, 6, 5),
            "......\n"
            "..###.\n"
            "..###.\n"
            "..###.\n"
            "......\n");
  // Corners map separately: logical offsets 1..2 give screen offsets 0..1.
  EraseRect(d, 0, 0, 639, 399);
  FillRect(d, 1, 1, 2, 2);
  EXPECT_EQ(test::PlanePicture(d, 0, 19, 29, 4, 4), "....\n.##.\n.##.\n....\n");
}

TEST_F(RectTest, rectangles_outside_or_reversed_draw_nothing_and_larger_fill_the_window) {
  SetClipWindow(d, 10, 10, 20, 20);
  SetOrigin(d, 0, 0);
  FillRect(d, 50, 10, 40, 20);
  FillRect(d, 15, 18, 18, 15);
  FillRect(d, 21, 10, 30, 20);
  // Moving both ends into the window is not enough: rows -5..9 would become 10..10 and paint the
  // top row.
  FillRect(d, 10, -5, 20, 9);
  std::string blank;
  for (int y = 0; y < 16; ++y) blank += "................\n";
  EXPECT_EQ(test::PlanePicture(d, 0, 0, 0, 16, 16), blank);
  FillRect(d, -1000, -1000, 1000, 1000);
  std::string window;
  // The window's 10..20 is 11 units, shown at screen offsets 0..10, so column and row 11 stay
  // blank.
  for (int y = 0; y < 12; ++y) window += y < 11 ? "###########.\n" : "............\n";
  EXPECT_EQ(test::PlanePicture(d, 0, 0, 0, 12, 12), window);
}

// A rectangle one column or one row wide on each edge of the window, or reaching from that edge
// outward, is drawn on the edge by each of the three entries, and nothing beyond it changes.
TEST_F(RectTest, one_column_or_row_on_each_window_edge_is_drawn_by_every_entry) {
  using Pixels = std::vector<std::pair<int, int>>;
  SetClipWindow(d, 10, 20, 30, 40);
  SetOrigin(d, 100, 200);  // the window on screen columns 100..120, rows 200..220
  auto column = [](int x, int y1, int y2) {
    Pixels p;
    for (int y = y1; y <= y2; ++y) p.emplace_back(x, y);
    return p;
  };
  auto row = [](int y, int x1, int x2) {
    Pixels p;
    for (int x = x1; x <= x2; ++x) p.emplace_back(x, y);
    return p;
  };
  struct Case {
    const char* name;
    i16 x1, y1, x2, y2;
    Pixels drawn;
  };
  // Screen column is 100 + (x - 10) and row is 200 + (y - 20): x 30 gives 120, y 25..27 gives
  // 205..207.
  const Case cases[] = {
      {"right column", 30, 25, 30, 27, column(120, 205, 207)},
      {"right column reaching out", 30, 25, 90, 27, column(120, 205, 207)},
      {"left column", 10, 25, 10, 27, column(100, 205, 207)},
      {"left column reaching out", -50, 25, 10, 27, column(100, 205, 207)},
      {"top row", 12, 20, 14, 20, row(200, 102, 104)},
      {"top row reaching out", 12, -9, 14, 20, row(200, 102, 104)},
      {"bottom row", 12, 40, 14, 40, row(220, 102, 104)},
      {"bottom row reaching out", 12, 40, 14, 400, row(220, 102, 104)},
      {"bottom right corner", 30, 40, 30, 40, {{120, 220}}},
      {"top left corner", 10, 20, 10, 20, {{100, 200}}},
  };
  struct Entry {
    const char* name;
    void (*call)(Driver&, i16, i16, i16, i16);
    bool onFilledScreen;  // an erase shows on set pixels
  };
  const Entry entries[] = {{"FillRect", FillRect, false},
                           {"InvertRect", InvertRect, false},
                           {"EraseRect", EraseRect, true}};
  SetColor(d, 15);
  for (const Entry& e : entries) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << e.name << ", " << c.name);
      if (e.onFilledScreen) {
        FillRectPixels(d, 0, 0, 639, 399);
      } else {
        EraseRectPixels(d, 0, 0, 639, 399);
      }
      // Taken after the screen is prepared, so the difference holds only what the entry itself
      // changed.
      const test::Planes before = test::SnapshotPlanes(d);
      e.call(d, c.x1, c.y1, c.x2, c.y2);
      EXPECT_EQ(test::ChangedPixels(before, test::SnapshotPlanes(d)), c.drawn);
    }
  }
}

}  // namespace
}  // namespace pc98drv::internal
