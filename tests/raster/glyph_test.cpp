/*
 * Draws glyphs with DrawGlyph8x8 and with a reference writer, then compares the results over
 * alignments, colours and passes. A second test places a glyph across and beyond the screen edges
 * and limits the rows that may change.
 */
#include "raster/glyph.h"

#include <gtest/gtest.h>

#include "raster/color.h"
#include "raster/write_mode.h"
#include "support/reference_writer.h"
#include "support/screen.h"

namespace pc98drv::internal::test {
namespace {

struct GlyphTest : DriverTest {
  GlyphTest() : DriverTest(kUnopened) {}
};

TEST_F(GlyphTest, glyph_writer_matches_reference_at_every_alignment_colour_and_mode) {
  for (const ComparisonPass& pass : kComparisonPasses) {
    for (u8 colour : {0, 1, 5, 7, 8, 15}) {
      for (u8 c : {u8{0x41}, u8{0xC7}, u8{0x7F}, u8{0xDF}}) {
        StartPass(d, pass);
        SetColor(d, colour);
        ReferenceWriter expected(d);
        // Sixteen columns cover each bit offset twice, once from an even and once from an odd
        // byte. A glyph reaches from row y - 9 down to y, so steps of 12 rows keep the sixteen
        // from overlapping.
        for (int x = 16; x < 32; ++x) {
          const int y = 20 + 12 * (x - 16);
          DrawGlyph8x8(d, c, static_cast<i16>(x), static_cast<i16>(y));
          expected.glyph(c, x, y);
        }
        ASSERT_EQ(expected.differenceFrom(d), "")
            << "colour " << int(colour) << " code " << int(c) << " " << pass;
      }
    }
  }
}

// Outside the writer's contract: it may draw nonsense, but only into the rows on the screen.
TEST_F(GlyphTest, glyphs_off_the_screen_write_only_their_rows_on_the_screen) {
  struct Case {
    i16 x, y;
    // Both ends count, and 0 to -1 is the empty range: no row may change. For y = 405 the glyph
    // spans rows 396 to 405, leaving 396 to 399.
    int firstRow, lastRow;  // rows that may change
  };
  const Case cases[] = {
      {100, -1, 0, -1},     {100, 3, 0, 3},   {100, 405, 396, 399}, {100, 32767, 0, -1},
      {100, -32768, 0, -1}, {-8, 50, 0, -1},  {-1, 50, 0, -1},      {636, 50, 41, 50},
      {639, 399, 390, 399}, {640, 50, 0, -1}, {32767, 50, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    FillPlanesWithPattern(d);
    const Planes before = SnapshotPlanes(d);
    DrawGlyph8x8(d, 0xFF, c.x, c.y);  // the block with an overline
    ExpectChangesOnlyInRows(before, SnapshotPlanes(d), c.firstRow, c.lastRow);
  }
}

}  // namespace
}  // namespace pc98drv::internal::test
