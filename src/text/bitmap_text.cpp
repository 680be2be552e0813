// The bitmap text entries: string and character clipping, and the C-string copy.

#include "text/bitmap_text.h"

#include <algorithm>

#include "raster/glyph.h"

namespace pc98drv::internal {
namespace {

inline constexpr i16 kCell = 8;         // logical units and screen pixels per character
inline constexpr i16 kGlyphRise = 7;    // rows above the bottom row
inline constexpr int kMaxCopied = 255;  // TextCopyBuffer's character bytes

}  // namespace

void DrawBitmapString(Driver& d, const TextString& text) {
  const GraphicsState& s = d.state;
  if (s.scale != 1) return;
  const u8 n = text.length();
  if (n == 0) return;
  const i16 x = s.curX;
  const i16 y = s.curY;
  // Whole string: all eight rows inside the clip rows, some column at or right of clipXMin.
  if (Add16(x, static_cast<i16>(kCell * n)) < s.clipXMin || x > s.clipXMax) return;
  if (y > s.clipYMax || Sub16(y, kGlyphRise) < s.clipYMin) return;
  const i16 sx = Add16(Sub16(x, s.clipXMin), s.originX);
  const i16 sy = Add16(Sub16(y, s.clipYMin), s.originY);
  i16 xi = x;
  i16 sxi = sx;
  for (u16 i = 0; i < n; ++i, xi = Add16(xi, kCell), sxi = Add16(sxi, kCell)) {
    if (xi < s.clipXMin) continue;
    // A cell is drawn only while its right edge stays a column left of clipXMax.
    if (Add16(xi, kCell) > s.clipXMax) break;
    DrawGlyph8x8(d, text.character(i), sxi, sy);
  }
}

void CopyCString(Driver& d, i16 lengthLimit, FarPtr text) {
  // A negative limit lies outside the interface; it copies nothing rather than a guessed length.
  const int m = std::clamp(int{lengthLimit} + 1, 0, kMaxCopied);
  int n = 0;
  while (n < m && d.guest.load8(text, static_cast<u16>(n)) != 0) ++n;
  TextCopyBuffer& buffer = d.text.textCopyBuffer;
  buffer[0] = static_cast<u8>(n);
  for (int i = 0; i < n; ++i) buffer[1 + i] = d.guest.load8(text, static_cast<u16>(i));
}

void DrawText(Driver& d, FarPtr text, i16 x, i16 y) {
  d.state.curX = x;
  d.state.curY = y;
  DrawBitmapString(d, TextString(d.guest, text));
}

void DrawTextRel(Driver& d, FarPtr text, i16 dx, i16 dy) {
  d.state.curX = Add16(d.state.curX, dx);
  d.state.curY = Add16(d.state.curY, dy);
  DrawBitmapString(d, TextString(d.guest, text));
}

void DrawCText(Driver& d, i16 lengthLimit, FarPtr text, i16 x, i16 y) {
  d.state.curX = x;
  d.state.curY = y;
  if (d.state.scale != 1) return;
  CopyCString(d, lengthLimit, text);
  DrawBitmapString(d, TextString(d.text.textCopyBuffer));
}

void DrawCTextRel(Driver& d, i16 lengthLimit, FarPtr text, i16 dx, i16 dy) {
  d.state.curX = Add16(d.state.curX, dx);
  d.state.curY = Add16(d.state.curY, dy);
  if (d.state.scale != 1) return;
  CopyCString(d, lengthLimit, text);
  DrawBitmapString(d, TextString(d.text.textCopyBuffer));
}

}  // namespace pc98drv::internal
