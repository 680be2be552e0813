// The work buffer as one block for whole-row moves between it and the planes.
#pragma once

#include "display/work_buffer.h"

namespace pc98drv::internal {

// The buffer's 16,384 bytes, or nullptr when none is allocated. DOS places the block below the
// video memory, so it lies in one piece of the 1 MiB; one that did not (past the end of the
// 1 MiB, or across the edge of a video window) is treated as absent.
inline u8* WorkBufferBlock(Driver& d) {
  const WorkBufferView view(d);
  if (!view.allocated()) return nullptr;
  return d.guest.run(view.segment(), 0, kWorkBufferBytes);
}

}  // namespace pc98drv::internal
