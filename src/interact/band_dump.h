// One-bit-per-pixel copies of bands of whole screen rows for the caller.
#pragma once

#include "driver/driver.h"

namespace pc98drv::internal {

inline constexpr u16 kBandBytesPerRow = 80;
inline constexpr i16 kBandMaxRows = 204;  // 204 x 80 = 16,320 bytes, the most the buffer holds

// Writes the BandDescriptor (bandData far address, bandBytesPerRow) at `descriptor` and builds in
// the work buffer `rows` rows from screen row y down, each bit the OR of planes A800h, B000h and
// B800h. Band rows off the screen are 0.
void DumpBand(Driver& d, i16 y, i16 rows, FarPtr descriptor);

}  // namespace pc98drv::internal
