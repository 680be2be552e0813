// Real-mode code only: bytes and words outside the driver's own data segment, reached as the
// processor reaches them, through a segment register and a 16-bit offset. The compiled code keeps
// DS = SS = ES on the driver's data; FS is free and every access here loads it, so no access
// depends on what an earlier one left there. The compiler has no far pointers in C++, hence the
// small inline-assembly accessors; their "memory" clobber keeps them in program order with each
// other and with the driver's own loads and stores.
#pragma once

#if !(defined(PC98DRV_REAL_MODE) && PC98DRV_REAL_MODE)
#error "machine/far_memory.h is for the real-mode build"
#endif

#include "machine/word.h"

namespace pc98drv::internal {

// The offset goes in a 32-bit register zero-extended from 16 bits: a 386's 32-bit address in
// real mode must stay below 10000h.
inline u8 FarLoad8(u16 segment, u16 offset) {
  u8 v;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
               : "=q"(v)
               : "r"(segment), "r"(u32{offset})
               : "memory");
  return v;
}
inline void FarStore8(u16 segment, u16 offset, u8 v) {
  asm volatile("movw %w0, %%fs\n\tmovb %b2, %%fs:(%1)"
               :
               : "r"(segment), "r"(u32{offset}), "q"(v)
               : "memory");
}
// Words at an offset that the caller keeps at most 10000h - 2 (or - 4): the bytes of one access
// never wrap the segment.
inline u16 FarLoad16(u16 segment, u16 offset) {
  u16 v;
  asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%2), %w0"
               : "=r"(v)
               : "r"(segment), "r"(u32{offset})
               : "memory");
  return v;
}
inline void FarStore16(u16 segment, u16 offset, u16 v) {
  asm volatile("movw %w0, %%fs\n\tmovw %w2, %%fs:(%1)"
               :
               : "r"(segment), "r"(u32{offset}), "r"(v)
               : "memory");
}
inline u32 FarLoad32(u16 segment, u16 offset) {
  u32 v;
  asm volatile("movw %w1, %%fs\n\tmovl %%fs:(%2), %0"
               : "=r"(v)
               : "r"(segment), "r"(u32{offset})
               : "memory");
  return v;
}
inline void FarStore32(u16 segment, u16 offset, u32 v) {
  asm volatile("movw %w0, %%fs\n\tmovl %2, %%fs:(%1)"
               :
               : "r"(segment), "r"(u32{offset}), "r"(v)
               : "memory");
}

// A value of 1, 2, 4 or 8 bytes, little-endian as the processor stores it.
template <class T>
inline T FarLoad(u16 segment, u16 offset) {
  if constexpr (sizeof(T) == 1) {
    return static_cast<T>(FarLoad8(segment, offset));
  } else if constexpr (sizeof(T) == 2) {
    return static_cast<T>(FarLoad16(segment, offset));
  } else if constexpr (sizeof(T) == 4) {
    return static_cast<T>(FarLoad32(segment, offset));
  } else {
    static_assert(sizeof(T) == 8);
    return static_cast<T>(FarLoad32(segment, offset) |
                          T{FarLoad32(segment, static_cast<u16>(offset + 4))} << 32);
  }
}
template <class T>
inline void FarStore(u16 segment, u16 offset, T v) {
  if constexpr (sizeof(T) == 1) {
    FarStore8(segment, offset, static_cast<u8>(v));
  } else if constexpr (sizeof(T) == 2) {
    FarStore16(segment, offset, static_cast<u16>(v));
  } else if constexpr (sizeof(T) == 4) {
    FarStore32(segment, offset, static_cast<u32>(v));
  } else {
    static_assert(sizeof(T) == 8);
    FarStore32(segment, offset, static_cast<u32>(v));
    FarStore32(segment, static_cast<u16>(offset + 4), static_cast<u32>(v >> 32));
  }
}

}  // namespace pc98drv::internal
