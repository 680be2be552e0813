// The 8 x 8 glyph writer on screen pixels.
#pragma once

#include "driver/driver.h"

namespace pc98drv::internal {

// glyph.cpp: one glyph of BitmapFont8x8 at a screen pixel, (x, y) the left end of its bottom
// row; the overline of a code with bit 7 set goes into row y - 9. Callers keep rows y - 9 .. y and
// columns x .. x + 7 on the screen.
inline void DrawGlyph8x8(Driver& d, u8 c, i16 x, i16 y) {
  d.writers->drawGlyph8x8(d, c, x, y);
}
template <class Op>
void DrawGlyph8x8With(Driver& d, u8 c, i16 x, i16 y);

}  // namespace pc98drv::internal
