#include "machine/dos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace pc98drv::internal {
namespace {

struct DosTest : ::testing::Test {
  Memory memory;
  Dos dos{memory, 0x1000, 0x2000};  // one free block of 0FFFh paragraphs
};

TEST_F(DosTest, allocate_first_fit_splits_and_leaves_a_free_rest) {
  const DosResult a = dos.allocate(0x100);
  ASSERT_FALSE(a.carry);
  EXPECT_EQ(a.ax, 0x1001);
  const auto blocks = dos.blocks();
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[1].segment, 0x1102);
  EXPECT_EQ(blocks[1].paragraphs, 0x0FFF - 0x100 - 1);
  EXPECT_EQ(blocks[1].owner, 0);
}

TEST_F(DosTest, allocate_failure_reports_largest_free_block_after_merging) {
  const DosResult a = dos.allocate(0x100);
  const DosResult b = dos.allocate(0x100);
  dos.free(a.ax);
  dos.free(b.ax);
  const DosResult probe = dos.allocate(0xFF00);
  EXPECT_TRUE(probe.carry);
  EXPECT_EQ(probe.ax, kDosErrorNoMemory);
  EXPECT_EQ(probe.bx, 0x0FFF);  // the three free blocks merged back into one
}

// The usual request of a program for all it can have: ask for FFFFh paragraphs, then for the
// largest size the refusal reported. Exactly that size is granted, from one free block or from
// the largest of several, and one paragraph more is refused with the same size.
TEST_F(DosTest, a_request_for_exactly_the_largest_free_block_is_granted) {
  struct Case {
    const char* name;
    std::vector<u16> taken, freed;  // blocks allocated, then the indices among them freed
    u16 largest;
  };
  const Case cases[] = {
      {"one free block", {}, {}, 0x0FFF},
      {"a hole before the last free block", {0x200, 0x100}, {0}, 0x0FFF - 0x300 - 2},
      {"a hole larger than the last free block", {0x900, 0x100}, {0}, 0x900},
      {"one paragraph left", {0x0FFD}, {}, 1},
      {"nothing left", {0x0FFE}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Memory m;
    Dos fresh{m, 0x1000, 0x2000};
    std::vector<u16> segments;
    for (u16 n : c.taken) segments.push_back(fresh.allocate(n).ax);
    for (std::size_t i : c.freed) fresh.free(segments[i]);
    const DosResult probe = fresh.allocate(0xFFFF);
    ASSERT_TRUE(probe.carry);
    EXPECT_EQ(probe.bx, c.largest);
    if (c.largest == 0) continue;
    const DosResult more = fresh.allocate(static_cast<u16>(c.largest + 1));
    EXPECT_TRUE(more.carry);
    EXPECT_EQ(more.bx, c.largest);
    const DosResult exact = fresh.allocate(c.largest);
    ASSERT_FALSE(exact.carry);
    EXPECT_EQ(exact.bx, c.largest);
    const auto blocks = fresh.blocks();
    const auto granted = std::find_if(blocks.begin(), blocks.end(),
                                      [&](const auto& b) { return b.segment == exact.ax; });
    ASSERT_NE(granted, blocks.end());
    EXPECT_EQ(granted->paragraphs, c.largest);
    EXPECT_NE(granted->owner, 0);
  }
}

TEST_F(DosTest, rest_of_zero_paragraphs_still_gets_a_control_block) {
  const DosResult a = dos.allocate(0x0FFE);
  ASSERT_FALSE(a.carry);
  const auto blocks = dos.blocks();
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[1].paragraphs, 0);
}

TEST_F(DosTest, damaged_chain_gives_error_7) {
  memory.store8(0x1000, 0, 'X');
  const DosResult r = dos.allocate(1);
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, kDosErrorArenaDamaged);
}

TEST_F(DosTest, resize_shrinks_grows_and_fails_with_the_reachable_size) {
  const DosResult a = dos.allocate(0x100);
  EXPECT_FALSE(dos.resize(a.ax, 0x80).carry);
  EXPECT_EQ(dos.blocks()[0].paragraphs, 0x80);
  EXPECT_FALSE(dos.resize(a.ax, 0x200).carry);
  EXPECT_EQ(dos.blocks()[0].paragraphs, 0x200);
  const DosResult tooFar = dos.resize(a.ax, 0x2000);
  EXPECT_TRUE(tooFar.carry);
  EXPECT_EQ(tooFar.ax, kDosErrorNoMemory);
  EXPECT_EQ(tooFar.bx, 0x0FFF);
  EXPECT_EQ(dos.resize(0x1234, 1).ax, kDosErrorBadBlock);
}

// A refused request leaves every control block as it was: the free blocks it would join are
// measured, not joined; a damaged chain further on is not mended either.
TEST_F(DosTest, refused_requests_write_no_control_block) {
  const DosResult a = dos.allocate(0x100);
  const DosResult b = dos.allocate(0x100);
  const DosResult c = dos.allocate(0x100);
  dos.free(b.ax);
  dos.free(c.ax);  // a, then free b, free c and the free rest: three free blocks in a row
  const std::vector<u8> before(memory.data() + 0x10000, memory.data() + 0x20000);
  const auto unchanged = [&] {
    return std::equal(before.begin(), before.end(), memory.data() + 0x10000);
  };
  EXPECT_TRUE(dos.allocate(0x1000).carry);
  EXPECT_TRUE(unchanged());
  const DosResult grow = dos.resize(a.ax, 0x1000);
  EXPECT_TRUE(grow.carry);
  EXPECT_EQ(grow.bx, 0x0FFF);  // what joining would give, all the same
  EXPECT_TRUE(unchanged());
  memory.store8(0x1303, 0, 'X');  // a damaged chain is refused before anything is written
  const std::vector<u8> damaged(memory.data() + 0x10000, memory.data() + 0x20000);
  EXPECT_EQ(dos.allocate(1).ax, kDosErrorArenaDamaged);
  EXPECT_TRUE(std::equal(damaged.begin(), damaged.end(), memory.data() + 0x10000));
}

TEST_F(DosTest, free_of_a_segment_that_is_no_block_fails) {
  EXPECT_TRUE(dos.free(0x1500).carry);
}

TEST_F(DosTest, print_string_stops_at_dollar) {
  const char text[] = "Hello\r\n$ignored";
  for (u16 i = 0; i < sizeof text; ++i) memory.store8(0x3000, i, static_cast<u8>(text[i]));
  EXPECT_EQ(dos.printString(0x3000, 0).ax, 0x0024);
  EXPECT_EQ(dos.console(), "Hello\r\n");
}

}  // namespace
}  // namespace pc98drv::internal
