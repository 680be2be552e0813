#include "machine/memory.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>

namespace pc98drv {

void Memory::FreeAligned::operator()(u8* p) const {
  std::free(p);
}

Memory::Memory() {
  // 4 KiB alignment: a CPU emulator maps host memory in whole pages.
  void* raw = std::aligned_alloc(4096, kMemorySize);
  if (raw == nullptr) throw std::bad_alloc();
  std::memset(raw, 0, kMemorySize);
  bytes_.reset(static_cast<u8*>(raw));
}

std::span<u8> Memory::window(u16 segment, u32 length) {
  const u32 start = u32{segment} << 4;
  assert(start + length <= kMemorySize);
  return {bytes_.get() + start, length};
}

}  // namespace pc98drv
