// The work buffer as one block for whole-row moves between it and the planes.
#pragma once

#include <cstring>

#include "display/work_buffer.h"

namespace pc98drv::internal {

// The buffer's 16,384 bytes, absent when none is allocated. DOS places the block below the
// video memory, so it lies in one piece of the 1 MiB; one that did not (past the end of the
// 1 MiB, or across the edge of a video window) is treated as absent.
inline FarBytes WorkBufferBlock(Driver& d) {
  const WorkBufferView view(d);
  if (!view.allocated()) return FarBytes();
  return d.guest.block(view.segment(), kWorkBufferBytes);
}

// Copies `n` bytes between two pieces of memory, each at its own offset.
inline void CopyBytes(const FarBytes& to, int toAt, const FarBytes& from, int fromAt, int n) {
#if PC98DRV_REAL_MODE
  for (int i = 0; i < n; ++i) to.write<u8>(toAt + i, from.read<u8>(fromAt + i));
#else
  std::memcpy(to.base() + toAt, from.base() + fromAt, static_cast<std::size_t>(n));
#endif
}

}  // namespace pc98drv::internal
