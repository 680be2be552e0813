// Small pictures of video memory for test expectations: rows of '.' and '#' for one plane, or
// one hexadecimal colour code per pixel.
#pragma once

#include <string>
#include <utility>

#include "driver/driver.h"

namespace pc98drv::internal::test {

// Where screen pixel (x, y) lies in a plane: its byte's offset and its bit, bit 7 leftmost. The
// one decoding of the planes' bits for the tests.
struct PlaneBit {
  u32 offset;
  u8 mask;
};
constexpr PlaneBit BitOf(int x, int y) {
  return {static_cast<u32>(y * kPitch + x / 8), static_cast<u8>(0x80 >> (x & 7))};
}
// The pixel of bit `bit` (0 the leftmost, bit 7) of the byte at `offset`.
constexpr std::pair<int, int> PixelOf(u32 offset, int bit) {
  return {static_cast<int>(offset % kPitch) * 8 + bit, static_cast<int>(offset / kPitch)};
}
// Whether pixel (x, y) is set in `plane`.
inline bool IsSet(const PlaneView& plane, int x, int y) {
  const PlaneBit b = BitOf(x, y);
  return (plane[static_cast<u16>(b.offset)] & b.mask) != 0;
}

// Rows y0..y0+h-1, columns x0..x0+w-1 of plane k, each row ended by '\n'.
std::string PlanePicture(const Driver& d, int k, int x0, int y0, int w, int h);
// The same area as colour codes 0-F (plane A800h bit 0 ... E000h bit 3).
std::string ColorPicture(const Driver& d, int x0, int y0, int w, int h);
int PixelCode(const Driver& d, int x, int y);
// Fills all four 32 KB windows with a pattern that no drawing produces by accident.
void FillPlanesWithPattern(Driver& d);

}  // namespace pc98drv::internal::test
