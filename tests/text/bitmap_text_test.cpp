#include "text/bitmap_text.h"

#include "core/image_head.h"
#include "fonts/bitmap_font.h"
#include "frame/entry_table.h"
#include "raster/glyph.h"
#include "raster/write_mode.h"
#include "text/sign_on.h"
#include "text_fixture.h"

namespace pc98drv::test {
namespace {

using BitmapTextTest = TextTest;

// Reference glyph writer, pixel by pixel from the font bytes, for comparison with the fast one.
void ReferenceGlyph(Driver& d, u8 c, int x, int y, bool xorMode) {
  const int k = c & 0x7F;
  if (k < 0x20) return;
  auto plot = [&](int px, int py) {
    const u16 off = static_cast<u16>(py * 80 + px / 8);
    const u8 bit = static_cast<u8>(0x80 >> (px & 7));
    for (int p = 0; p < 4; ++p) {
      if ((d.color.hwColor >> p & 1) == 0) continue;
      u8& b = d.video.plane(p)[off];
      b = xorMode ? b ^ bit : b | bit;
    }
  };
  for (int j = 0; j < 8; ++j) {
    for (int i = 0; i < 8; ++i) {
      if (BitmapFont8x8[(k - 0x20) * 8 + j] & (0x80 >> i)) plot(x + i, y - j);
    }
  }
  if (c & 0x80) {
    for (int i = 0; i < 8; ++i) plot(x + i, y - 9);
  }
}

TEST_F(BitmapTextTest, glyph_writer_matches_reference_at_every_alignment_colour_and_mode) {
  auto reference = Session::CreateBuiltIn();
  ASSERT_TRUE(reference->init(0xA55A).ok());
  Driver& r = reference->driver();
  for (bool xorMode : {false, true}) {
    for (u8 colour : {0, 1, 5, 7, 8, 15}) {
      for (u8 c : {u8{0x41}, u8{0xC7}, u8{0x7F}, u8{0xDF}}) {
        FillPlanesWithPattern(d);
        FillPlanesWithPattern(r);
        for (Driver* p : {&d, &r}) {
          SetColor(*p, colour);
          xorMode ? SetXorMode(*p) : SetNormalMode(*p);
        }
        for (int x = 16; x < 32; ++x) {
          const int y = 20 + 12 * (x - 16);
          DrawGlyph8x8(d, c, static_cast<i16>(x), static_cast<i16>(y));
          ReferenceGlyph(r, c, x, y, xorMode);
        }
        ASSERT_EQ(ChangedBytes(SnapshotPlanes(d), SnapshotPlanes(r)), std::vector<u32>{})
            << "colour " << int(colour) << " code " << int(c) << " xor " << xorMode;
      }
    }
  }
}

TEST_F(BitmapTextTest, draw_text_draws_glyphs_with_overline_two_rows_above_their_top) {
  SetColor(d, 1);  // plane A800h alone
  const Planes before = SnapshotPlanes(d);
  DrawText(d, LString("A\xC1g"), 3, 12);  // capitals in rows 5..11, the overline in row 3
  EXPECT_EQ(Picture(0, 2, 28, 11),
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
  for (u32 changed : ChangedBytes(before, SnapshotPlanes(d))) EXPECT_LT(changed, kPlaneWindow);
}

// A glyph expected at a screen cell.
struct Cell {
  u8 c;
  i16 x, y;
};

struct StringCase {
  const char* name;
  i16 clipXMin, clipYMin, clipXMax, clipYMax, originX, originY;
  std::string text;
  i16 x, y;
  std::vector<Cell> drawn;  // exactly these glyphs, nothing else
};

TEST_F(BitmapTextTest, draw_text_clips_whole_string_by_rows_and_each_character_by_columns) {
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
    FillPlanesWithPattern(d);
    FillPlanesWithPattern(expected->driver());
    for (const Cell& cell : c.drawn) DrawGlyph8x8(expected->driver(), cell.c, cell.x, cell.y);
    SetClipWindow(d, c.clipXMin, c.clipYMin, c.clipXMax, c.clipYMax);
    SetOrigin(d, c.originX, c.originY);
    DrawText(d, LString(c.text), c.x, c.y);
    EXPECT_EQ(ChangedBytes(SnapshotPlanes(d), SnapshotPlanes(expected->driver())),
              std::vector<u32>{});
    EXPECT_EQ(d.state.curX, c.x);
    EXPECT_EQ(d.state.curY, c.y);
  }
}

TEST_F(BitmapTextTest, draw_text_twice_under_xor_restores_the_screen) {
  FillPlanesWithPattern(d);
  const Planes before = SnapshotPlanes(d);
  SetXorMode(d);
  SetColor(d, 13);
  DrawText(d, LString("Xor \xD8 text"), 5, 30);
  EXPECT_NE(ChangedBytes(before, SnapshotPlanes(d)), std::vector<u32>{});
  DrawText(d, LString("Xor \xD8 text"), 5, 30);
  EXPECT_EQ(ChangedBytes(before, SnapshotPlanes(d)), std::vector<u32>{});
}

TEST_F(BitmapTextTest, draw_text_rel_moves_the_position_and_draws_there) {
  MoveTo(d, 100, 50);
  DrawTextRel(d, LString("A"), 8, -10);
  EXPECT_EQ(d.state.curX, 108);
  EXPECT_EQ(d.state.curY, 40);
  auto expected = Session::CreateBuiltIn();
  ASSERT_TRUE(expected->init(0xA55A).ok());
  DrawGlyph8x8(expected->driver(), 'A', 108, 40);
  EXPECT_EQ(ChangedBytes(SnapshotPlanes(d), SnapshotPlanes(expected->driver())),
            std::vector<u32>{});
}

TEST_F(BitmapTextTest, draw_ctext_draws_length_limit_plus_one_characters) {
  struct Case {
    i16 limit;
    std::string drawn;
  };
  for (const Case& c : {Case{3, "HELL"}, Case{4, "HELLO"}, Case{5, "HELLO"}, Case{300, "HELLO"}}) {
    SCOPED_TRACE(c.limit);
    auto expected = Session::CreateBuiltIn();
    ASSERT_TRUE(expected->init(0xA55A).ok());
    FillPlanesWithPattern(d);
    FillPlanesWithPattern(expected->driver());
    for (std::size_t i = 0; i < c.drawn.size(); ++i) {
      DrawGlyph8x8(expected->driver(), u8(c.drawn[i]), i16(10 + 8 * i), 40);
    }
    DrawCText(d, c.limit, CString("HELLO"), 10, 40);
    EXPECT_EQ(ChangedBytes(SnapshotPlanes(d), SnapshotPlanes(expected->driver())),
              std::vector<u32>{});
    EXPECT_EQ(d.text.textCopyBuffer[0], c.drawn.size());
  }
}

TEST_F(BitmapTextTest, copy_cstring_writes_only_the_length_and_the_copied_characters) {
  CopyCString(d, 20, CString("ABCDEF"));
  CopyCString(d, 20, CString("XY"));
  const TextCopyBuffer& b = d.text.textCopyBuffer;
  EXPECT_EQ(std::string(b.begin(), b.begin() + 8), std::string("\x02XYCDEF\0", 8));
}

TEST_F(BitmapTextTest, draw_ctext_at_another_divisor_only_sets_the_position) {
  CopyCString(d, 20, CString("KEEP"));
  FillPlanesWithPattern(d);
  const Planes before = SnapshotPlanes(d);
  d.state.scale = 2;
  DrawCText(d, 20, CString("NEW"), 30, 40);
  EXPECT_EQ(d.state.curX, 30);
  EXPECT_EQ(d.state.curY, 40);
  DrawCTextRel(d, 20, CString("NEW"), -5, 6);
  EXPECT_EQ(d.state.curX, 25);
  EXPECT_EQ(d.state.curY, 46);
  DrawText(d, LString("NEW"), 30, 40);
  EXPECT_EQ(ChangedBytes(before, SnapshotPlanes(d)), std::vector<u32>{});
  EXPECT_EQ(std::string(d.text.textCopyBuffer.begin(), d.text.textCopyBuffer.begin() + 5),
            "\x04KEEP");
}

TEST_F(BitmapTextTest, show_sign_on_draws_name_and_version_at_the_top_left_whatever_the_window) {
  SetClipWindow(d, 100, 100, 200, 200);
  SetOrigin(d, 300, 300);
  SetColor(d, 2);
  MoveTo(d, 7, 9);
  ShowSignOn(d);
  auto expected = Session::CreateBuiltIn();
  ASSERT_TRUE(expected->init(0xA55A).ok());
  SetColor(expected->driver(), 2);
  const std::string line = std::string(kDriverName) + std::string(kVersionText);
  ASSERT_EQ(line.size(), 56u);
  for (std::size_t i = 0; i < line.size(); ++i) {
    DrawGlyph8x8(expected->driver(), u8(line[i]), i16(8 * i), 28);
  }
  EXPECT_EQ(ChangedBytes(SnapshotPlanes(d), SnapshotPlanes(expected->driver())),
            std::vector<u32>{});
  EXPECT_EQ(d.state.curX, 7);
  EXPECT_EQ(d.state.curY, 9);
  // The version's last character ends the text: "1" in the cell at x 440.
  EXPECT_EQ(Picture(440, 21, 24, 8, 2).substr(0, 24), "...#....................");
}

TEST_F(BitmapTextTest, text_entries_through_the_entry_table) {
  const FarPtr l = LString("Hi"), c = CString("Hi");
  const PushedArg ls{u32(l.segment) << 16 | l.offset, true},
      cs{u32(c.segment) << 16 | c.offset, true};
  const auto w = [](i16 v) { return PushedArg{u16(v), false}; };
  struct Call {
    int index;
    std::vector<PushedArg> args;
  };
  const Call calls[] = {
      {37, {ls, w(16), w(20)}},
      {38, {ls, w(0), w(20)}},
      {33, {w(5), cs, w(16), w(40)}},
      {34, {w(5), cs, w(0), w(20)}},
      {39, {ls, w(16), w(100), w(2)}},
      {40, {ls, w(0), w(30), w(-2)}},
      {35, {w(5), cs, w(16), w(200), w(3)}},
      {36, {w(5), cs, w(0), w(30), w(1)}},
      {5, {}},
  };
  for (const Call& call : calls) {
    SCOPED_TRACE(call.index);
    ASSERT_TRUE(session->call(call.index, call.args).ok());
  }
  EXPECT_EQ(Picture(16, 13, 16, 8), Picture(16, 33, 16, 8));  // DrawText and DrawCText alike
  EXPECT_NE(Picture(16, 13, 16, 8).find('#'), std::string::npos);
  EXPECT_EQ(d.state.curX, 16);
  EXPECT_EQ(d.state.curY, 230);
}

}  // namespace
}  // namespace pc98drv::test
