/*
 * Turns a colour number into the stored index and its hardware code.
 */
#include "raster/color.h"

namespace pc98drv::internal {

u8 GetColor(Driver& d) {
  return d.state.colorIndex;
}

void SetColor(Driver& d, u16 color) {
  const u8 c = LowByte(color);
  if (c > 15) return;
  // The mapped index is stored, so GetColor may not return the number passed here.
  d.state.colorIndex = d.color.activeColorMap[c];
  d.color.hwColor = ColorCodeTable[d.state.colorIndex & 15];
}

}  // namespace pc98drv::internal
