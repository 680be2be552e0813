// What changed on the screen since an embedding program last asked, found by comparing the planes
// with a copy. The pixels themselves come from the one decoder, DecodeScreen (display/screen.h).
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "display/screen.h"
#include "driver/video_memory.h"

namespace pc98drv::internal {

// The shown bytes of the four planes as they were when last taken. Comparing row by row costs
// one pass over 128,000 bytes when asked and nothing while the driver draws.
class ScreenChanges {
 public:
  explicit ScreenChanges(const VideoMemory& video) { take(video); }

  struct Report {
    ScreenRect area;                       // whole plane bytes; all zero when nothing changed
    std::array<bool, kScreenHeight> rows;  // rows holding a changed byte
  };
  // What differs from the copy; the copy then holds the planes as they are now.
  Report take(const VideoMemory& video);

 private:
  std::vector<u8> copy_ = std::vector<u8>(4u * kPlaneDisplayed);  // plane k at k * 32,000
};

}  // namespace pc98drv::internal
