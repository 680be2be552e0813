/*
 * Allocates the windows and guards as one block, hands out views into it, and scans memory for
 * bytes that changed where they should not. A test draws through `over`, then asks `guardsIntact`
 * about the block and `FlatVideoMarked` about the 1 MiB, which `MarkFlatVideo` must have filled
 * beforehand. The views point into `block_`, so the object must outlive them.
 */
#include "support/separate_video.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace pc98drv::internal::test {
namespace {

constexpr std::size_t kGuard = 0x1000;
// Window k (0..3 the planes, 4 the text layer) starts after k + 1 guards and k plane windows.
constexpr std::size_t WindowStart(int k) {
  return kGuard * std::size_t(k + 1) + std::size_t{kPlaneWindow} * std::size_t(k);
}
constexpr std::size_t kBlockBytes = WindowStart(4) + kTextWindow + kGuard;

bool InWindow(std::size_t at) {
  for (int k = 0; k < 5; ++k) {
    const std::size_t size = k < 4 ? kPlaneWindow : kTextWindow;
    if (at >= WindowStart(k) && at < WindowStart(k) + size) return true;
  }
  return false;
}

}  // namespace

void SeparateVideo::FreeAligned::operator()(u8* p) const {
  // Memory from std::aligned_alloc must go back through std::free; the default delete[] would be
  // undefined behaviour.
  std::free(p);
}

SeparateVideo::SeparateVideo() {
  // The size must be a multiple of the alignment, so both window sizes have to be multiples of
  // 1000h.
  void* raw = std::aligned_alloc(kGuard, kBlockBytes);
  if (raw == nullptr) throw std::bad_alloc();
  block_.reset(static_cast<u8*>(raw));
  for (std::size_t i = 0; i < kBlockBytes; ++i) block_[i] = InWindow(i) ? 0 : kSentinel;
}

std::span<u8> SeparateVideo::plane(int k) const {
  // The mask wraps the index: 4 gives plane 0, never the text layer.
  return {block_.get() + WindowStart(k & 3), kPlaneWindow};
}

std::span<u8> SeparateVideo::text() const {
  return {block_.get() + WindowStart(4), kTextWindow};
}

VideoMemory SeparateVideo::over(Memory& memory, bool withText) const {
  return VideoMemory(memory, {plane(0).data(), plane(1).data(), plane(2).data(), plane(3).data()},
                     withText ? text().data() : nullptr);
}

bool SeparateVideo::guardsIntact() const {
  for (std::size_t i = 0; i < kBlockBytes; ++i) {
    if (!InWindow(i) && block_[i] != kSentinel) return false;
  }
  return true;
}

void MarkFlatVideo(Memory& memory) {
  for (auto [start, end] : kFlatVideoRanges)
    std::memset(memory.data() + start, SeparateVideo::kFlatMark, end - start);
}

bool FlatVideoMarked(const Memory& memory) {
  for (auto [start, end] : kFlatVideoRanges) {
    for (u32 at = start; at < end; ++at) {
      if (memory.data()[at] != SeparateVideo::kFlatMark) return false;
    }
  }
  return true;
}

long FirstDifferenceOutsideVideo(const Memory& a, const Memory& b) {
  u32 from = 0;
  auto compare = [&](u32 end) -> long {
    for (u32 at = from; at < end; ++at) {
      if (a.data()[at] != b.data()[at]) return long(at);
    }
    return -1;
  };
  // The ranges must be ascending and disjoint: each round compares the gap before a range,
  // A4000h..A7FFFh for the second, and resumes at its end.
  for (auto [start, end] : kFlatVideoRanges) {
    if (const long at = compare(start); at >= 0) return at;
    from = end;
  }
  return compare(kMemorySize);
}

}  // namespace pc98drv::internal::test
