/*
 * Checks the 8x8 bitmap text entries by the bytes they leave in the planes. Drawing goes to the
 * fixture's driver d, and the result is compared with a literal picture, with an earlier plane
 * snapshot, or with a second built-in session on which single glyphs are placed straight at their
 * screen cells. Where two sessions are compared, both must start from the same plane contents, so
 * a pattern is filled into both or into neither. The C string entries pass through
 * d.text.textCopyBuffer, which some tests read back, and several tests also check the current
 * position in d.state.
 */
#include "text/bitmap_text.h"

#include <algorithm>
#include <functional>

#include "raster/glyph.h"
#include "raster/image_rows.h"
#include "raster/write_mode.h"
#include "support/screen.h"

namespace pc98drv::internal::test {
namespace {

struct BitmapTextTest : DriverTest {
  BitmapTextTest() : DriverTest(kUnopened) {}
};

// The y argument names the bottom row of the 8-row cell, which here only the descender of g
// reaches. With y = 12 the cell covers rows 5..12, and the overline sits outside it at 12 - 9 = 3.
// It spans the full cell width: the second character starts at 3 + 8 = 11, so columns 11..18.
TEST_F(BitmapTextTest, draw_text_draws_glyphs_with_overline_two_rows_above_their_top) {
  SetColor(d, 1);  // plane A800h alone
  const Planes before = SnapshotPlanes(d);
  DrawText(d, lString("A\xC1g"), 3, 12);  // capitals in rows 5..11, the overline in row 3
  EXPECT_EQ(picture(0, 2, 28, 11),
            "............................\n"
            "...........########.........\n"
            "............................\n"
            ".....###.....###............\n"
            "....#...#...#...#...........\n"
            "...#.....#.#.....#..#####...\n"
            "...#.....#.#.....#.#.....#..\n"
            "...#######.#######.#.....#..\n"
            "...#.....#.#.....#..######..\n"
            "...#.....#.#.....#.......#..\n"
            "....................#####...\n");
  for (const PlaneByte& changed : ChangedBytes(before, SnapshotPlanes(d)))
    EXPECT_EQ(changed.plane, 0) << changed;
}

// A glyph expected at a screen cell.
struct Cell {
  u8 c;
  // Screen coordinates, with y the bottom row: the cell covers x..x + 7 and y - 7..y.
  i16 x, y;
};

struct StringCase {
  const char* name;
  // The window's top left corner maps to the origin on the screen: screen x = x - clipXMin +
  // originX, and y likewise. With clipXMin 20 and originX 100, a character at x 23 lands at 23 -
  // 20 + 100 = 103.
  i16 clipXMin, clipYMin, clipXMax, clipYMax, originX, originY;
  std::string text;
  i16 x, y;
  std::vector<Cell> drawn;  // exactly these glyphs, nothing else
};

TEST_F(BitmapTextTest, draw_text_clips_whole_string_by_rows_and_each_character_by_columns) {
  // Rows decide for the string as a whole: with clipYMin 10, y = 17 puts the top row at 10 and
  // draws, while y = 16 draws nothing. Columns decide per character: one starting left of clipXMin
  // is skipped but keeps its cell, and one whose last column reaches clipXMax ends the string.
  // From x 77 the cells end at 84, 92 and 100, so with clipXMax 100 the third is not drawn.
  const StringCase cases[] = {
      {"top row one above the window", 0, 10, 639, 399, 0, 0, "AB", 40, 16, {}},
      {"top row on the window's top",
       0,
       10,
       639,
       399,
       0,
       0,
       "AB",
       40,
       17,
       {{'A', 40, 7}, {'B', 48, 7}}},
      {"bottom row below the window", 0, 0, 639, 100, 0, 0, "AB", 40, 101, {}},
      {"cell ending a column left of clipXMax", 0, 0, 100, 399, 0, 0, "A", 92, 50, {{'A', 92, 50}}},
      {"cell reaching clipXMax stops the string",
       0,
       0,
       100,
       399,
       0,
       0,
       "AAB",
       77,
       50,
       {{'A', 77, 50}, {'A', 85, 50}}},
      {"first cell left of clipXMin is skipped",
       20,
       0,
       639,
       399,
       100,
       30,
       "ABC",
       15,
       50,
       {{'B', 103, 80}, {'C', 111, 80}}},
      {"string ending left of the window", 200, 0, 639, 399, 0, 0, "AB", 183, 50, {}},
      {"string starting right of the window", 0, 0, 300, 399, 0, 0, "AB", 301, 50, {}},
      {"low codes and 80h..9Fh keep their cells",
       0,
       0,
       639,
       399,
       0,
       0,
       "\x01"
       "A\x85"
       "B\x9F"
       "C",
       40,
       50,
       {{'A', 48, 50}, {'B', 64, 50}, {'C', 80, 50}}},
      {"empty string", 0, 0, 639, 399, 0, 0, "", 40, 50, {}},
  };
  for (const StringCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto expected = Session::CreateBuiltIn();
    ASSERT_TRUE(expected->init(0xA55A).ok());
    // The same pattern in both sessions makes the planes equal before drawing and wipes out the
    // previous case. Against it, bits wrongly cleared can show up as well as bits wrongly set.
    FillPlanesWithPattern(d);
    FillPlanesWithPattern(expected->driver());
    for (const Cell& cell : c.drawn) DrawGlyph8x8(expected->driver(), cell.c, cell.x, cell.y);
    SetClipWindow(d, c.clipXMin, c.clipYMin, c.clipXMax, c.clipYMax);
    SetOrigin(d, c.originX, c.originY);
    DrawText(d, lString(c.text), c.x, c.y);
    EXPECT_EQ(ChangedBytes(SnapshotPlanes(d), SnapshotPlanes(expected->driver())),
              std::vector<PlaneByte>{});
    // The position is the string's start in window coordinates, not its end and not the mapped
    // screen cell. It is set even when nothing is drawn.
    EXPECT_EQ(d.state.curX, c.x);
    EXPECT_EQ(d.state.curY, c.y);
  }
}

// With the window reaching past the screen's right edge (outside the caller's contract), glyphs
// and image rows placed in the last columns keep to their own rows: the pixels past column 639
// are dropped, none wraps into the first columns of the next row.
TEST_F(BitmapTextTest, glyphs_and_image_rows_in_the_last_columns_never_wrap_into_the_next_row) {
  using Pixels = std::vector<std::pair<int, int>>;
  // A window reaching to column 1000 keeps the string clipping from stopping these glyphs, so the
  // cut at column 639 has to come from the writing of the pixels.
  SetClipWindow(d, 0, 0, 1000, 399);
  SetOrigin(d, 0, 0);
  SetColor(d, 15);
  // Lists pixels row by row, left to right. The order matters, since the list is compared element
  // by element with the result of ChangedPixels. A glyph at x 636 keeps columns 636..639.
  auto block = [](int x1, int y1, int x2, int y2) {  // inclusive, on the screen
    Pixels p;
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= std::min(x2, 639); ++x) p.emplace_back(x, y);
    }
    return p;
  };
  const FarPtr image = bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});  // 3 rows of 16 pixels
  // Sixteen start columns cover each bit offset within a byte twice. At 624 a 16-pixel row still
  // fits, ending at 639; at 639 a single column is left.
  for (int x = 624; x <= 639; ++x) {
    const i16 hx = static_cast<i16>(x);
    SCOPED_TRACE(testing::Message() << "column " << x);
    struct Writer {
      const char* name;
      std::function<void()> draw;
      Pixels drawn;
    };
    // The solid block, code 7Fh, fills rows 1..7 of its cell: screen rows y - 7 .. y - 1.
    const Writer writers[] = {
        {"DrawText", [&] { DrawText(d, lString("\x7F"), hx, 20); }, block(x, 13, x + 7, 19)},
        {"DrawText, two glyphs", [&] { DrawText(d, lString("\x7F\x7F"), hx, 20); },
         block(x, 13, x + 15, 19)},
        {"DrawGlyph8x8", [&] { DrawGlyph8x8(d, 0x7F, hx, 399); }, block(x, 392, x + 7, 398)},
        {"WriteImageRows", [&] { WriteImageRows(d, image, 3, 2, hx, 30); },
         block(x, 30, x + 15, 32)},
    };
    for (const Writer& w : writers) {
      SCOPED_TRACE(w.name);
      // The writers share screen rows, such as 13..19 for the first two. A pixel left set by one
      // would not count as changed for the next.
      ClearPlanes(d);
      const Planes before = SnapshotPlanes(d);
      w.draw();
      EXPECT_EQ(ChangedPixels(before, SnapshotPlanes(d)), w.drawn);
    }
  }
}

TEST_F(BitmapTextTest, draw_text_twice_under_xor_restores_the_screen) {
  FillPlanesWithPattern(d);
  const Planes before = SnapshotPlanes(d);
  SetXorMode(d);
  SetColor(d, 13);
  // D8h is 'X' with bit 7 set, so the overline has to cancel out as well.
  DrawText(d, lString("Xor \xD8 text"), 5, 30);
  // Without this check, text that drew nothing at all would pass the comparison below.
  EXPECT_NE(ChangedBytes(before, SnapshotPlanes(d)), std::vector<PlaneByte>{});
  DrawText(d, lString("Xor \xD8 text"), 5, 30);
  EXPECT_EQ(ChangedBytes(before, SnapshotPlanes(d)), std::vector<PlaneByte>{});
}

TEST_F(BitmapTextTest, draw_text_rel_moves_the_position_and_draws_there) {
  MoveTo(d, 100, 50);
  // The offsets are added to the position first, 100 + 8 = 108 and 50 - 10 = 40, and the glyph
  // goes to the sum.
  DrawTextRel(d, lString("A"), 8, -10);
  EXPECT_EQ(d.state.curX, 108);
  EXPECT_EQ(d.state.curY, 40);
  auto expected = Session::CreateBuiltIn();
  ASSERT_TRUE(expected->init(0xA55A).ok());
  DrawGlyph8x8(expected->driver(), 'A', 108, 40);
  EXPECT_EQ(ChangedBytes(SnapshotPlanes(d), SnapshotPlanes(expected->driver())),
            std::vector<PlaneByte>{});
}

TEST_F(BitmapTextTest, draw_ctext_draws_length_limit_plus_one_characters) {
  struct Case {
    i16 limit;
    std::string drawn;
  };
  // The limit acts as the highest character index, so limit 3 copies indexes 0..3, "HELL". From
  // limit 4 on all five characters fit, and the NUL keeps larger limits from copying more.
  for (const Case& c : {Case{3, "HELL"}, Case{4, "HELLO"}, Case{5, "HELLO"}, Case{300, "HELLO"}}) {
    SCOPED_TRACE(c.limit);
    auto expected = Session::CreateBuiltIn();
    ASSERT_TRUE(expected->init(0xA55A).ok());
    FillPlanesWithPattern(d);
    FillPlanesWithPattern(expected->driver());
    for (std::size_t i = 0; i < c.drawn.size(); ++i) {
      DrawGlyph8x8(expected->driver(), u8(c.drawn[i]), i16(10 + 8 * i), 40);
    }
    DrawCText(d, c.limit, cString("HELLO"), 10, 40);
    EXPECT_EQ(ChangedBytes(SnapshotPlanes(d), SnapshotPlanes(expected->driver())),
              std::vector<PlaneByte>{});
    // Byte 0 of the buffer holds the number of characters copied, not the limit.
    EXPECT_EQ(d.text.textCopyBuffer[0], c.drawn.size());
  }
}

TEST_F(BitmapTextTest, copy_cstring_writes_only_the_length_and_the_copied_characters) {
  CopyCString(d, 20, cString("ABCDEF"));
  // Overwrites just three bytes, 2 'X' 'Y', so "CDEF" of the longer string stays behind.
  CopyCString(d, 20, cString("XY"));
  const TextCopyBuffer& b = d.text.textCopyBuffer;
  // The explicit length 8 keeps the final zero byte in the expected string; built from the literal
  // alone, it would stop before it.
  EXPECT_EQ(std::string(b.begin(), b.begin() + 8), std::string("\x02XYCDEF\0", 8));
}

TEST_F(BitmapTextTest, draw_ctext_at_another_divisor_only_sets_the_position) {
  CopyCString(d, 20, cString("KEEP"));
  FillPlanesWithPattern(d);
  const Planes before = SnapshotPlanes(d);
  // At divisor 2 the C entries skip the copy as well as the drawing, which is why the buffer still
  // holds "KEEP" at the end.
  d.state.scale = 2;
  DrawCText(d, 20, cString("NEW"), 30, 40);
  EXPECT_EQ(d.state.curX, 30);
  EXPECT_EQ(d.state.curY, 40);
  DrawCTextRel(d, 20, cString("NEW"), -5, 6);
  EXPECT_EQ(d.state.curX, 25);
  EXPECT_EQ(d.state.curY, 46);
  DrawText(d, lString("NEW"), 30, 40);
  EXPECT_EQ(ChangedBytes(before, SnapshotPlanes(d)), std::vector<PlaneByte>{});
  EXPECT_EQ(std::string(d.text.textCopyBuffer.begin(), d.text.textCopyBuffer.begin() + 5),
            "\x04KEEP");
}

TEST_F(BitmapTextTest, text_entries_through_the_entry_table) {
  const PushedArg ls = FarArg(lString("Hi")), cs = FarArg(cString("Hi"));
  struct Call {
    const char* entry;
    std::vector<PushedArg> args;
  };
  // Order matters, as each relative call starts from the position the one before it left.
  // DrawTextRel moves from (16, 20) to (16, 40), where DrawCText then draws the same glyphs again.
  // The C entries take the limit ahead of the string.
  const Call calls[] = {
      {"DrawText", {ls, WordArg(16), WordArg(20)}},
      {"DrawTextRel", {ls, WordArg(0), WordArg(20)}},
      {"DrawCText", {WordArg(5), cs, WordArg(16), WordArg(40)}},
      {"DrawCTextRel", {WordArg(5), cs, WordArg(0), WordArg(20)}},
      {"DrawTextSized", {ls, WordArg(16), WordArg(100), WordArg(2)}},
      {"DrawTextSizedRel", {ls, WordArg(0), WordArg(30), WordArg(-2)}},
      {"DrawCTextSized", {WordArg(5), cs, WordArg(16), WordArg(200), WordArg(3)}},
      {"DrawCTextSizedRel", {WordArg(5), cs, WordArg(0), WordArg(30), WordArg(1)}},
      {"ShowSignOn", {}},
  };
  for (const Call& c : calls) {
    SCOPED_TRACE(c.entry);
    ASSERT_TRUE(call(c.entry, c.args).ok());
  }
  EXPECT_EQ(picture(16, 13, 16, 8), picture(16, 33, 16, 8));  // DrawText and DrawCText alike
  // Two blank pictures would be equal too, so at least one pixel must be set.
  EXPECT_NE(picture(16, 13, 16, 8).find('#'), std::string::npos);
  // DrawCTextSized leaves (16, 200), the relative call after it adds 30 rows, and ShowSignOn does
  // not move the position.
  EXPECT_EQ(d.state.curX, 16);
  EXPECT_EQ(d.state.curY, 230);
}

}  // namespace
}  // namespace pc98drv::internal::test
