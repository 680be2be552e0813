// Write modes: the combine policies, the rows of instantiated writers, and the three mode
// entries. A mode switch selects one row for every mode-following writer at once, so no pixel
// ever tests the mode: each combine is a tiny policy and every such writer a template over it.
#pragma once

#include <cstdint>

#include "driver/driver.h"

namespace pc98drv::internal {

// Each combines a plane byte, or a 64-bit word of plane bytes, with the pixel bits.
struct OrOp {
  static u8 apply(u8 d, u8 s) { return static_cast<u8>(d | s); }
  static std::uint64_t apply(std::uint64_t d, std::uint64_t s) { return d | s; }
};
struct XorOp {
  static u8 apply(u8 d, u8 s) { return static_cast<u8>(d ^ s); }
  static std::uint64_t apply(std::uint64_t d, std::uint64_t s) { return d ^ s; }
};

// The rows of writers instantiated over each mode's policy, and the row of a mode; a constant
// expression, so that the real-mode driver object is constant data.
extern const ModeWriters kModeWriterRows[2];
constexpr const ModeWriters& WritersFor(WriteMode mode) {
  return kModeWriterRows[mode == WriteMode::Xor ? 1 : 0];
}

// write_mode.cpp: the mode entries. Each switches the colour map and the writers in one step
// with interrupts masked.
void SetNormalMode(Driver& driver);
void SetXorMode(Driver& driver);
void SetHighlightXorMode(Driver& driver);

}  // namespace pc98drv::internal
