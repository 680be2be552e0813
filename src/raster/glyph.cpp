// The bitmap glyph writer, a mode-following writer: each glyph row is one plane byte when the
// glyph starts on a byte boundary and two bytes otherwise, for every plane the colour selects.

#include "raster/glyph.h"

#include <algorithm>

#include "fonts/bitmap_font.h"
#include "raster/write_mode.h"

namespace pc98drv::internal {
namespace {

inline constexpr u8 kOverline = 0xFF;
inline constexpr int kOverlineRise = 9;  // rows above the bottom row; row y - 8 stays free

// Rows first..last of a glyph (j counted up from the bottom row, whose first byte is at plane
// offset `bottom`) into one plane: each row byte shifted right by `shift` into its first byte and,
// when the glyph spills over, the rest into the next byte. kRows > 0 fixes the count of rows so
// that the whole-glyph case unrolls.
template <class Op, bool kSpill, int kRows>
inline void CombineRows(PlaneView plane, u16 bottom, const u8* rows, int shift, int first,
                        int last) {
  u16 offset = static_cast<u16>(bottom - kPitch * first);
  const int count = kRows > 0 ? kRows : last - first + 1;
  for (int r = 0; r < count; ++r, offset = static_cast<u16>(offset - kPitch)) {
    const u8 bits = rows[first + r];
    plane.store(offset, Op::apply(plane.load(offset), static_cast<u8>(bits >> shift)));
    if constexpr (kSpill) {
      const u16 next = static_cast<u16>(offset + 1);
      plane.store(next, Op::apply(plane.load(next), static_cast<u8>(bits << (8 - shift))));
    }
  }
}

// The glyph into every plane the colour selects. kWhole: all eight rows lie on the screen, the
// common case, decided once per glyph so that the row loop unrolls.
template <class Op, bool kSpill, bool kWhole>
inline void CombineGlyph(Driver& d, u8 planes, u16 bottom, const u8* glyph, int shift, int first,
                         int last, bool overline) {
  static constexpr u8 kOverlineRow[1] = {kOverline};
  for (int k = 0; k < 4; ++k) {
    if ((planes >> k & 1) == 0) continue;
    const PlaneView p = d.video.plane(k);
    if constexpr (kWhole) {
      CombineRows<Op, kSpill, kBitmapGlyphBytes>(p, bottom, glyph, shift, 0, 0);
    } else if (first <= last) {
      CombineRows<Op, kSpill, 0>(p, bottom, glyph, shift, first, last);
    }
    if (overline) {
      CombineRows<Op, kSpill, 1>(p, static_cast<u16>(bottom - kPitch * kOverlineRise), kOverlineRow,
                                 shift, 0, 0);
    }
  }
}

template <class Op, bool kSpill>
inline void CombineGlyph(Driver& d, u8 planes, u16 bottom, const u8* glyph, int shift, int first,
                         int last, bool overline) {
  if (first == 0 && last == kBitmapGlyphBytes - 1) {
    CombineGlyph<Op, kSpill, true>(d, planes, bottom, glyph, shift, first, last, overline);
  } else {
    CombineGlyph<Op, kSpill, false>(d, planes, bottom, glyph, shift, first, last, overline);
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
  const int firstRow = std::max(0, y - (kScreenHeight - 1));  // j of the lowest row written
  const int lastRow = std::min(kBitmapGlyphBytes - 1, int{y});
  const int overlineRow = y - kOverlineRise;
  const bool overline = (c & 0x80) != 0 && overlineRow >= 0 && overlineRow < kScreenHeight;
  if (firstRow > lastRow && !overline) return;

  const int shift = x & 7;
  const u16 bottom = static_cast<u16>(y * kPitch + (x >> 3));  // y may be off screen: rows are cut
  // Aligned glyphs touch one byte per row; the last byte column has no next byte in its row.
  if (shift != 0 && (x >> 3) < kPitch - 1) {
    CombineGlyph<Op, true>(d, planes, bottom, glyph, shift, firstRow, lastRow, overline);
  } else {
    CombineGlyph<Op, false>(d, planes, bottom, glyph, shift, firstRow, lastRow, overline);
  }
}

template void DrawGlyph8x8With<OrOp>(Driver&, u8, i16, i16);
template void DrawGlyph8x8With<XorOp>(Driver&, u8, i16, i16);

}  // namespace pc98drv::internal
