// Write modes and the writers that follow them. A mode switch selects one row of the table of
// instantiated writers for all of them at once, so no pixel ever tests the mode: each combine is
// a tiny policy and every mode-following writer is a template over it.
#pragma once

#include "machine/memory.h"

namespace pc98drv {

class Driver;

enum class WriteMode : u8 { Or, Xor };

struct OrOp {
  static u8 apply(u8 d, u8 s) { return static_cast<u8>(d | s); }
};
struct XorOp {
  static u8 apply(u8 d, u8 s) { return static_cast<u8>(d ^ s); }
};

// The mode-following writers. Each takes screen pixels and trusts its caller's clipping.
struct ModeWriters {
  void (*writePixel)(Driver&, i16 x, i16 y);
  void (*fillRectPixels)(Driver&, i16 x1, i16 y1, i16 x2, i16 y2);
  void (*rasterLine)(Driver&, i16 x1, i16 y1, i16 x2, i16 y2);
  void (*writeImageRows)(Driver&, FarPtr source, i16 rows, i16 bytes, i16 x, i16 y);
  void (*rasterDashedLine)(Driver&, i16 x1, i16 y1, i16 x2, i16 y2);
  void (*drawGlyph8x8)(Driver&, u8 c, i16 x, i16 y);  // x, y: left end of the bottom row
};

const ModeWriters& WritersFor(WriteMode mode);

}  // namespace pc98drv
