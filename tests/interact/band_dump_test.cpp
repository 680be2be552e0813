/*
 * Checks that DumpBand packs a band of screen rows into the work buffer, 80 bytes to a row, and
 * describes the result in six bytes at the caller's far pointer. Each buffer byte is the OR of
 * planes 0 to 2 at the matching screen offset. The fixture puts a pattern in the planes and 0xEE
 * in the buffer, so a wrong byte and a write past the band both show.
 */
#include "interact/band_dump.h"

#include <gtest/gtest.h>

#include <random>

#include "display/buffers.h"
#include "raster/pixels.h"
#include "shapes/rect.h"
#include "support/screen.h"

namespace pc98drv::internal::test {
namespace {

struct BandDumpTest : ::testing::Test {
  Screen sc;
  Driver& d = sc.d;
  BandDumpTest() {
    FillPlanesWithPattern(d);
    for (u16 i = 0; i < kWorkBufferBytes; ++i) d.memory.store8(sc.workBuffer(), i, 0xEE);
  }
  // Reads the planes as they are now, so a test must not draw between the dump and this
  // comparison.
  u8 ored(int off) const {
    return static_cast<u8>(d.video.plane(0)[static_cast<u16>(off)] |
                           d.video.plane(1)[static_cast<u16>(off)] |
                           d.video.plane(2)[static_cast<u16>(off)]);
  }
  std::vector<u8> descriptor(FarPtr at) const {
    std::vector<u8> out;
    for (u16 i = 0; i < 8; ++i)
      out.push_back(d.memory.load8(at.segment, static_cast<u16>(at.offset + i)));
    return out;
  }
};

TEST_F(BandDumpTest, first_row_and_the_descriptor) {
  const FarPtr at = sc.bytes(std::vector<u8>(8, 0xCC));
  DumpBand(d, 0, 1, at);
  const u16 seg = sc.workBuffer();
  // Three little-endian words: zero, the buffer's segment and the row length 80. The two 0xCC
  // bytes left over show that nothing is written after the sixth.
  EXPECT_EQ(descriptor(at),
            (std::vector<u8>{0, 0, LowByte(seg), static_cast<u8>(seg >> 8), 80, 0, 0xCC, 0xCC}));
  for (int i = 0; i < 80; ++i) EXPECT_EQ(sc.wb(static_cast<u16>(i)), ored(i)) << i;
  EXPECT_EQ(sc.wb(80), 0xEE);
}

TEST_F(BandDumpTest, through_the_entry_table_with_the_calling_convention) {
  const FarPtr at = sc.bytes(std::vector<u8>(6, 0));
  ASSERT_TRUE(sc.call("DumpBand", {WordArg(399), WordArg(2), FarArg(at)}).ok());
  EXPECT_EQ(d.memory.load16(at.segment, static_cast<u16>(at.offset + 2)), sc.workBuffer());
  EXPECT_EQ(d.memory.load16(at.segment, static_cast<u16>(at.offset + 4)), 80);
  for (int i = 0; i < 80; ++i) ASSERT_EQ(sc.wb(static_cast<u16>(i)), ored(399 * 80 + i)) << i;
  // Row 400 is already below the screen, so the second row of the band comes out as zeros.
  for (int i = 80; i < 160; ++i) ASSERT_EQ(sc.wb(static_cast<u16>(i)), 0) << i;
}

TEST_F(BandDumpTest, rows_past_the_bottom_are_blank) {
  const FarPtr at = sc.bytes(std::vector<u8>(6, 0));
  // Rows 390 to 399 fill the first 800 bytes; the ten rows below them are still written, as zeros.
  DumpBand(d, 390, 20, at);
  for (int i = 0; i < 800; ++i) ASSERT_EQ(sc.wb(static_cast<u16>(i)), ored(390 * 80 + i)) << i;
  for (int i = 800; i < 1600; ++i) ASSERT_EQ(sc.wb(static_cast<u16>(i)), 0) << i;
  EXPECT_EQ(sc.wb(1600), 0xEE);
}

TEST_F(BandDumpTest, largest_band_fills_16320_bytes) {
  const FarPtr at = sc.bytes(std::vector<u8>(6, 0));
  DumpBand(d, 0, 204, at);
  for (int i = 0; i < 16320; ++i) ASSERT_EQ(sc.wb(static_cast<u16>(i)), ored(i)) << i;
  EXPECT_EQ(sc.wb(16320), 0xEE);
}

TEST_F(BandDumpTest, fourth_plane_does_not_count) {
  const FarPtr at = sc.bytes(std::vector<u8>(6, 0));
  ClearPlanes(d);
  SetColor(d, 7);  // code 08h: plane E000h alone
  FillRect(d, 0, 0, 639, 9);
  SetColor(d, 8);  // code 07h: the other three
  // Pixels 8 to 23 of row 10 are bytes 10 * 80 + 1 and 10 * 80 + 2, the 801 and 802 expected
  // below.
  FillRect(d, 8, 10, 23, 10);
  DumpBand(d, 0, 11, at);
  for (int i = 0; i < 800; ++i) ASSERT_EQ(sc.wb(static_cast<u16>(i)), 0) << i;
  for (int i = 800; i < 880; ++i) {
    ASSERT_EQ(sc.wb(static_cast<u16>(i)), i == 801 || i == 802 ? 0xFF : 0) << i;
  }
}

TEST_F(BandDumpTest, extreme_values_stay_inside_the_buffer_and_the_descriptor) {
  for (bool open : {true, false}) {
    Screen s2({.open = open});
    Driver& z = s2.d;
    std::mt19937 random(51);
    auto pick = [&] { return kExtremes[random() % kExtremes.size()]; };
    const FarPtr at = s2.bytes(std::vector<u8>(6, 0));
    const FarPtr corner{0x1000, 0xFFFE};  // a descriptor whose words wrap inside its segment
    MemoryGuard guard(z.memory, open ? s2.workBuffer() : 0);
    guard.allow(at, 6);
    // The first word lies at FFFEh and the other two at 0000h to 0003h of the same segment, hence
    // two ranges.
    guard.allow(corner, 2);
    guard.allow(FarPtr{0x1000, 0}, 4);
    const Planes before = SnapshotPlanes(z);
    for (int i = 0; i < 1500; ++i) {
      DumpBand(z, pick(), pick(), i % 2 ? at : corner);
      ASSERT_EQ(guard.firstStray(), -1) << "call " << i;
    }
    // The guard lets the displayed rows change, so they need this comparison of their own.
    EXPECT_EQ(SnapshotPlanes(z), before);  // the screen is only read
    if (!open) {
      EXPECT_EQ(z.memory.load16(at.segment, static_cast<u16>(at.offset + 2)),
                0);  // no buffer: segment 0
    }
  }
}

}  // namespace
}  // namespace pc98drv::internal::test
