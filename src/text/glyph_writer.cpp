// The bitmap glyph writer, a mode-following writer: each glyph row is one plane byte when the
// glyph starts on a byte boundary and two bytes otherwise, for every plane the colour selects.

#include <algorithm>

#include "text/bitmap_font.h"
#include "text/bitmap_text.h"

namespace pc98drv {
namespace {

inline constexpr u8 kOverline = 0xFF;
inline constexpr int kOverlineRise = 9;  // rows above the bottom row; row y - 8 stays free

// Combines one 8-pixel row byte at column x into the row at `offset` of a plane; `spill` says
// whether the pixels shifted past the byte go into the next byte of the row.
template <class Op>
inline void CombineRow(const PlaneView& plane, u16 offset, int shift, bool spill, u8 bits) {
  if (shift == 0) {
    plane[offset] = Op::apply(plane[offset], bits);
    return;
  }
  plane[offset] = Op::apply(plane[offset], static_cast<u8>(bits >> shift));
  if (spill) {
    const u16 next = static_cast<u16>(offset + 1);
    plane[next] = Op::apply(plane[next], static_cast<u8>(bits << (8 - shift)));
  }
}

}  // namespace

template <class Op>
void DrawGlyph8x8With(Driver& d, u8 c, i16 x, i16 y) {
  const u8 k = c & 0x7F;
  if (k < kFirstBitmapCode) return;
  const u8 planes = d.color.hwColor & 15;
  if (planes == 0) return;
  // Callers keep the glyph on the screen. A caller outside that contract still writes only its
  // own rows on the screen: a start column off the screen draws nothing, pixels past the right
  // edge are dropped rather than wrapped into the next row, and the row range is cut, all decided
  // once per glyph, never per pixel.
  if (x < 0 || x >= kScreenWidth) return;
  const u8* glyph = &BitmapFont8x8[(k - kFirstBitmapCode) * kBitmapGlyphBytes];
  const int shift = x & 7;
  const bool spill = (x >> 3) < kPitch - 1;
  const int firstRow = std::max(0, y - (kScreenHeight - 1));  // j of the lowest row written
  const int lastRow = std::min(kBitmapGlyphBytes - 1, int{y});
  const int overlineRow = y - kOverlineRise;
  const bool overline = (c & 0x80) != 0 && overlineRow >= 0 && overlineRow < kScreenHeight;
  for (int plane = 0; plane < 4; ++plane) {
    if ((planes >> plane & 1) == 0) continue;
    const PlaneView& p = d.video.plane(plane);
    for (int j = firstRow; j <= lastRow; ++j) {
      CombineRow<Op>(p, RowAddress(x, static_cast<i16>(y - j)), shift, spill, glyph[j]);
    }
    if (overline) {
      CombineRow<Op>(p, RowAddress(x, static_cast<i16>(overlineRow)), shift, spill, kOverline);
    }
  }
}

template void DrawGlyph8x8With<OrOp>(Driver&, u8, i16, i16);
template void DrawGlyph8x8With<XorOp>(Driver&, u8, i16, i16);

}  // namespace pc98drv
