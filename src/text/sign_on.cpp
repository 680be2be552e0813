// The sign-on display: the driver's name and version text in the 8 x 8 font at the top of the
// screen, read from the image's data segment.

#include "text/sign_on.h"

#include "driver/image_head.h"
#include "fonts/bitmap_font.h"
#include "raster/glyph.h"

namespace pc98drv::internal {
namespace {

inline constexpr i16 kCell = 8;  // screen pixels per character
// The sign-on line: the bottom row of its glyphs, on the screen directly.
inline constexpr i16 kSignOnRow = 28;

// Draws a NUL-terminated text of the data segment from cell x on; returns the next cell. The
// scan is bounded by the room the image reserves for the text.
i16 SignOnText(Driver& d, u16 offset, u16 room, i16 x) {
  for (u16 i = 0; i < room; ++i) {
    const u8 b = d.guest.load8(d.dataSegment, static_cast<u16>(offset + i)) & 0x7F;
    if (b == 0) break;
    if (b >= kFirstBitmapCode) DrawGlyph8x8(d, b, x, kSignOnRow);
    x = Add16(x, kCell);
  }
  return x;
}

}  // namespace

void ShowSignOn(Driver& d) {
  // The name, then the version text with its CR LF on the same line: 58 cells, ending at x 464.
  const i16 x = SignOnText(d, kDriverNameOffset, kVersionTextOffset - kDriverNameOffset, 0);
  SignOnText(d, kVersionTextOffset, kPaletteTableOffset - kVersionTextOffset, x);
}

}  // namespace pc98drv::internal
