// The work buffer for whole-row moves between it and the planes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "display/work_buffer.h"

namespace pc98drv::internal {

// Moves `n` bytes as the driver's forward string move does: byte after byte from the first, so
// that where the two runs overlap (a work buffer that DOS granted over a plane, or planes laid
// over the 1 MiB) a later byte reads what an earlier one wrote. Where that makes no difference
// (no overlap, or the target below the source) it is one block move. The real-mode build moves
// byte after byte through the far accessors, which is the forward move itself.
inline void ForwardMove(const FarBytes& to, const FarBytes& from, std::size_t n) {
#if PC98DRV_REAL_MODE
  for (std::size_t i = 0; i < n; ++i) to.write<u8>(int(i), from.read<u8>(int(i)));
#else
  const auto t = reinterpret_cast<std::uintptr_t>(to.base());
  const auto f = reinterpret_cast<std::uintptr_t>(from.base());
  if (t <= f || t - f >= n) {
    std::memmove(to.base(), from.base(), n);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) to.base()[i] = from.base()[i];
#endif
}

// Sets `n` bytes from `at` to `value`.
inline void FillBytes(const FarBytes& to, std::size_t at, u8 value, std::size_t n) {
#if PC98DRV_REAL_MODE
  for (std::size_t i = 0; i < n; ++i) to.write<u8>(int(at + i), value);
#else
  std::memset(to.base() + at, value, n);
#endif
}

}  // namespace pc98drv::internal
