// One-bit images in the caller's memory, drawn into the planes.
//
//   PutImageRel     the entry: move, clip in whole rows and image bytes, orient, draw
//   OrientImage     turns or mirrors the source into the work buffer
// Both in put_image.cpp; the rows go to the writer WriteImageRows (raster/image_rows.h).
#pragma once

#include <cstdint>

#include "driver/driver.h"

namespace pc98drv::internal {

void PutImageRel(Driver& d, FarPtr image, i16 rows, i16 bytesPerRow, i16 dx, i16 dy, i16 lastColumn,
                 i16 lastRow, u16 orientation);

// Work buffer offsets of the oriented images: a turned result, and a top-to-bottom mirrored copy.
inline constexpr u16 kImageTurnOffset = 0x0000;
inline constexpr u16 kImageMirrorOffset = 0x2000;
// (lastColumn + 9) x (lastRow + 9) at most this keeps an orientation below the mirror copy.
inline constexpr u32 kOrientLimit = 65527;

// Whether a source of lastColumn + 1 pixels by lastRow + 1 rows may be oriented. The product is
// taken in full: in 32 bits it wraps for columns and rows near FFFFh and would let through a
// source of four thousand million pixels.
constexpr bool WithinOrientLimit(u16 lastColumn, u16 lastRow) {
  return static_cast<std::uint64_t>(lastColumn + 9u) * (lastRow + 9u) <= kOrientLimit;
}

// Builds the turned or mirrored image of the source at `image` in the work buffer and points
// `image` at it. Returns false, leaving `image` alone and the work buffer untouched, for a source
// past the orientation limit or when no work buffer is allocated.
bool OrientImage(Driver& d, FarPtr& image, i16 lastColumn, i16 lastRow, u16 orientation);

}  // namespace pc98drv::internal
