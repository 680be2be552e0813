/*
 * Backs the 1 MiB array with either an owned, zeroed block or a caller's bytes; all access then
 * goes through bytes_.
 */
#include "machine/memory.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "machine/contract.h"

namespace pc98drv::internal {

// Storage from aligned_alloc must be released with free, not delete[].
void Memory::FreeAligned::operator()(u8* p) const {
  std::free(p);
}

Memory::Memory() {
  // 4 KiB alignment: a CPU emulator maps host memory in whole pages.
  void* raw = std::aligned_alloc(4096, kMemorySize);
  if (raw == nullptr) throw std::bad_alloc();
  std::memset(raw, 0, kMemorySize);
  owned_.reset(static_cast<u8*>(raw));
  bytes_ = owned_.get();
}

Memory::Memory(std::span<u8> bytes) : bytes_(bytes.data()) {
  if (bytes.size() < kMemorySize) throw std::invalid_argument("guest memory is smaller than 1 MiB");
}

std::span<u8> Memory::window(u16 segment, u32 length) {
  // Segment F000h starts at F0000h, leaving 10000h bytes; unlike Linear, nothing wraps to 0.
  const u32 start = u32{segment} << 4;
  PC98DRV_ASSERT(start + length <= kMemorySize);
  return {bytes_ + start, length};
}

}  // namespace pc98drv::internal
