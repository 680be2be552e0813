// Text in the 8 x 8 bitmap font, and the sign-on display.
#pragma once

#include "frame/driver.h"

namespace pc98drv {

void DrawText(Driver& d, FarPtr text, i16 x, i16 y);
void DrawTextRel(Driver& d, FarPtr text, i16 dx, i16 dy);
void DrawCText(Driver& d, i16 lengthLimit, FarPtr text, i16 x, i16 y);
void DrawCTextRel(Driver& d, i16 lengthLimit, FarPtr text, i16 dx, i16 dy);
void ShowSignOn(Driver& d);

inline void DrawGlyph8x8(Driver& d, u8 c, i16 x, i16 y) { d.writers->drawGlyph8x8(d, c, x, y); }
template <class Op>
void DrawGlyph8x8With(Driver& d, u8 c, i16 x, i16 y);

}  // namespace pc98drv
