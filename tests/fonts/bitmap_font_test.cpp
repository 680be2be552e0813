/*
 * Checks the 8x8 bitmap font by the rows its glyphs use: where capitals, digits and small letters
 * stand, which ones descend, and which columns stay free as the gap between characters.
 */
#include "fonts/bitmap_font.h"

#include <gtest/gtest.h>

#include <string_view>

namespace pc98drv::internal {
namespace {

u8 Row(u8 code, int j) {
  // Eight bytes a glyph, starting at code 20h, so lower codes must not be passed. 'A' (41h) begins
  // at byte 33 * 8 = 264.
  return BitmapFont8x8[(code - 0x20) * 8 + j];
}

TEST(BitmapFont, capitals_and_digits_stand_on_row_one_and_leave_the_bottom_row_free) {
  for (u8 c : std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")) {
    EXPECT_EQ(Row(c, 0), 0) << c;  // byte 0 is the bottom row
    EXPECT_NE(Row(c, 1), 0) << c;
    EXPECT_NE(Row(c, 7), 0) << c;  // the top row
  }
}

TEST(BitmapFont, descenders_reach_the_bottom_row) {
  for (u8 c : std::string_view("gjpqy")) EXPECT_NE(Row(c, 0), 0) << c;
  for (u8 c : std::string_view("acemnorsuvwxz")) {
    EXPECT_EQ(Row(c, 0), 0) << c;
    EXPECT_NE(Row(c, 1), 0) << c;
  }
}

TEST(BitmapFont, glyphs_keep_a_free_right_column_except_underscore_and_block) {
  // Stops before 7Fh, the block, which may fill its right column; the loop below includes both
  // exceptions.
  for (int c = 0x21; c < 0x7F; ++c) {
    if (c == '_') continue;
    for (int j = 0; j < 8; ++j) EXPECT_EQ(Row(u8(c), j) & 1, 0) << c;
  }
  for (int c = 0x21; c < 0x80; ++c) {
    int bits = 0;
    for (int j = 0; j < 8; ++j) bits |= Row(u8(c), j);
    EXPECT_NE(bits, 0) << c;  // every printable code has a picture
  }
}

}  // namespace
}  // namespace pc98drv::internal
