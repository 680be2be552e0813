// The pen of the dashed walks, and the on-screen test shared with the solid ones.
#pragma once

#include "driver/driver.h"
#include "machine/contract.h"
#include "raster/planes.h"

namespace pc98drv::internal {

// A pen over the planes of a colour code known at compile time (raster/planes.h). It carries its
// byte offset and bit forward step by step (a bit shift, one byte at a wrap, 80 bytes a row);
// every pixel it visits is on the screen, since a walk with an end off the screen is cut to the
// screen first (raster/line_walk.h).
template <class Op, unsigned Code>
struct Pen {
  CodePlanes<Code> planes;
  u16 off = 0;
  u8 bit = 0;
  Pen(const Driver& d, int x0, int y0) : planes(d) {
    PC98DRV_ASSERT(0 <= x0 && x0 < kScreenWidth && 0 <= y0 && y0 < kScreenHeight);
    off = static_cast<u16>(RowOffsetTable[y0] + (x0 >> 3));
    bit = BitMaskTable[x0 & 7];
  }
  // `pattern` masks the pixel's bit: a dashed walk passes its pattern position.
  void plot(u8 pattern = 0xFF) {
    const u16 o = off & kPlaneWindowMask;  // a no-op on the screen; keeps any slip in the window
    planes.template combineInTurn<Op>(o, static_cast<u8>(bit & pattern));
  }
  void stepX(int step) {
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
  void stepY(int step) { off = static_cast<u16>(off + step * kPitch); }
};

inline bool OnTheScreen(i16 x, i16 y) {
  return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
}

}  // namespace pc98drv::internal
