#include "display/mode_switch.h"

#include <gtest/gtest.h>

#include "display/buffers.h"
#include "display/scale.h"
#include "driver/image_head.h"
#include "raster/color.h"
#include "raster/write_mode.h"
#include "support/screen.h"

namespace pc98drv::internal {
namespace {

class ModeSwitchTest : public test::DriverTest {
 protected:
  ModeSwitchTest() : DriverTest(test::kLoaded) {
    word = session->callerAlloc(2);
    status = session->callerAlloc(2);
  }
  u8 status8() const { return session->memory().load8(status); }
  u16 word16() const { return session->memory().load16(word.segment, word.offset); }
  void reset() {
    session->memory().store8(status, 0xEE);
    session->memory().store16(word, 0xEEEE);
    session->machine().bios.clearLog();
    session->machine().dos.clearRequests();
  }
  Dos::Block blockAt(u16 segment) const {
    for (const Dos::Block& b : session->machine().dos.blocks()) {
      if (b.segment == segment) return b;
    }
    return {0, 0, 0};
  }
  FarPtr word, status;
};

TEST_F(ModeSwitchTest, open_graphics_calls_bios_and_port_in_order_and_clears_everything) {
  Memory& m = session->memory();
  for (u16 seg : {0xA800, 0xB000, 0xB800, 0xE000}) m.store8(seg, 0x7FFF, 0x55);
  m.store16(0xA000, 3998, 0x4141);
  reset();
  SetXorMode(d);
  SetScale(d, 1);
  d.state.scale = 3;
  OpenGraphics(d, word, 1, status);
  const u16 ds = d.dataSegment;
  const std::vector<BiosCall> expected = {{0x41, 0, ds, 0},    {0x12, 0, ds, 0},
                                          {0x40, 0, ds, 0x40}, {0x42, 0xC0, ds, 0x40},
                                          {0x43, 0, ds, 0x40}, {0x4A, 0x06, ds, 0x40}};
  EXPECT_EQ(session->machine().bios.calls(), expected);
  EXPECT_EQ(session->machine().bios.portWrites(),
            (std::vector<DisplayBios::PortWrite>{{0x6A, 0x01}}));
  const DisplayState& shown = session->machine().bios.display();
  EXPECT_TRUE(shown.graphicsDisplayOn);
  EXPECT_TRUE(shown.sixteenColour);
  EXPECT_EQ(shown.paletteTable, PaletteTable);
  EXPECT_FALSE(shown.textCursorShown);
  for (u16 i = 0; i < 2000; ++i) {
    ASSERT_EQ(m.load16(0xA000, 2 * i), 0x0020);
    ASSERT_EQ(m.load16(0xA200, 2 * i), 0x0081);
  }
  for (u16 seg : {0xA800, 0xB000, 0xB800, 0xE000}) {
    for (u32 i = 0; i < 0x8000; ++i)
      ASSERT_EQ(m.load8(seg, static_cast<u16>(i)), 0) << std::hex << seg;
  }
  EXPECT_EQ(status8(), 0);
  EXPECT_EQ(word16(), d.limits.workBuffer.segment);
  EXPECT_EQ(d.state.scaleTableSeg, 0);
  EXPECT_EQ(d.state.scale, 1);
  EXPECT_EQ(d.color.writeMode, WriteMode::Or);
  EXPECT_EQ(d.state.graphicsOn, 0xFF);
  EXPECT_EQ(blockAt(d.limits.workBuffer.segment).paragraphs, 0x400);
}

TEST_F(ModeSwitchTest, blocks_land_at_the_top_scale_table_above_work_buffer) {
  // The largest free block before opening.
  const DosResult probe = session->machine().dos.allocate(0xFF00);
  reset();
  OpenGraphics(d, word, 2, status);
  const u16 table = d.state.scaleTableSeg, work = d.limits.workBuffer.segment;
  const Dos::Block t = blockAt(table), w = blockAt(work);
  EXPECT_EQ(t.paragraphs, 161);
  EXPECT_EQ(w.paragraphs, 0x400);
  // Directly below the table, with only the buffer's empty remainder block and the table's control
  // block between them.
  EXPECT_EQ(work + 0x400 + 2, table);
  // The table ends one paragraph below the top of the old free block, where a 0-paragraph free
  // control block sits.
  const auto blocks = session->machine().dos.blocks();
  EXPECT_EQ(blocks.back().paragraphs, 0);
  EXPECT_EQ(blocks.back().owner, 0);
  EXPECT_EQ(u32{table} + 161 + 1, blocks.back().segment);
  // The first free block below stays in one piece for the caller.
  EXPECT_EQ(session->machine().dos.allocate(0xFF00).bx, probe.bx - 161 - 0x400 - 4);
  for (u16 i = 0; i < 8 * 161; ++i) ASSERT_EQ(session->memory().load16(table, 2 * i), i);
  EXPECT_EQ(d.state.scaleBuilt, 0xFFFF);
  // DOS requests per block: probe, spacer, block, free spacer.
  const auto& r = session->machine().dos.requests();
  ASSERT_GE(r.size(), 4u);
  EXPECT_EQ(r[0].function, 0x48);
  EXPECT_EQ(r[0].bx, 0xFF00);
  EXPECT_TRUE(r[0].result.carry);
  EXPECT_EQ(r[1].bx, static_cast<u16>(probe.bx - 2 - 161));
  EXPECT_EQ(r[2].bx, 161);
  EXPECT_EQ(r[3].function, 0x49);
}

TEST_F(ModeSwitchTest, scale_table_sizes_for_max_scale) {
  EXPECT_EQ(ScaleTableParagraphs(2), 161);
  EXPECT_EQ(ScaleTableParagraphs(0), 4097);
  EXPECT_EQ(ScaleTableParagraphs(102), 8161);
  EXPECT_EQ(ScaleTableParagraphs(103), 4097);
  EXPECT_EQ(ScaleTableParagraphs(0xFFFF), 4097);
}

TEST_F(ModeSwitchTest, second_open_touches_no_display_and_close_restores_text) {
  OpenGraphics(d, word, 1, status);
  d.video.plane(0)[5] = 0x42;
  reset();
  d.state.scale = 7;
  OpenGraphics(d, word, 1, status);
  EXPECT_TRUE(session->machine().bios.calls().empty());
  EXPECT_EQ(d.video.plane(0)[5], 0x42);
  EXPECT_EQ(status8(), 0);
  EXPECT_EQ(d.state.scale, 1);

  reset();
  CloseGraphics(d);
  const u16 ds = d.dataSegment;
  EXPECT_EQ(session->machine().bios.calls(),
            (std::vector<BiosCall>{{0x12, 0, ds, 0}, {0x0C, 0, ds, 0}, {0x11, 0, ds, 0}}));
  EXPECT_TRUE(session->machine().bios.portWrites().empty());
  EXPECT_EQ(d.video.plane(0)[5], 0);
  EXPECT_EQ(d.state.graphicsOn, 0);
  EXPECT_EQ(GetWorkBuffer(d), (FarPtr{0, 0}));
  EXPECT_EQ(d.state.scale, 1);
}

// The four states and the moves between them.
TEST_F(ModeSwitchTest, state_table_closed_buffers_open_open_without_buffers) {
  // Closed -> close: nothing.
  reset();
  CloseGraphics(d);
  EXPECT_TRUE(session->machine().bios.calls().empty());
  // Closed -> buffers only.
  OpenBuffers(d, word, 3, status);
  EXPECT_EQ(d.state.graphicsOn, 0);
  EXPECT_NE(d.state.scaleTableSeg, 0);
  EXPECT_NE(d.limits.workBuffer.segment, 0);
  EXPECT_TRUE(session->machine().bios.calls().empty());
  // A second OpenBuffers keeps the first table whatever maxScale says.
  const u16 table = d.state.scaleTableSeg;
  OpenBuffers(d, word, 50, status);
  EXPECT_EQ(d.state.scaleTableSeg, table);
  EXPECT_EQ(blockAt(table).paragraphs, ScaleTableParagraphs(3));
  // Buffers only -> close: frees, no BIOS call.
  reset();
  CloseGraphics(d);
  EXPECT_TRUE(session->machine().bios.calls().empty());
  EXPECT_EQ(d.state.scaleTableSeg, 0);
  EXPECT_EQ(d.limits.workBuffer.segment, 0);
  // Open -> release: open without buffers, the display untouched.
  OpenGraphics(d, word, 2, status);
  reset();
  ReleaseBuffers(d);
  EXPECT_EQ(d.state.graphicsOn, 0xFF);
  EXPECT_EQ(d.state.scaleTableSeg, 0);
  EXPECT_EQ(GetWorkBuffer(d), (FarPtr{0, 0}));
  EXPECT_TRUE(session->machine().bios.calls().empty());
  // Open without buffers -> open: blocks again, display untouched.
  OpenGraphics(d, word, 2, status);
  EXPECT_NE(d.state.scaleTableSeg, 0);
  EXPECT_NE(d.limits.workBuffer.segment, 0);
  EXPECT_EQ(status8(), 0);
  EXPECT_TRUE(session->machine().bios.calls().empty());
}

TEST_F(ModeSwitchTest, short_memory_reports_8_for_the_table_and_the_dos_code_for_the_buffer) {
  // Leave only 0x300 paragraphs free: enough for no 16 KB buffer.
  const DosResult probe = session->machine().dos.allocate(0xFF00);
  ASSERT_FALSE(session->machine().dos.allocate(static_cast<u16>(probe.bx - 0x300 - 1)).carry);
  reset();
  OpenBuffers(d, word, 0, status);  // a 4,097-paragraph table cannot fit
  EXPECT_EQ(status8(), 8);
  EXPECT_EQ(d.state.scaleTableSeg, 0);
  EXPECT_EQ(d.limits.workBuffer.segment, 0);
  EXPECT_EQ(word16(), 0xEEEE);

  reset();
  OpenBuffers(d, word, 1, status);  // no table; the buffer does not fit either
  EXPECT_EQ(status8(), 8);          // DOS's "insufficient memory"
  EXPECT_EQ(word16(), 0xEEEE);
}

// With the chain damaged the probe fails with 7 and reports BX = 0; the spacer request of
// L - 2 - n paragraphs is still made with that BX, fails with 7 in turn, and 7 is the status.
TEST_F(ModeSwitchTest, damaged_chain_still_makes_the_spacer_request_and_reports_7) {
  const u16 arena = session->machine().dos.arenaStart();
  session->memory().store8(arena, 0, 'X');  // the first control block loses its signature
  reset();
  OpenBuffers(d, word, 1, status);
  EXPECT_EQ(status8(), 7);
  EXPECT_EQ(word16(), 0xEEEE);
  const auto& requests = session->machine().dos.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].function, 0x48);
  EXPECT_EQ(requests[0].bx, kProbeParagraphs);
  EXPECT_EQ(requests[0].result.ax, kDosErrorArenaDamaged);
  EXPECT_EQ(requests[1].function, 0x48);
  EXPECT_EQ(requests[1].bx, static_cast<u16>(requests[0].result.bx - 2 - kWorkBufferParagraphs));
  EXPECT_EQ(requests[1].result.ax, kDosErrorArenaDamaged);
  // The scale table's request goes the same way and reports 8, as a failed table does.
  reset();
  OpenBuffers(d, word, 2, status);
  EXPECT_EQ(status8(), 8);
  EXPECT_EQ(session->machine().dos.requests().size(), 2u);
}

TEST_F(ModeSwitchTest, open_graphics_keeps_8_when_only_the_table_fails) {
  // Room for the buffer but not for a 4,097-paragraph table.
  const DosResult probe = session->machine().dos.allocate(0xFF00);
  ASSERT_FALSE(session->machine().dos.allocate(static_cast<u16>(probe.bx - 0x800 - 1)).carry);
  reset();
  SetXorMode(d);
  OpenGraphics(d, word, 0, status);
  EXPECT_EQ(status8(), 8);
  EXPECT_NE(d.limits.workBuffer.segment, 0);  // the second attempt inside OpenGraphics
  EXPECT_EQ(word16(), d.limits.workBuffer.segment);
  EXPECT_EQ(d.color.writeMode, WriteMode::Or);
  EXPECT_EQ(d.state.graphicsOn, 0xFF);
}

}  // namespace
}  // namespace pc98drv::internal
