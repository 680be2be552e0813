// The machine model over an emulator's own bytes: the driver's memory is a view, never a copy.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "machine/machine.h"

namespace pc98drv::internal {
namespace {

TEST(MemoryView, reads_and_writes_land_in_the_callers_bytes) {
  std::vector<u8> guest(kMemorySize + 0x10000, 0);  // with room for a mirror above 1 MiB
  Memory memory(guest);
  EXPECT_EQ(memory.data(), guest.data());
  EXPECT_FALSE(memory.ownsBytes());
  memory.store16(0xA800, 0x0010, 0x1234);
  EXPECT_EQ(guest[0xA8010], 0x34);
  EXPECT_EQ(guest[0xA8011], 0x12);
  guest[0x00005] = 0x77;
  EXPECT_EQ(memory.load8(0xFFFF, 0x0015), 0x77);  // the 8086's wrap stays inside the 1 MiB
  EXPECT_EQ(guest[0x100005], 0);
}

TEST(MemoryView, needs_the_whole_mebibyte) {
  std::vector<u8> guest(kMemorySize - 1);
  EXPECT_THROW(Memory{guest}, std::invalid_argument);
  EXPECT_TRUE(Memory().ownsBytes());
}

TEST(MemoryView, built_in_models_over_caller_bytes_lay_their_arena_there) {
  std::vector<u8> guest(kMemorySize, 0);
  Machine machine(guest);
  EXPECT_EQ(guest[0x1000], 'Z');
  const DosResult block = machine.dos.allocate(0x10);
  ASSERT_FALSE(block.carry);
  EXPECT_EQ(guest[Memory::Linear(static_cast<u16>(block.ax - 1), 0)], 'M');
  Platform p = machine.platform();
  EXPECT_EQ(&p.memory, &machine.memory);
  EXPECT_EQ(&p.dos, static_cast<DosServices*>(&machine.dos));
}

}  // namespace
}  // namespace pc98drv::internal
