#include "text/bitmap_text.h"

#include "raster/write_mode.h"

namespace pc98drv {

void DrawText(Driver& d, FarPtr, i16, i16) { NotBuiltYet(d, 37); }
void DrawTextRel(Driver& d, FarPtr, i16, i16) { NotBuiltYet(d, 38); }
void DrawCText(Driver& d, i16, FarPtr, i16, i16) { NotBuiltYet(d, 33); }
void DrawCTextRel(Driver& d, i16, FarPtr, i16, i16) { NotBuiltYet(d, 34); }
void ShowSignOn(Driver& d) { NotBuiltYet(d, 5); }

template <class Op>
void DrawGlyph8x8With(Driver&, u8, i16, i16) {}

template void DrawGlyph8x8With<OrOp>(Driver&, u8, i16, i16);
template void DrawGlyph8x8With<XorOp>(Driver&, u8, i16, i16);

}  // namespace pc98drv
