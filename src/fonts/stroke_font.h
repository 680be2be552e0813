// The stroke fonts: StrokeFont for codes 00h..7Fh and SymbolStrokeFont for the large symbols
// 00h..1Fh, both pointing into one block of glyph data.
#pragma once

#include <array>
#include <span>

#include "machine/word.h"

namespace pc98drv::internal {

// A glyph is a run of stroke words ended by a word of 0. Each word is one step of the pen in
// font units, y growing downward:
//   bits 0..7   dx, signed -128..127
//   bits 8..14  dy, signed -64..63 (bit 14 the sign)
//   bit 15      1: draw a line over the step; 0: move without drawing
// A pen-up step of (0, 0) cannot be stored: it would read as the end word.
inline constexpr u16 kStrokeEnd = 0x0000;
inline constexpr u16 kStrokePen = 0x8000;

constexpr int StrokeDx(u16 word) {
  return ((word & 0xFF) ^ 0x80) - 0x80;
}
constexpr int StrokeDy(u16 word) {
  return ((word >> 8 & 0x7F) ^ 0x40) - 0x40;
}
constexpr bool StrokePenDown(u16 word) {
  return (word & kStrokePen) != 0;
}
static_assert(StrokeDx(0x80FC) == -4 && StrokeDy(0xF900) == -7 && StrokeDy(0x0308) == 3);

inline constexpr int kStrokeCodes = 128;
inline constexpr int kSymbolCodes = 32;

// Byte offsets of each code's glyph in StrokeGlyphData.
extern const std::array<u16, kStrokeCodes> StrokeFont;
extern const std::array<u16, kSymbolCodes> SymbolStrokeFont;
// The glyph data as 16-bit words; word i lies at byte offset 2 i.
extern const std::span<const u16> StrokeGlyphData;

}  // namespace pc98drv::internal
