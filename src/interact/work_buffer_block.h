// The work buffer as one block for whole-row moves between it and the planes.
#pragma once

#include "display/work_buffer.h"

namespace pc98drv::internal {

// The buffer's 16,384 bytes, or nullptr when none is allocated. DOS places the block below the
// video memory, so it never runs past the end of the 1 MiB; one that did is treated as absent.
inline u8* WorkBufferBlock(Driver& d) {
  const WorkBufferView view(d);
  if (!view.allocated()) return nullptr;
  if ((u32{view.segment()} << 4) + kWorkBufferBytes > kMemorySize) return nullptr;
  return d.memory.window(view.segment(), kWorkBufferBytes).data();
}

}  // namespace pc98drv::internal
