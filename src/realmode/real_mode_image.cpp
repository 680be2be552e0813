/*
 * Hands the linked real-mode code, data and segment-word offsets, compiled in as byte arrays, to
 * the image builder.
 */
#include "realmode/real_mode_image.h"

#include <real_mode_code.h>
#include <real_mode_data.h>
#include <real_mode_relocs.h>

#include <array>

namespace pc98drv::internal {
namespace {

// The linker writes the segment words' offsets as little-endian words.
constexpr std::size_t kSegmentWords = sizeof kRealMode_relocs / 2;
constexpr std::array<u16, kSegmentWords> SegmentWords() {
  std::array<u16, kSegmentWords> words = {};
  // Low byte first: bytes 34h 12h give 1234h. Decoding at compile time leaves a constant array
  // that RealModeParts can refer to after it returns.
  for (std::size_t i = 0; i < kSegmentWords; ++i)
    words[i] = static_cast<u16>(kRealMode_relocs[2 * i] | kRealMode_relocs[2 * i + 1] << 8);
  return words;
}
constexpr std::array<u16, kSegmentWords> kSegmentWordOffsets = SegmentWords();

}  // namespace

RealModeSegments RealModeParts() {
  return {kRealMode_code, kRealMode_data, kSegmentWordOffsets};
}

std::vector<u8> BuildRealModeDriverImage() {
  return BuildRealModeImage(RealModeParts());
}

}  // namespace pc98drv::internal
