/*
 * Checks the stroke glyphs that the two offset tables, StrokeFont and SymbolStrokeFont, locate in
 * the shared StrokeGlyphData. Decode turns the words at a byte offset into pen steps up to the end
 * word, and Bounds adds those steps up from (0, 0) to get the glyph's extent and the final pen
 * position. The tests build on these two to check the layout of the data, the size and advance of
 * glyphs, and which glyphs are shared. Some glyphs are also compared word for word.
 */
#include "fonts/stroke_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace pc98drv::internal {
namespace {

struct Step {
  int dx, dy;
  bool pen;
};

// The glyph at a byte offset, up to its end word; fails the test when the data ends first.
std::vector<Step> Decode(u16 byteOffset) {
  // Offsets count bytes while the data is an array of words, hence the halving; an odd offset
  // would be rounded down, and the tiling test rules those out.
  std::vector<Step> steps;
  for (std::size_t i = byteOffset / 2u; i < StrokeGlyphData.size(); ++i) {
    const u16 w = StrokeGlyphData[i];
    if (w == kStrokeEnd) return steps;
    steps.push_back({StrokeDx(w), StrokeDy(w), StrokePenDown(w)});
  }
  // A non-fatal failure, since gtest's ASSERT macros need a function returning void. The caller
  // goes on with the steps read so far.
  ADD_FAILURE() << "glyph at " << byteOffset << " runs past the glyph data";
  return steps;
}

// Y grows downwards from the baseline at 0: the top of a capital is at -7 and the foot of a
// descender at 2. Moves with the pen up widen the box too.
struct Box {
  int xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // every pen position, start included
  int endX = 0, endY = 0;
};

Box Bounds(u16 byteOffset) {
  Box b;
  int x = 0, y = 0;
  for (const Step& s : Decode(byteOffset)) {
    x += s.dx;
    y += s.dy;
    b.xMin = std::min(b.xMin, x), b.xMax = std::max(b.xMax, x);
    b.yMin = std::min(b.yMin, y), b.yMax = std::max(b.yMax, y);
  }
  b.endX = x, b.endY = y;
  return b;
}

std::vector<u16> AllOffsets() {
  std::vector<u16> all(StrokeFont.begin(), StrokeFont.end());
  all.insert(all.end(), SymbolStrokeFont.begin(), SymbolStrokeFont.end());
  return all;
}

TEST(StrokeFont, glyphs_tile_the_data_each_ended_by_its_end_word) {
  std::set<u16> starts;
  for (u16 offset : AllOffsets()) {
    EXPECT_EQ(offset % 2, 0) << offset;
    starts.insert(offset);
  }
  // From the first glyph on, each glyph's end word is followed by the next glyph or the data's end,
  // so no word is unreachable and no glyph overlaps another.
  u16 expected = 0;
  // The set gives the offsets in rising order and each shared glyph once, which the running sum
  // needs. The blank has one step and its end word, so it takes 2 * (1 + 1) = 4 bytes.
  for (u16 start : starts) {
    EXPECT_EQ(start, expected);
    expected = static_cast<u16>(start + 2 * (Decode(start).size() + 1));
  }
  EXPECT_EQ(expected, 2 * StrokeGlyphData.size());
}

TEST(StrokeFont, no_glyph_stores_a_pen_up_step_of_nothing_nor_an_empty_run) {
  for (u16 offset : AllOffsets()) {
    const std::vector<Step> steps = Decode(offset);
    EXPECT_FALSE(steps.empty()) << offset;
    // A pen-up step of (0, 0) would be the word 0000h, which is the end word, and would cut the
    // glyph short.
    for (const Step& s : steps) EXPECT_TRUE(s.pen || s.dx != 0 || s.dy != 0) << offset;
  }
}

TEST(StrokeFont, steps_fit_their_fields_and_the_size_contract) {
  // The words decode and re-encode to themselves (bit 15 the pen, 14..8 dy, 7..0 dx), and no step
  // is longer than 26 units, the bound behind 26 |size| <= 32767.
  for (std::size_t i = 0; i < StrokeGlyphData.size(); ++i) {
    const u16 w = StrokeGlyphData[i];
    if (w == kStrokeEnd) continue;
    // Masking brings negative steps back to their field widths. For FA00h, dy is -6, which masks
    // to 7Ah; with the pen bit that gives FA00h again.
    const u16 again = static_cast<u16>((StrokePenDown(w) ? kStrokePen : 0) |
                                       (StrokeDy(w) & 0x7F) << 8 | (StrokeDx(w) & 0xFF));
    EXPECT_EQ(again, w);
    // With 26 as the longest step, a size of 1260 gives 32760 and still fits 16 signed bits; 1261
    // would give 32786.
    EXPECT_LE(std::abs(StrokeDx(w)), 26) << i;
    EXPECT_LE(std::abs(StrokeDy(w)), 26) << i;
  }
}

TEST(StrokeFont, printable_glyphs_keep_the_cell_and_advance_eight_units) {
  for (int c = 0x20; c < 0x80; ++c) {
    SCOPED_TRACE(c);
    const Box b = Bounds(StrokeFont[c]);
    EXPECT_GE(b.xMin, 0);
    EXPECT_LE(b.xMax, 8);
    EXPECT_GE(b.yMin, -7);
    EXPECT_LE(b.yMax, 2);
    EXPECT_EQ(b.endX, 8);
    EXPECT_EQ(b.endY, 0);
  }
  for (int c = 'A'; c <= 'Z'; ++c) EXPECT_EQ(Bounds(StrokeFont[c]).yMin, -7) << char(c);
  for (int c : {'g', 'j', 'p', 'q', 'y'}) EXPECT_EQ(Bounds(StrokeFont[c]).yMax, 2) << char(c);
  for (int c = 'a'; c <= 'z'; ++c) {
    // Letters with an ascender or a dot rise above the x-height and are left out.
    if (std::string_view("bdfhijklt").find(char(c)) == std::string_view::npos) {
      EXPECT_EQ(Bounds(StrokeFont[c]).yMin, -5) << char(c);  // the x-height
    }
  }
}

TEST(StrokeFont, symbol_font_holds_larger_versions_of_the_graphic_symbols) {
  for (int c = 0; c < 0x16; ++c) {
    SCOPED_TRACE(c);
    const Box small = Bounds(StrokeFont[c]);
    const Box large = Bounds(SymbolStrokeFont[c]);
    // For symbol 0 the small figure is 8 wide and 3 high, the large one 12 by 6.
    EXPECT_GT(large.xMax - large.xMin, small.xMax - small.xMin);
    EXPECT_GT(large.yMax - large.yMin, small.yMax - small.yMin);
    const std::vector<Step> steps = Decode(StrokeFont[c]);
    EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [](const Step& s) { return s.pen; }));
  }
}

TEST(StrokeFont, blank_glyph_is_shared_and_145_glyphs_are_distinct) {
  const u16 blank = StrokeFont[0x20];
  for (int c = 0x16; c <= 0x20; ++c) EXPECT_EQ(StrokeFont[c], blank) << c;
  for (int c = 0x1B; c <= 0x1F; ++c) EXPECT_EQ(SymbolStrokeFont[c], blank) << c;
  const std::set<u16> fromFont(StrokeFont.begin(), StrokeFont.end());
  const std::set<u16> fromSymbols(SymbolStrokeFont.begin(), SymbolStrokeFont.end());
  EXPECT_EQ(fromFont.size(), 118u);
  EXPECT_EQ(fromSymbols.size(), 28u);
  const std::vector<u16> all = AllOffsets();
  // 118 and 28 make 146, but the blank is in both tables, which leaves 145.
  EXPECT_EQ(std::set<u16>(all.begin(), all.end()).size(), 145u);
  // Distinct offsets hold distinct glyphs: no figure is stored twice.
  std::set<std::vector<u16>> bodies;
  for (u16 offset : std::set<u16>(all.begin(), all.end())) {
    std::vector<u16> words;
    for (std::size_t i = offset / 2u; StrokeGlyphData[i] != kStrokeEnd; ++i)
      words.push_back(StrokeGlyphData[i]);
    EXPECT_TRUE(bodies.insert(words).second) << offset;
  }
}

TEST(StrokeFont, example_glyphs_word_for_word) {
  auto words = [](u16 offset) {
    std::vector<u16> w;
    // Keeps the end word in the result, unlike Decode, and has no other stop, so the offset must
    // lead to one.
    for (std::size_t i = offset / 2u;; ++i) {
      w.push_back(StrokeGlyphData[i]);
      if (StrokeGlyphData[i] == kStrokeEnd) return w;
    }
  };
  using W = std::vector<u16>;
  EXPECT_EQ(words(StrokeFont[0x20]), (W{0x0008, 0x0000}));
  // 'A' traced: up to (0, -6), then (1, -7), (3, -7), (4, -6) and down to (4, 0). The pen lifts to
  // (4, -3), draws the bar to (0, -3), and lifts again to end at (8, 0), the start of the next
  // character.
  EXPECT_EQ(words(StrokeFont[0x41]),
            (W{0xFA00, 0xFF01, 0x8002, 0x8101, 0x8600, 0x7D00, 0x80FC, 0x0308, 0x0000}));
  EXPECT_EQ(words(StrokeFont[0x4C]), (W{0x7900, 0x8700, 0x8004, 0x0004, 0x0000}));
  EXPECT_EQ(words(StrokeFont[0x5F]), (W{0x8008, 0x0000}));
  EXPECT_EQ(words(StrokeFont[0x31]), (W{0x0001, 0x8002, 0x00FF, 0xF900, 0x81FF, 0x0607, 0x0000}));
  EXPECT_EQ(words(StrokeFont[0x00]), (W{0x8008, 0xFDF8, 0x8300, 0x0000}));
  EXPECT_EQ(words(SymbolStrokeFont[0x00]), (W{0x800C, 0xFAF4, 0x8600, 0x0000}));
}

}  // namespace
}  // namespace pc98drv::internal
