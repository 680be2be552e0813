#include "frame/state_entries.h"

#include "raster/color.h"

namespace pc98drv {

void MoveTo(Driver& d, i16 x, i16 y) {
  d.state.curX = x;
  d.state.curY = y;
}

void MoveRel(Driver& d, i16 dx, i16 dy) {
  d.state.curX = Add16(d.state.curX, dx);
  d.state.curY = Add16(d.state.curY, dy);
}

// Stored as given: the host keeps min <= max, and the drawing entries cope when it does not.
void SetClipWindow(Driver& d, i16 xmin, i16 ymin, i16 xmax, i16 ymax) {
  d.state.clipXMin = xmin;
  d.state.clipYMin = ymin;
  d.state.clipXMax = xmax;
  d.state.clipYMax = ymax;
}

void SetOrigin(Driver& d, i16 x, i16 y) {
  d.state.originX = x;
  d.state.originY = y;
}

void GetScreenLimits(Driver& d, FarPtr maxXWord, FarPtr maxYWord) {
  d.memory.store16(maxXWord, d.limits.maxX);
  d.memory.store16(maxYWord, d.limits.maxY);
}

FarPtr GetWorkBuffer(Driver& d) {
  return d.limits.workBuffer;
}

void SaveState(Driver& d) {
  const GraphicsState& s = d.state;
  d.state.savedState = {s.colorIndex, s.scale,    s.curX,     s.curY,    s.clipXMin,
                        s.clipYMin,   s.clipXMax, s.clipYMax, s.originX, s.originY};
}

void RestoreState(Driver& d) {
  const SavedState saved = d.state.savedState;
  d.state.colorIndex = saved.color;
  // Through SetColor, so the map in force now decides: under the highlight map 1..15 give 15.
  SetColor(d, saved.color);
  d.state.scale = saved.scale;
  d.state.curX = saved.curX;
  d.state.curY = saved.curY;
  d.state.clipXMin = saved.clipXMin;
  d.state.clipYMin = saved.clipYMin;
  d.state.clipXMax = saved.clipXMax;
  d.state.clipYMax = saved.clipYMax;
  d.state.originX = saved.originX;
  d.state.originY = saved.originY;
}

void NoOperation(Driver&, u16, u16, u16) {}

}  // namespace pc98drv
