// The bound writer row: one function pointer per mode-following writer. The driver holds a
// pointer to the row its last mode switch selected; the rows themselves, instantiated over the
// combine policies, live with the writers.
#pragma once

#include "machine/memory.h"

namespace pc98drv::internal {

class Driver;

enum class WriteMode : u8 { Or, Xor };

// One row of a filled shape on the screen, x1 <= x2: what RasterLine draws for (x1, y)-(x2, y).
struct RowSpan {
  i16 x1, x2, y;
};

// The mode-following writers take screen pixels. Their callers clip to the clip window, and the
// caller keeps the window, mapped, on the screen; but the caller's promise is input, not code, so
// no writer trusts it. Each keeps to the screen itself, in every build, decided once per call:
// - writePixel: the offset wraps inside each plane's 32 KB window (RowAddress, PlaneView);
// - fillRectPixels, writeImageRows, drawGlyph8x8: only the part on the screen is written, and
//   a glyph's pixels past the right edge are dropped, never wrapped into the next row;
// - rasterLine, writeRowSpans, rasterDashedLine: a row given right to left or a column bottom to
//   top draws nothing, a row or column only its part on the screen; a sloped walk with an end off
//   the screen draws the full walk's pixels that lie on the screen (raster/line_walk.h).
// What the writers' inner loops trust is what that clip gives them, a run wholly on the screen,
// and that is asserted (PC98DRV_ASSERT, machine/contract.h) where the run is formed.
struct ModeWriters {
  void (*writePixel)(Driver&, i16 x, i16 y);
  void (*fillRectPixels)(Driver&, i16 x1, i16 y1, i16 x2, i16 y2);
  void (*rasterLine)(Driver&, i16 x1, i16 y1, i16 x2, i16 y2);
  void (*writeImageRows)(Driver&, FarPtr source, i16 rows, i16 bytes, i16 x, i16 y);
  void (*rasterDashedLine)(Driver&, i16 x1, i16 y1, i16 x2, i16 y2);
  void (*drawGlyph8x8)(Driver&, u8 c, i16 x, i16 y);  // x, y: left end of the bottom row
  void (*writeRowSpans)(Driver&, const RowSpan* spans, int count);  // RasterLine on each row
};

}  // namespace pc98drv::internal
