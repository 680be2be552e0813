// Input outside the text entries' contracts: it may draw nonsense, but never writes outside
// TextCopyBuffer's character bytes, the screen rows of the planes, nor hangs or crashes.

#include "raster/glyph.h"
#include "support/screen.h"
#include "text/bitmap_text.h"
#include "text/stroke_text.h"

namespace pc98drv::internal::test {
namespace {

struct TextBadInputTest : DriverTest {
  TextBadInputTest() : DriverTest(kUnopened) {}
};

TEST_F(TextBadInputTest, copy_cstring_limits_stay_inside_the_buffer) {
  const FarPtr text = session->callerBytes(std::vector<u8>(300, 'x'));  // no NUL in reach
  struct Case {
    i16 limit;
    int copied;
  };
  for (const Case& c : {Case{-1, 0}, Case{-2, 0}, Case{-32768, 0}, Case{0, 1}, Case{253, 254},
                        Case{254, 255}, Case{255, 255}, Case{32767, 255}}) {
    SCOPED_TRACE(c.limit);
    d.text.textCopyBuffer.fill(0xEE);
    CopyCString(d, c.limit, text);
    const TextCopyBuffer& b = d.text.textCopyBuffer;
    EXPECT_EQ(b[0], c.copied);
    for (int i = 1; i < 256; ++i) EXPECT_EQ(b[i], i <= c.copied ? 'x' : 0xEE) << i;
  }
}

TEST_F(TextBadInputTest, strings_past_the_segment_end_wrap_inside_their_segment) {
  Memory& m = session->memory();
  const u16 seg = session->callerSegment();
  m.store8(seg, 0xFFFE, 2);    // length
  m.store8(seg, 0xFFFF, 'A');  // the second character is the segment's byte 0
  const u8 wrapped = m.load8(seg, 0x0000);
  auto expected = Session::CreateBuiltIn();
  ASSERT_TRUE(expected->init(0xA55A).ok());
  DrawGlyph8x8(expected->driver(), 'A', 40, 60);
  DrawGlyph8x8(expected->driver(), wrapped, 48, 60);
  DrawText(d, FarPtr{seg, 0xFFFE}, 40, 60);
  EXPECT_EQ(ChangedBytes(SnapshotPlanes(d), SnapshotPlanes(expected->driver())),
            std::vector<PlaneByte>{});

  // A C string at the segment's end: the copy wraps too, 255 bytes at most.
  for (u16 i = 0; i < 300; ++i) m.store8(seg, static_cast<u16>(0xFFF0 + i), 'z');
  DrawCText(d, 1000, FarPtr{seg, 0xFFF0}, 0, 100);
  EXPECT_EQ(d.text.textCopyBuffer[0], 255);
  EXPECT_EQ(d.text.textCopyBuffer[255], 'z');
  // The escape's second byte read across the end as well.
  m.store8(seg, 0xFFFF, 0);
  m.store8(seg, 0x0000, 0xFF);
  DrawTextSized(d, FarPtr{seg, 0xFFFF}, 0, 0, 3);
  EXPECT_EQ(d.state.symbolPending, 0xFF);
}

TEST_F(TextBadInputTest, overline_above_row_zero_is_left_out) {
  for (i16 y : {7, 8}) {
    SCOPED_TRACE(y);
    FillPlanesWithPattern(d);
    const Planes before = SnapshotPlanes(d);
    DrawText(d, lString("\xC1\xFF\xDF"), 0, y);  // top rows 0 and 1; overlines at -2 and -1
    ExpectChangesOnlyInRows(before, SnapshotPlanes(d), 0, y);
    EXPECT_FALSE(ChangedBytes(before, SnapshotPlanes(d)).empty());
  }
  // From bottom row 9 on the overline lands in row 0.
  FillPlanesWithPattern(d);
  const Planes before = SnapshotPlanes(d);
  SetColor(d, 1);
  DrawText(d, lString("\xA0"), 0, 9);
  EXPECT_EQ(ChangedBytes(before, SnapshotPlanes(d)), (std::vector<PlaneByte>{{0, 0}}));
}

TEST_F(TextBadInputTest, origin_off_the_screen_writes_no_row_beyond_it) {
  SetOrigin(d, 600, 380);  // the caller promises a window that maps on the screen; here it does not
  FillPlanesWithPattern(d);
  const Planes before = SnapshotPlanes(d);
  DrawText(d, lString("Beyond the edge"), 0, 20);  // bottom row 400, cells from column 600 on
  ExpectChangesOnlyInRows(before, SnapshotPlanes(d), 393, 399);
  EXPECT_FALSE(ChangedBytes(before, SnapshotPlanes(d)).empty());
  for (const PlaneByte& changed : ChangedBytes(before, SnapshotPlanes(d)))
    EXPECT_GE(changed.offset % 80, 75u) << changed;
}

TEST_F(TextBadInputTest, huge_sizes_draw_clipped_nonsense_and_return_to_the_start) {
  const GraphicsState start = d.state;
  for (i16 size : {1261, 5000, 32767, -1261, -32767, -32768}) {
    SCOPED_TRACE(size);
    d.state.symbolPending = 0xFF;
    DrawTextSized(d, lString("W\xC1\x13~"), 320, 200, size);
    DrawCTextSizedRel(d, 10,
                      cString("\xDF"
                              "g"),
                      0, 0, size);
    EXPECT_EQ(d.state.curX, 320);
    EXPECT_EQ(d.state.curY, 200);
    EXPECT_EQ(d.state.symbolPending, 0);
    EXPECT_EQ(d.state.clipXMax, start.clipXMax);
    EXPECT_EQ(d.state.originY, start.originY);
  }
}

}  // namespace
}  // namespace pc98drv::internal::test
