/*
 * Checks the sized text entries, which draw characters as scaled line strokes or, at size 1 and
 * divisor 1, hand strings over to the bitmap font. Results are read as literal pictures, as the
 * box around all set pixels, or against a snapshot or a second session. State carried between
 * calls matters throughout: an empty string followed by FFh sets d.state.symbolPending, which
 * makes the next symbol large, and the text copy buffer can come to hold such a string for the C
 * entries. The order of calls within a test is therefore part of what it checks.
 */
#include "text/stroke_text.h"

#include "display/mode_switch.h"
#include "display/scale.h"
#include "raster/color.h"
#include "raster/pixels.h"
#include "raster/write_mode.h"
#include "shapes/rect.h"
#include "support/screen.h"
#include "text/bitmap_text.h"

namespace pc98drv::internal::test {
namespace {

struct StrokeTextTest : DriverTest {
  StrokeTextTest() : DriverTest(kUnopened) {}
  // Length byte 0, then FFh: an empty string by its length, told apart by the byte behind it.
  FarPtr Escape() { return session->callerBytes(std::vector<u8>{0x00, 0xFF}); }

  // The smallest rectangle holding every set pixel of plane A800h; all -1 when none is set.
  struct PixelBox {
    int xMin = -1, yMin = -1, xMax = -1, yMax = -1;
    friend bool operator==(const PixelBox&, const PixelBox&) = default;
  };
  PixelBox SetPixels() const {
    PixelBox b;
    for (int y = 0; y < 400; ++y) {
      for (int x = 0; x < 640; ++x) {
        // A row takes 80 bytes and the leftmost pixel of a byte is its top bit. Pixel (10, 1) is
        // bit 20h of byte 1 * 80 + 1 = 81.
        if ((d.video.plane(0)[static_cast<u16>(y * 80 + x / 8)] & (0x80 >> (x & 7))) == 0) continue;
        // The first set pixel seeds all four edges. Otherwise the starting -1 would win each
        // std::min and the box would never leave the corner.
        if (b.xMin < 0) b = {x, y, x, y};
        b.xMin = std::min(b.xMin, x), b.xMax = std::max(b.xMax, x);
        b.yMin = std::min(b.yMin, y), b.yMax = std::max(b.yMax, y);
      }
    }
    return b;
  }
};

// Lets a failed comparison print boxes as (10,197)-(18,200).
std::ostream& operator<<(std::ostream& o, const StrokeTextTest::PixelBox& b) {
  return o << "(" << b.xMin << "," << b.yMin << ")-(" << b.xMax << "," << b.yMax << ")";
}

TEST_F(StrokeTextTest, size_two_draws_strokes_twice_the_font_units) {
  SetColor(d, 1);
  // The stem rises 7 * 2 = 14 rows from y 15 to row 1, and the foot runs 4 * 2 = 8 columns, from x
  // 2 to 10. The last move draws nothing and takes the pen on to the next character, 8 units from
  // the start.
  DrawTextSized(d, lString("L"), 2, 15, 2);  // M(0,-7) D(0,7) D(4,0) M(4,0), doubled
  EXPECT_EQ(picture(0, 0, 12, 17),
            "............\n"
            "..#.........\n"
            "..#.........\n"
            "..#.........\n"
            "..#.........\n"
            "..#.........\n"
            "..#.........\n"
            "..#.........\n"
            "..#.........\n"
            "..#.........\n"
            "..#.........\n"
            "..#.........\n"
            "..#.........\n"
            "..#.........\n"
            "..#.........\n"
            "..#########.\n"
            "............\n");
}

// The bitmap font's clipping applies too: from x 70 the cells end at 77, 85, 93 and 101, so with
// clipXMax 100 both sessions show just "Siz".
TEST_F(StrokeTextTest, size_one_at_divisor_one_hands_the_string_to_the_bitmap_font) {
  auto expected = Session::CreateBuiltIn();
  ASSERT_TRUE(expected->init(0xA55A).ok());
  SetClipWindow(expected->driver(), 0, 0, 100, 399);
  SetClipWindow(d, 0, 0, 100, 399);
  d.state.symbolPending = 0xFF;
  DrawTextSized(d, lString("Sized"), 70, 50, 1);
  // The string is placed in the second session's own memory, where its driver reads it; the
  // fixture's helper would put it in the other one.
  DrawText(expected->driver(), expected->callerBytes(std::vector<u8>{5, 'S', 'i', 'z', 'e', 'd'}),
           70, 50);
  EXPECT_EQ(ChangedBytes(SnapshotPlanes(d), SnapshotPlanes(expected->driver())),
            std::vector<PlaneByte>{});
  EXPECT_EQ(d.state.symbolPending, 0);
  EXPECT_EQ(d.state.curX, 70);
  EXPECT_EQ(d.state.curY, 50);
  // A single character of 20h or below bypasses the bitmap font: code 01h is a stroke symbol.
  SetClipWindow(d, 0, 0, 639, 399);
  // SetPixels scans the whole plane, so the text drawn above would widen the box.
  EraseRect(d, 0, 0, 639, 399);
  DrawTextSized(d, lString("\x01"), 10, 200, 1);
  EXPECT_EQ(SetPixels(), (PixelBox{10, 197, 18, 200}));
}

TEST_F(StrokeTextTest, negative_size_writes_a_column_ten_units_per_character) {
  SetColor(d, 1);
  // Size -1 draws strokes, not bitmap glyphs. The first L stands on row 50 and fills rows 43..50;
  // the second stands ten rows lower, on row 60, and fills 53..60.
  DrawTextSized(d, lString("LL"), 50, 50, -1);
  EXPECT_EQ(picture(48, 42, 8, 20),
            "........\n"
            "..#.....\n"
            "..#.....\n"
            "..#.....\n"
            "..#.....\n"
            "..#.....\n"
            "..#.....\n"
            "..#.....\n"
            "..#####.\n"
            "........\n"
            "........\n"
            "..#.....\n"
            "..#.....\n"
            "..#.....\n"
            "..#.....\n"
            "..#.....\n"
            "..#.....\n"
            "..#.....\n"
            "..#####.\n"
            "........\n");
  // The position is back at the first character, not below the last one.
  EXPECT_EQ(d.state.curX, 50);
  EXPECT_EQ(d.state.curY, 50);
}

TEST_F(StrokeTextTest, overline_is_eight_units_long_eight_units_above_the_reference_point) {
  SetColor(d, 1);
  // At size 2 the overline is 8 * 2 = 16 columns long and lies 16 rows up, at 100 - 16 = 84. The
  // stem reaches 7 * 2 = 14 rows up, to row 86, so one row stays blank between them.
  DrawTextSized(d, lString("\xCC"), 100, 100, 2);  // 'L' with bit 7
  EXPECT_EQ(picture(98, 83, 20, 4),
            "....................\n"
            "..#################.\n"  // row 84: x 100..116
            "....................\n"
            "..#.................\n");  // the L's stem starts at row 86
}

TEST_F(StrokeTextTest, escape_selects_the_large_symbol_for_the_next_character_only) {
  DrawTextSized(d, Escape(), 500, 300, 1);
  EXPECT_EQ(d.state.symbolPending, 0xFF);
  EXPECT_EQ(d.state.curX, 0);  // the escape leaves the position alone
  EXPECT_EQ(SetPixels(), PixelBox{});
  // The count and character form is needed because a string built from the literal "\0" would be
  // empty.
  DrawTextSized(d, lString(std::string(1, '\0')), 20, 100, 1);
  EXPECT_EQ(SetPixels(), (PixelBox{20, 94, 32, 100}));  // 12 x 6
  EXPECT_EQ(d.state.symbolPending, 0);
  EraseRect(d, 0, 0, 639, 399);
  DrawTextSized(d, lString(std::string(1, '\0')), 20, 100, 1);
  EXPECT_EQ(SetPixels(), (PixelBox{20, 97, 28, 100}));  // 8 x 3
}

// Two characters at size 1 go to the bitmap font, which has no large symbols. The pending mark is
// cleared all the same, so the single symbol drawn afterwards comes out small, 8 x 3.
TEST_F(StrokeTextTest, escape_before_a_longer_string_at_size_one_is_dropped) {
  DrawTextSized(d, Escape(), 0, 0, 1);
  DrawTextSized(d, lString(std::string("\0\0", 2)), 20, 100, 1);  // bitmap: codes below 20h, blank
  EXPECT_EQ(SetPixels(), PixelBox{});
  EXPECT_EQ(d.state.symbolPending, 0);
  DrawTextSized(d, lString(std::string(1, '\0')), 20, 100, 1);
  EXPECT_EQ(SetPixels(), (PixelBox{20, 97, 28, 100}));
}

// DrawText and DrawCText leave symbolPending as it is, so an escape can take effect after bitmap
// text drawn in between.
TEST_F(StrokeTextTest, pending_symbol_survives_bitmap_entries_and_only_stroke_entries_clear_it) {
  DrawTextSized(d, Escape(), 0, 0, 1);
  DrawText(d, lString("AB"), 10, 10);
  DrawCText(d, 5, cString("CD"), 10, 30);
  EXPECT_EQ(d.state.symbolPending, 0xFF);
  // DrawTextSizedRel knows no escape: the escape string is empty, moves and clears.
  MoveTo(d, 40, 40);
  DrawTextSizedRel(d, Escape(), 5, 6, 2);
  EXPECT_EQ(d.state.symbolPending, 0);
  EXPECT_EQ(d.state.curX, 45);
  EXPECT_EQ(d.state.curY, 46);
}

TEST_F(StrokeTextTest, c_string_entries_take_the_escape_from_the_copy_buffer) {
  // A copied FFh leaves the escape's second byte behind; an empty C string then reads as the
  // escape.
  CopyCString(d, 10, cString("\xFF"));
  // Copying an empty string writes just the length byte, turning 01h FFh into 00h FFh. Unlike
  // DrawTextSized with an escape, this entry still sets the position, and the relative call below
  // builds on it: 7 + 13 = 20 and 8 + 92 = 100.
  DrawCTextSized(d, 10, cString(""), 7, 8, 2);
  EXPECT_EQ(d.state.symbolPending, 0xFF);
  EXPECT_EQ(d.state.curX, 7);
  EXPECT_EQ(d.state.curY, 8);
  DrawCTextSizedRel(d, 10, cString(std::string(1, '\x04')), 13, 92, 1);  // large triangle right
  EXPECT_EQ(d.state.curX, 20);
  EXPECT_EQ(d.state.curY, 100);
  EXPECT_EQ(SetPixels(), (PixelBox{20, 88, 32, 100}));  // 12 x 12
}

TEST_F(StrokeTextTest, size_zero_and_empty_strings_draw_nothing_but_set_the_position) {
  d.state.symbolPending = 0xFF;
  DrawTextSized(d, lString("ABC"), 10, 20, 0);
  EXPECT_EQ(SetPixels(), PixelBox{});
  EXPECT_EQ(d.state.curX, 10);
  EXPECT_EQ(d.state.curY, 20);
  EXPECT_EQ(d.state.symbolPending, 0);
  // An empty string through the relative entry needs no care about the byte behind it, as that
  // entry knows no escape. The position still moves, to 10 + 3 and 20 + 4.
  DrawTextSizedRel(d, lString(""), 3, 4, 5);
  EXPECT_EQ(SetPixels(), PixelBox{});
  EXPECT_EQ(d.state.curX, 13);
  EXPECT_EQ(d.state.curY, 24);
}

TEST_F(StrokeTextTest, position_returns_to_the_start_after_every_stroke_string) {
  struct Case {
    const char* name;
    std::string text;
    i16 size;
    bool relative;
    bool cString;
  };
  // The cases cover what moves the pen: both directions, overlines, symbols with their own pen
  // moves, and strokes that leave the window. Wherever the pen ends, the position must return to
  // the string's start.
  const Case cases[] = {
      {"letters at size 3", "Abc", 3, false, false},
      {"a column at size -2", "Col", -2, false, false},
      {"overlines", "\xC1\xE2", 2, true, false},
      {"symbols that move the pen", "\x13\x04\x13", 1, false, false},  // pulse, triangle, pulse
      {"symbols in a column", "\x13\x13", -3, true, false},
      {"clipped far outside", "WWWWWWWWWWWWWWWWWWWWWWWWW", 40, false, false},
      {"C string", "Cs", 2, false, true},
      {"C string relative", "Cs\x85", -1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MoveTo(d, 100, 100);
    // Relative cases start from the MoveTo above: 100 + 7 = 107 and 100 - 5 = 95.
    const i16 x = c.relative ? 107 : 300, y = c.relative ? 95 : 200;
    if (c.cString) {
      c.relative ? DrawCTextSizedRel(d, 50, cString(c.text), 7, -5, c.size)
                 : DrawCTextSized(d, 50, cString(c.text), x, y, c.size);
    } else {
      c.relative ? DrawTextSizedRel(d, lString(c.text), 7, -5, c.size)
                 : DrawTextSized(d, lString(c.text), x, y, c.size);
    }
    EXPECT_EQ(d.state.curX, x);
    EXPECT_EQ(d.state.curY, y);
    EXPECT_EQ(d.state.symbolPending, 0);
  }
}

TEST_F(StrokeTextTest, strokes_are_cut_at_the_window_edge) {
  SetClipWindow(d, 0, 0, 100, 100);
  SetColor(d, 1);
  // Unlike bitmap glyphs, a character that crosses the edge is cut, not dropped, and column
  // clipXMax itself is still drawn. The second H starts at 70 + 8 * 3 = 94 and loses columns
  // 101..106; the third starts at 118, outside the window.
  DrawTextSized(d, lString("HHHH"), 70, 90, 3);  // the second H's bar runs from x 94 to 106
  EXPECT_EQ(SetPixels(), (PixelBox{70, 69, 100, 90}));
  EXPECT_EQ(picture(96, 78, 6, 1), "#####.\n");
}

// With divisor 2, size 1 no longer goes to the bitmap font. Logical points are halved and the
// remainder dropped: (10, 13) becomes (5, 6), (10, 20) becomes (5, 10) and (14, 20) becomes (7,
// 10).
TEST_F(StrokeTextTest, size_one_at_another_divisor_draws_strokes_mapped_like_lines) {
  const FarPtr word = session->callerAlloc(2), status = session->callerAlloc(2);
  OpenGraphics(d, word, 4, status);
  ASSERT_EQ(session->memory().load8(status), 0);
  SetClipWindow(d, 0, 0, 639, 399);
  SetScale(d, 2);
  SetColor(d, 1);
  DrawTextSized(d, lString("L"), 10, 20, 1);  // logical (10,13)-(10,20)-(14,20): screen halves
  EXPECT_EQ(picture(3, 5, 6, 7),
            "......\n"
            "..#...\n"
            "..#...\n"
            "..#...\n"
            "..#...\n"
            "..###.\n"
            "......\n");
}

// Pixels that several strokes share may toggle more than once within one pass. The second pass
// repeats exactly the same toggles, so the planes still return to the pattern.
TEST_F(StrokeTextTest, stroke_string_twice_under_xor_restores_the_screen) {
  FillPlanesWithPattern(d);
  const Planes before = SnapshotPlanes(d);
  SetXorMode(d);
  SetColor(d, 6);
  DrawTextSized(d, lString("Xor \xC1\x13g"), 30, 60, 3);
  EXPECT_NE(ChangedBytes(before, SnapshotPlanes(d)), std::vector<PlaneByte>{});
  DrawTextSized(d, lString("Xor \xC1\x13g"), 30, 60, 3);
  EXPECT_EQ(ChangedBytes(before, SnapshotPlanes(d)), std::vector<PlaneByte>{});
}

}  // namespace
}  // namespace pc98drv::internal::test
