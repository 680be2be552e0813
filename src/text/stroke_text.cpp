// The stroke text entries: the symbol escape, the hand-over of size 1 to the bitmap font, and
// strings drawn step by step through LineRel, so they are clipped, zoomed and coloured like lines.

#include "text/stroke_text.h"

#include "fonts/stroke_font.h"
#include "shapes/line.h"
#include "text/bitmap_text.h"

namespace pc98drv::internal {
namespace {

inline constexpr u8 kSymbolEscapeMark = 0xFF;  // the byte after an empty string's length
inline constexpr u8 kPendingSet = 0xFF;
inline constexpr int kCellUnits = 8;      // advance of a printable glyph, font units
inline constexpr int kColumnUnits = 10;   // distance between characters of a column
inline constexpr int kOverlineUnits = 8;  // overline height above the reference point

bool IsSymbolEscape(const TextString& text) {
  return text.length() == 0 && text.byte(1) == kSymbolEscapeMark;
}

// At size 1 and divisor 1 the bitmap font draws the string, except a single character of 20h or
// below: that one goes to the strokes so a pending symbol can be drawn.
bool HandsOverToBitmap(const Driver& d, const TextString& text, i16 size) {
  if (size != 1 || d.state.scale != 1) return false;
  return !(text.length() == 1 && text.character(0) <= 0x20);
}

void MoveBy(Driver& d, i16 dx, i16 dy) {
  d.state.curX = Add16(d.state.curX, dx);
  d.state.curY = Add16(d.state.curY, dy);
}

// The glyph's words from its byte offset; the walk stops at the end word or the data's end.
void DrawStrokeGlyph(Driver& d, u16 byteOffset, i32 scale) {
  for (std::size_t i = byteOffset / 2u; i < StrokeGlyphData.size(); ++i) {
    const u16 word = StrokeGlyphData[i];
    if (word == kStrokeEnd) return;
    // Scaled steps are 16-bit products; sizes beyond 26 |size| <= 32767 wrap, as the caller's
    // own coordinate arithmetic does.
    const i16 x = Wrap16(StrokeDx(word) * scale);
    const i16 y = Wrap16(StrokeDy(word) * scale);
    if (StrokePenDown(word)) {
      LineRel(d, x, y);
    } else {
      MoveBy(d, x, y);
    }
  }
}

void DrawTextSizedString(Driver& d, const TextString& text, i16 x, i16 y, i16 size) {
  if (IsSymbolEscape(text)) {
    d.state.symbolPending = kPendingSet;
    return;
  }
  d.state.curX = x;
  d.state.curY = y;
  if (HandsOverToBitmap(d, text, size)) {
    DrawBitmapString(d, text);
    d.state.symbolPending = 0;
    return;
  }
  DrawStrokeString(d, text, size);
}

}  // namespace

void DrawStrokeString(Driver& d, const TextString& text, i16 size) {
  GraphicsState& s = d.state;
  const i16 x0 = s.curX;
  const i16 y0 = s.curY;
  const u8 n = text.length();
  if (n != 0 && size != 0) {
    const i32 units = size < 0 ? -i32{size} : i32{size};  // 32768 for -32768: products wrap
    i16 ax = 0, ay = 0;  // per-character offset: a column goes down at the same x
    if (size < 0) {
      ax = Wrap16(-kCellUnits * units);
      ay = Wrap16(kColumnUnits * units);
      MoveBy(d, Wrap16(kCellUnits * units), Wrap16(-kColumnUnits * units));
    }
    const i16 overlineRise = Wrap16(kOverlineUnits * units);
    const i16 overlineLength = Wrap16(kCellUnits * units);
    for (u16 i = 0; i < n; ++i) {
      MoveBy(d, ax, ay);
      const u8 c = text.character(i);
      if (c & 0x80) {
        const i16 cx = s.curX, cy = s.curY;
        s.curY = Sub16(cy, overlineRise);
        LineRel(d, overlineLength, 0);
        s.curX = cx;
        s.curY = cy;
      }
      const u8 k = c & 0x7F;
      bool symbol = false;
      if (s.symbolPending != 0) {
        s.symbolPending = 0;
        symbol = k < kSymbolCodes;
      }
      DrawStrokeGlyph(d, symbol ? SymbolStrokeFont[k] : StrokeFont[k], units);
    }
  }
  s.curX = x0;
  s.curY = y0;
  s.symbolPending = 0;
}

void DrawTextSized(Driver& d, FarPtr text, i16 x, i16 y, i16 size) {
  DrawTextSizedString(d, TextString(d.guest, text), x, y, size);
}

void DrawTextSizedRel(Driver& d, FarPtr text, i16 dx, i16 dy, i16 size) {
  // No escape test here: an escape string is an empty string that moves the position.
  const TextString string(d.guest, text);
  MoveBy(d, dx, dy);
  if (HandsOverToBitmap(d, string, size)) {
    DrawBitmapString(d, string);
    d.state.symbolPending = 0;
    return;
  }
  DrawStrokeString(d, string, size);
}

void DrawCTextSized(Driver& d, i16 lengthLimit, FarPtr text, i16 x, i16 y, i16 size) {
  d.state.curX = x;
  d.state.curY = y;
  CopyCString(d, lengthLimit, text);
  DrawTextSizedString(d, TextString(d.text.textCopyBuffer), x, y, size);
}

void DrawCTextSizedRel(Driver& d, i16 lengthLimit, FarPtr text, i16 dx, i16 dy, i16 size) {
  MoveBy(d, dx, dy);
  CopyCString(d, lengthLimit, text);
  DrawTextSizedString(d, TextString(d.text.textCopyBuffer), d.state.curX, d.state.curY, size);
}

}  // namespace pc98drv::internal
