// The 8 x 8 bitmap font of the text entries.
#pragma once

#include <array>

#include "machine/word.h"

namespace pc98drv::internal {

inline constexpr u8 kFirstBitmapCode = 0x20;
inline constexpr int kBitmapGlyphs = 96;  // codes 20h..7Fh
inline constexpr int kBitmapGlyphBytes = 8;

// Glyph k at byte (k - 20h) * 8. Byte j is the pixel row j rows above the glyph's bottom row (the
// first byte is the bottom row); bit 7 is the leftmost pixel. Capitals use rows 1..7 and leave the
// bottom row to descenders.
extern const std::array<u8, kBitmapGlyphs * kBitmapGlyphBytes> BitmapFont8x8;

}  // namespace pc98drv::internal
