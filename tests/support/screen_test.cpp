// The support's own checks where a fault would let other tests pass unseen.
#include "support/screen.h"

#include <gtest/gtest.h>

#include "display/buffers.h"

namespace pc98drv::internal::test {
namespace {

// The guard compares only the gaps between the regions a call may write, so each region's edges
// are where a mistake would hide a stray write: every byte just outside must be reported.
TEST(MemoryGuard, reports_a_byte_changed_just_outside_every_allowed_region) {
  Screen s;
  u8* memory = s.d.memory.data();
  const u32 work = u32{s.workBuffer()} << 4, cell = Memory::Linear(0x1000, 0x0010);
  MemoryGuard guard(s.d.memory, s.workBuffer());
  guard.allow(FarPtr{0x1000, 0x0010}, 4);
  ASSERT_NE(s.workBuffer(), 0);
  ASSERT_EQ(guard.firstStray(), -1);

  const u32 inside[] = {0xA8000, 0xA8000 + kPlaneDisplayed - 1, 0xE0000,
                        work,    work + kWorkBufferBytes - 1,   cell,
                        cell + 3};
  for (u32 at : inside) memory[at] ^= 0x5A;
  EXPECT_EQ(guard.firstStray(), -1);
  for (u32 at : inside) memory[at] ^= 0x5A;

  const u32 outside[] = {0,
                         0xA8000 - 1,
                         0xA8000 + kPlaneDisplayed,
                         0xB0000 + kPlaneWindow - 1,
                         0xE0000 + kPlaneDisplayed,
                         work - 1,
                         work + kWorkBufferBytes,
                         cell - 1,
                         cell + 4,
                         kMemorySize - 1};
  for (u32 at : outside) {
    SCOPED_TRACE(testing::Message() << std::hex << at);
    memory[at] ^= 0x01;
    EXPECT_EQ(guard.firstStray(), static_cast<long>(at));
    EXPECT_EQ(guard.firstStray({{at, 1}}), -1);  // allowed for this check alone
    memory[at] ^= 0x01;
    EXPECT_EQ(guard.firstStray(), -1);
  }
  // A range taken afresh is compared with its new bytes from then on.
  memory[cell - 1] = 0x77;
  guard.rearm(cell - 1, 1);
  EXPECT_EQ(guard.firstStray(), -1);
  memory[cell - 1] = 0x78;
  EXPECT_EQ(guard.firstStray(), static_cast<long>(cell - 1));
}

}  // namespace
}  // namespace pc98drv::internal::test
