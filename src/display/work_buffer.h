// The 16 KB work buffer as its users see it: every access wraps inside the block, and a view of
// an unallocated buffer reports so instead of touching memory at segment 0. A block that lies in
// one piece of memory (a DOS block of the 1 MiB, as the driver asks for it) is reached through
// one pointer; only a block that runs into a video window goes byte by byte through the map.
#pragma once

#include "display/buffers.h"
#include "driver/driver.h"

namespace pc98drv::internal {

class WorkBufferView {
 public:
  explicit WorkBufferView(Driver& driver)
      : memory_(driver.guest),
        segment_(driver.limits.workBuffer.segment),
        bytes_(segment_ == 0 ? nullptr : memory_.run(segment_, 0, kWorkBufferBytes)) {}
  bool allocated() const { return segment_ != 0; }
  u16 segment() const { return segment_; }
  // The whole block as one piece of memory; absent when it does not lie in one (never in the
  // real-mode build, where the block is where the processor finds it).
#if PC98DRV_REAL_MODE
  FarBytes block() const {
    return FarBytes(segment_);
  }
#else
  FarBytes block() const {
    return FarBytes(bytes_);
  }
#endif
  // True when any of the block's first `n` bytes lies in a plane window (DOS granted it there).
  bool overPlanes(u32 n) const {
#if PC98DRV_REAL_MODE
    const u32 begin = u32{segment_} << 4, end = begin + n;
    for (int k = 0; k < 4; ++k) {
      const u32 plane = u32{kPlaneSegments[k]} << 4;
      if (begin < plane + kPlaneWindow && plane < end) return true;
    }
    return false;
#else
    return bytes_ != nullptr && memory_.video().overlapsPlanes(bytes_, n);
#endif
  }
  u8 load8(u16 off) const {
    const u16 at = off & (kWorkBufferBytes - 1);
    return bytes_ != nullptr ? bytes_[at] : memory_.load8(segment_, at);
  }
  void store8(u16 off, u8 v) {
    const u16 at = off & (kWorkBufferBytes - 1);
    if (bytes_ != nullptr) {
      bytes_[at] = v;
    } else {
      memory_.store8(segment_, at, v);
    }
  }
  u16 load16(u16 off) const {
    return static_cast<u16>(load8(off) | load8(static_cast<u16>(off + 1)) << 8);
  }
  void store16(u16 off, u16 v) {
    store8(off, LowByte(v));
    store8(static_cast<u16>(off + 1), static_cast<u8>(v >> 8));
  }

 private:
  GuestMemory& memory_;
  u16 segment_;
  u8* bytes_;  // the whole block, when it lies in one piece
};

}  // namespace pc98drv::internal
