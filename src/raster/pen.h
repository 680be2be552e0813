// The pen of the sloped walks, shared by the solid and the dashed rasterisers.
#pragma once

#include "core/driver.h"

namespace pc98drv {

// The sloped walks write each pixel into the planes of a colour code known at compile time, so
// a fixed colour unrolls into straight-line stores. On the screen the pen carries its byte offset
// and bit forward step by step (a bit shift, one byte at a wrap, 80 bytes a row). A line with an
// end off the screen is outside every caller's contract: its pen forms each address afresh
// through the guarded row lookup, so the walk cannot leave the table or the plane windows.
template <class Op, unsigned Code, bool OnScreen>
struct Pen {
  u8* planes[4];
  int x, y;
  u16 off = 0;
  u8 bit = 0;
  Pen(const Driver& d, int x0, int y0) : x(x0), y(y0) {
    for (int k = 0; k < 4; ++k) planes[k] = d.video.plane(k).base();
    if constexpr (OnScreen) {
      off = static_cast<u16>(RowOffsetTable[y0] + (x0 >> 3));
      bit = BitMaskTable[x0 & 7];
    }
  }
  // `pattern` masks the pixel's bit: a dashed walk passes its pattern position, a solid one FFh.
  void plot(u8 pattern = 0xFF) {
    u16 o = off;
    u8 b = bit;
    if constexpr (!OnScreen) {
      o = RowAddress(static_cast<i16>(x), static_cast<i16>(y)) & kPlaneWindowMask;
      b = BitMaskTable[x & 7];
    }
    write(o, static_cast<u8>(b & pattern));
  }
  void write(u16 o, u8 b) {
    if constexpr ((Code & 1) != 0) planes[0][o] = Op::apply(planes[0][o], b);
    if constexpr ((Code & 2) != 0) planes[1][o] = Op::apply(planes[1][o], b);
    if constexpr ((Code & 4) != 0) planes[2][o] = Op::apply(planes[2][o], b);
    if constexpr ((Code & 8) != 0) planes[3][o] = Op::apply(planes[3][o], b);
  }
  void stepX(int step) {
    x += step;
    if constexpr (OnScreen) {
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
  }
  void stepY(int step) {
    y += step;
    if constexpr (OnScreen) off = static_cast<u16>(off + step * kPitch);
  }
};

inline bool OnTheScreen(i16 x, i16 y) {
  return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
}

}  // namespace pc98drv
