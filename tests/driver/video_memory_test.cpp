// The map of guest addresses onto the driver's video memory: which window or which byte of the
// 1 MiB each address reaches, how far a run may go there, and words and runs across the edges.
#include "driver/video_memory.h"

#include <gtest/gtest.h>

#include "support/separate_video.h"

namespace pc98drv::internal {
namespace {

using test::SeparateVideo;

// Which piece of memory an address reaches: 0..3 a plane, 4 the text layer, -1 the 1 MiB.
struct Expected {
  u32 linear;
  int piece;
  u32 offset;  // within the window, or the linear address in the 1 MiB
  u32 left;
};

constexpr Expected kMap[] = {
    {0x00000, -1, 0x00000, 0xA0000}, {0x9FFFF, -1, 0x9FFFF, 1},
    {0xA0000, 4, 0x0000, 0x4000},    {0xA2000, 4, 0x2000, 0x2000},
    {0xA3FFF, 4, 0x3FFF, 1},         {0xA4000, -1, 0xA4000, 0x4000},
    {0xA7FFF, -1, 0xA7FFF, 1},       {0xA8000, 0, 0x0000, 0x8000},
    {0xAFFFF, 0, 0x7FFF, 1},         {0xB0000, 1, 0x0000, 0x8000},
    {0xB7D00, 1, 0x7D00, 0x300},     {0xB8000, 2, 0x0000, 0x8000},
    {0xBFFFF, 2, 0x7FFF, 1},         {0xC0000, -1, 0xC0000, 0x20000},
    {0xDFFFF, -1, 0xDFFFF, 1},       {0xE0000, 3, 0x0000, 0x8000},
    {0xE7FFF, 3, 0x7FFF, 1},         {0xE8000, -1, 0xE8000, 0x18000},
    {0xFFFFF, -1, 0xFFFFF, 1},       {0x100010, -1, 0x00010, 0x9FFF0},  // past 1 MiB: wraps
};

struct VideoMemoryTest : ::testing::Test {
  Memory memory;
  SeparateVideo buffers;
  VideoMemory flat{memory};
  VideoMemory separate = buffers.over(memory);
  GuestMemory guest{separate};

  u8* pieceByte(const VideoMemory& v, int piece, u32 offset) {
    if (piece < 0) return memory.data() + offset;
    return (piece < 4 ? v.plane(piece).base() : v.text()) + offset;
  }
};

TEST_F(VideoMemoryTest, guest_address_reaches_its_window_or_the_1mib_on_both_forms) {
  EXPECT_FALSE(flat.separate());
  EXPECT_TRUE(separate.separate());
  for (const Expected& e : kMap) {
    SCOPED_TRACE(e.linear);
    for (const VideoMemory* v : {&flat, &separate}) {
      const GuestPlace p = LocateGuestAddress(*v, e.linear);
      EXPECT_EQ(p.bytes, pieceByte(*v, e.piece, e.offset));
      EXPECT_EQ(p.left, e.left);
    }
    // The flat form's windows are the 1 MiB at the address itself.
    EXPECT_EQ(LocateGuestAddress(flat, e.linear).bytes, memory.data() + (e.linear & 0xFFFFF));
  }
  EXPECT_EQ(LocateGuestAddress(separate, 0xB800, 0x8010).bytes, memory.data() + 0xC0010);
}

// A word at the last byte of a window has its high byte beside the window; one at offset FFFFh
// of its segment wraps to offset 0 of the same segment. Nothing beyond the windows changes.
TEST_F(VideoMemoryTest, words_across_a_window_edge_stay_in_bounds) {
  guest.store16(0xA7FF, 0x000F, 0x1122);  // A7FFFh in the 1 MiB, A8000h in plane 0
  EXPECT_EQ(memory.data()[0xA7FFF], 0x22);
  EXPECT_EQ(buffers.plane(0)[0], 0x11);
  guest.store16(0xE000, 0x7FFF, 0x3344);  // the end of plane 3, then E8000h
  EXPECT_EQ(buffers.plane(3)[0x7FFF], 0x44);
  EXPECT_EQ(memory.data()[0xE8000], 0x33);
  guest.store16(0xA000, 0xFFFF, 0x5566);  // AFFFFh (plane 0's end), then A0000h (text)
  EXPECT_EQ(buffers.plane(0)[0x7FFF], 0x66);
  EXPECT_EQ(buffers.text()[0], 0x55);
  EXPECT_EQ(guest.load16(0xA000, 0xFFFF), 0x5566);
  guest.store16(0xDFFF, 0x000F, 0x7788);  // DFFFFh, then the start of plane 3
  EXPECT_EQ(guest.loadFar(0xDFFF, 0x000E), (FarPtr{0x0077, 0x8800}));  // DFFFEh..E0001h
  EXPECT_TRUE(buffers.guardsIntact());
  for (u32 at = 0; at < kMemorySize; ++at) {
    if (at == 0xA7FFF || at == 0xE8000 || at == 0xDFFFF) continue;
    ASSERT_EQ(memory.data()[at], 0) << at;
  }
}

// A run is one piece of host bytes only inside one window or one stretch of the 1 MiB, and
// inside its segment.
TEST_F(VideoMemoryTest, runs_end_at_window_edges_and_at_the_segment_end) {
  EXPECT_EQ(guest.run(0xB000, 0x0000, 0x8000), buffers.plane(1).data());
  EXPECT_EQ(guest.run(0xB000, 0x0001, 0x8000), nullptr);  // into plane 2
  EXPECT_EQ(guest.run(0xA7F0, 0x0000, 0x100), memory.data() + 0xA7F00);
  EXPECT_EQ(guest.run(0xA7F0, 0x0000, 0x101), nullptr);       // A7F00h..A7FFFh and plane 0
  EXPECT_EQ(guest.run(0x1000, 0xFFF0, 0x20), nullptr);        // wraps its segment
  EXPECT_EQ(guest.run(0xFFFF, 0x0000, 0x20), nullptr);        // past FFFFFh
  EXPECT_EQ(guest.run(0xFFFF, 0x0010, 0x10), memory.data());  // 100000h is the 1 MiB's start
}

}  // namespace
}  // namespace pc98drv::internal
