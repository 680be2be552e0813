// Pixel and rectangle writers on screen pixels (pixels.cpp).
#pragma once

#include "driver/driver.h"

namespace pc98drv::internal {

// Mode-following writers, bound through driver.writers. Callers have clipped to the screen.
inline void WritePixel(Driver& d, i16 x, i16 y) {
  d.writers->writePixel(d, x, y);
}
inline void FillRectPixels(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2) {
  d.writers->fillRectPixels(d, x1, y1, x2, y2);
}
template <class Op>
void WritePixelWith(Driver& d, i16 x, i16 y);
template <class Op>
void FillRectPixelsWith(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2);

// Writers that never follow the mode: they always clear or invert all four planes.
void EraseRectPixels(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2);
void InvertRectPixels(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2);

}  // namespace pc98drv::internal
