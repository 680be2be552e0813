// The 16 KB work buffer as its users see it: every access wraps inside the block, and a view of
// an unallocated buffer reports so instead of touching memory at segment 0.
#pragma once

#include "core/driver.h"
#include "display/buffers.h"

namespace pc98drv::internal {

class WorkBufferView {
 public:
  explicit WorkBufferView(Driver& driver)
      : memory_(driver.guest), segment_(driver.limits.workBuffer.segment) {}
  bool allocated() const { return segment_ != 0; }
  u16 segment() const { return segment_; }
  u8 load8(u16 off) const { return memory_.load8(segment_, off & (kWorkBufferBytes - 1)); }
  void store8(u16 off, u8 v) { memory_.store8(segment_, off & (kWorkBufferBytes - 1), v); }
  u16 load16(u16 off) const {
    return static_cast<u16>(load8(off) | load8(static_cast<u16>(off + 1)) << 8);
  }
  void store16(u16 off, u16 v) {
    store8(off, LowByte(v));
    store8(static_cast<u16>(off + 1), static_cast<u8>(v >> 8));
  }

 private:
  const GuestMemory& memory_;
  u16 segment_;
};

}  // namespace pc98drv::internal
