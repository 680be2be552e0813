// One-bit host images drawn into the planes.
//
//   PutImageRel     the entry: move, clip in whole rows and image bytes, orient, draw
//   OrientImage     turns or mirrors the source into the work buffer
//   WriteImageRows  the mode-following writer of aligned and unaligned rows
#pragma once

#include "frame/driver.h"

namespace pc98drv {

void PutImageRel(Driver& d, FarPtr image, i16 rows, i16 bytesPerRow, i16 dx, i16 dy, i16 lastColumn,
                 i16 lastRow, u16 orientation);

// Work buffer offsets of the oriented images: a turned result, and a top-to-bottom mirrored copy.
inline constexpr u16 kImageTurnOffset = 0x0000;
inline constexpr u16 kImageMirrorOffset = 0x2000;
// (lastColumn + 9) x (lastRow + 9) at most this keeps an orientation below the mirror copy.
inline constexpr u32 kOrientLimit = 65527;

// Builds the turned or mirrored image of the source at `image` in the work buffer and points
// `image` at it. Returns false, leaving `image` alone and the work buffer untouched, for a source
// past the orientation limit or when no work buffer is allocated.
bool OrientImage(Driver& d, FarPtr& image, i16 lastColumn, i16 lastRow, u16 orientation);

// Draws `rows` rows of `bytes` bytes, read back to back from `source`, with the top-left pixel at
// screen (x, y). Callers keep every touched byte on the screen; rows and bytes that would leave
// it are not drawn.
inline void WriteImageRows(Driver& d, FarPtr source, i16 rows, i16 bytes, i16 x, i16 y) {
  d.writers->writeImageRows(d, source, rows, bytes, x, y);
}
template <class Op>
void WriteImageRowsWith(Driver& d, FarPtr source, i16 rows, i16 bytes, i16 x, i16 y);

}  // namespace pc98drv
