// The pen of the dashed sloped walks, and the on-screen test shared with the solid ones.
#pragma once

#include "core/driver.h"
#include "machine/contract.h"

namespace pc98drv::internal {

// The sloped walks write each pixel into the planes of a colour code known at compile time, so
// a fixed colour unrolls into straight-line stores. The pen carries its byte offset and bit
// forward step by step (a bit shift, one byte at a wrap, 80 bytes a row); every pixel it visits
// is on the screen, since a walk with an end off the screen draws only its run on the screen
// (walk_range.h).
template <class Op, unsigned Code>
struct Pen {
  u8* planes[4];
  int x, y;
  u16 off = 0;
  u8 bit = 0;
  Pen(const Driver& d, int x0, int y0) : x(x0), y(y0) {
    PC98DRV_ASSERT(0 <= x0 && x0 < kScreenWidth && 0 <= y0 && y0 < kScreenHeight);
    for (int k = 0; k < 4; ++k) planes[k] = d.video.plane(k).base();
    off = static_cast<u16>(RowOffsetTable[y0] + (x0 >> 3));
    bit = BitMaskTable[x0 & 7];
  }
  // `pattern` masks the pixel's bit: a dashed walk passes its pattern position, a solid one FFh.
  void plot(u8 pattern = 0xFF) { write(off, static_cast<u8>(bit & pattern)); }
  void write(u16 o, u8 b) {
    o &= kPlaneWindowMask;  // a no-op on the screen; keeps any slip inside the plane window
    if constexpr ((Code & 1) != 0) planes[0][o] = Op::apply(planes[0][o], b);
    if constexpr ((Code & 2) != 0) planes[1][o] = Op::apply(planes[1][o], b);
    if constexpr ((Code & 4) != 0) planes[2][o] = Op::apply(planes[2][o], b);
    if constexpr ((Code & 8) != 0) planes[3][o] = Op::apply(planes[3][o], b);
  }
  void stepX(int step) {
    x += step;
    if (step > 0) {
      bit = static_cast<u8>(bit >> 1);
      if (bit == 0) {
        bit = 0x80;
        ++off;
      }
    } else {
      bit = static_cast<u8>(bit << 1);
      if (bit == 0) {
        bit = 0x01;
        --off;
      }
    }
  }
  void stepY(int step) {
    y += step;
    off = static_cast<u16>(off + step * kPitch);
  }
};

inline bool OnTheScreen(i16 x, i16 y) {
  return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
}

}  // namespace pc98drv::internal
