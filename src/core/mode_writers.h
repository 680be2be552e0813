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

// The mode-following writers. Each takes screen pixels and trusts its caller's clipping.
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
