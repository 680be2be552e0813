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
// (no overlap, or the target below the source) it is one block move.
inline void ForwardMove(u8* to, const u8* from, std::size_t n) {
  const auto t = reinterpret_cast<std::uintptr_t>(to);
  const auto f = reinterpret_cast<std::uintptr_t>(from);
  if (t <= f || t - f >= n) {
    std::memmove(to, from, n);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
}

}  // namespace pc98drv::internal
