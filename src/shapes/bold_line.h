// Bold lines: three parallel solid strokes one screen pixel apart, the centre stroke last.
#pragma once

#include <array>

#include "driver/driver.h"

namespace pc98drv::internal {

// Side-stroke offsets of sloped segments, logical units: stroke 1 start (x, y), stroke 1 end, then
// stroke 2 start and end. Entries 0..3 serve scale 1, entries 4..7 (the same doubled) scale 2.
using DirectionOffsets = std::array<i16, 8>;
consteval std::array<DirectionOffsets, 8> MakeDirectionOffsetTable() {
  constexpr std::array<DirectionOffsets, 4> unit = {{
      {0, -1, 0, -1, 0, 1, 0, 1},  // mostly horizontal: above and below
      {-1, 0, -1, 0, 1, 0, 1, 0},  // mostly vertical: left and right
      {-1, 0, 0, -1, 0, 1, 1, 0},  // diagonal, dx and dy of opposite signs
      {0, -1, 1, 0, -1, 0, 0, 1},  // diagonal, dx and dy of the same sign
  }};
  std::array<DirectionOffsets, 8> t{};
  for (int e = 0; e < 4; ++e) {
    for (int k = 0; k < 8; ++k) {
      t[e][k] = unit[e][k];
      t[e + 4][k] = static_cast<i16>(2 * unit[e][k]);
    }
  }
  return t;
}
inline constexpr auto DirectionOffsetTable = MakeDirectionOffsetTable();
static_assert(DirectionOffsetTable[7][2] == 2 && DirectionOffsetTable[6][3] == -2);

// bold_line.cpp
void BoldLine(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2);
void BoldLineRel(Driver& d, i16 dx, i16 dy);

}  // namespace pc98drv::internal
