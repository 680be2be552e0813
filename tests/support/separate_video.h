// Video memory apart from the 1 MiB, as an emulator keeps it: the four plane windows and the text
// layer in one page-aligned block of their own, each window between guard pages filled with a
// sentinel, so that a test sees any write that leaves a window. `FlatVideoRanges` names the
// ranges of the 1 MiB that such buffers replace.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "driver/video_memory.h"

namespace pc98drv::internal::test {

// The 1 MiB's text window and plane windows as linear [start, end) ranges.
inline constexpr std::array<std::pair<u32, u32>, 3> kFlatVideoRanges = {
    {{0xA0000, 0xA4000}, {0xA8000, 0xC0000}, {0xE0000, 0xE8000}}};

class SeparateVideo {
 public:
  static constexpr u8 kSentinel = 0xA5;  // the guard bytes around every window
  static constexpr u8 kFlatMark = 0x5A;  // what MarkFlatVideo leaves in the 1 MiB's windows

  SeparateVideo();  // the windows zeroed, as a fresh 1 MiB's are
  SeparateVideo(const SeparateVideo&) = delete;
  SeparateVideo& operator=(const SeparateVideo&) = delete;

  std::span<u8> plane(int k) const;
  std::span<u8> text() const;
  // These buffers as the driver's video memory over `memory`; without the text layer when
  // `withText` is false.
  VideoMemory over(Memory& memory, bool withText = true) const;
  // True when no guard byte changed.
  bool guardsIntact() const;

 private:
  struct FreeAligned {
    void operator()(u8* p) const;
  };
  std::unique_ptr<u8[], FreeAligned> block_;
};

// Fills the 1 MiB's video ranges with kFlatMark, and tells whether they still hold only it.
void MarkFlatVideo(Memory& memory);
bool FlatVideoMarked(const Memory& memory);
// The first linear address outside the video ranges where the two 1 MiB differ, or -1.
long FirstDifferenceOutsideVideo(const Memory& a, const Memory& b);

}  // namespace pc98drv::internal::test
