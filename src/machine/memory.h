// Real-mode memory: one contiguous 1 MiB byte array addressed by segment:offset with the 8086's
// 20-bit wrap. Either the array is its own, page-aligned so that a CPU emulator can map the very
// same bytes, or it is a view of an emulator's guest memory, which the driver never copies.
// Guest data (parameter blocks, strings, images) is read and written only through the load/store
// helpers here, never through casts into the array.
#pragma once

#include <cstddef>

#include "machine/word.h"

#if !(defined(PC98DRV_REAL_MODE) && PC98DRV_REAL_MODE)
#include <memory>
#include <span>
#endif

namespace pc98drv::internal {

inline constexpr u32 kMemorySize = 0x100000;  // 1 MiB

// A far address, segment then offset as it is written SSSS:OOOO. In memory it lies the other
// way round: offset word, then segment word (Memory::loadFar).
struct FarPtr {
  u16 segment = 0;
  u16 offset = 0;
  friend bool operator==(const FarPtr&, const FarPtr&) = default;
};

// The words and far addresses of an address space that reads and writes bytes at segment:offset
// (`load8(seg, off)`, `store8(seg, off, v)`): words are little-endian, the second byte's offset
// wrapping within the segment, and a far address is its offset word, then its segment word.
// Written once here for the 1 MiB (Memory) and for the guest map over video memory (GuestMemory).
template <class Space>
class SegmentedWords {
 public:
  u16 load16(u16 seg, u16 off) const {
    return static_cast<u16>(self().load8(seg, off) |
                            (self().load8(seg, static_cast<u16>(off + 1)) << 8));
  }
  void store16(u16 seg, u16 off, u16 v) {
    self().store8(seg, off, LowByte(v));
    self().store8(seg, static_cast<u16>(off + 1), static_cast<u8>(v >> 8));
  }
  FarPtr loadFar(u16 seg, u16 off) const {
    return {load16(seg, static_cast<u16>(off + 2)), load16(seg, off)};
  }
  u8 load8(FarPtr p, u16 delta = 0) const {
    return self().load8(p.segment, static_cast<u16>(p.offset + delta));
  }
  void store8(FarPtr p, u8 v) { self().store8(p.segment, p.offset, v); }
  void store16(FarPtr p, u16 v) { store16(p.segment, p.offset, v); }

 private:
  const Space& self() const { return static_cast<const Space&>(*this); }
  Space& self() { return static_cast<Space&>(*this); }
};

// The real-mode build has no 1 MiB of its own: it runs in the machine's (driver/video_memory.h).
#if !(defined(PC98DRV_REAL_MODE) && PC98DRV_REAL_MODE)
class Memory : public SegmentedWords<Memory> {
 public:
  Memory();  // its own 1 MiB, zeroed
  // A view of the first 1 MiB of `bytes`, which must hold at least that much and outlive the
  // view. Throws std::invalid_argument when it is shorter.
  explicit Memory(std::span<u8> bytes);
  Memory(const Memory&) = delete;
  Memory& operator=(const Memory&) = delete;

  static constexpr u32 Linear(u16 segment, u16 offset) {
    return ((u32{segment} << 4) + offset) & (kMemorySize - 1);
  }

  u8* data() { return bytes_; }
  const u8* data() const { return bytes_; }
  bool ownsBytes() const { return owned_ != nullptr; }
  static constexpr std::size_t size() { return kMemorySize; }

  using SegmentedWords::load8;
  using SegmentedWords::store8;
  u8 load8(u16 seg, u16 off) const { return bytes_[Linear(seg, off)]; }
  void store8(u16 seg, u16 off, u8 v) { bytes_[Linear(seg, off)] = v; }

  // A contiguous view of `length` bytes from seg:0; the caller keeps it inside the 1 MiB.
  std::span<u8> window(u16 segment, u32 length);

 private:
  struct FreeAligned {
    void operator()(u8* p) const;
  };
  std::unique_ptr<u8[], FreeAligned> owned_;  // null for a view
  u8* bytes_ = nullptr;
};

#endif

}  // namespace pc98drv::internal
