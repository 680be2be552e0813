/*
 * Copies colour index, scale, position, clip window and origin into one slot inside the graphics
 * state and back again. There is a single slot, so a second save replaces the first.
 */
#include "raster/color.h"
#include "state/state_entries.h"

namespace pc98drv::internal {

void SaveState(Driver& d) {
  const GraphicsState& s = d.state;
  // The initialiser is positional: its order must match the fields of SavedSettings.
  d.state.savedState = {s.colorIndex, s.scale,    s.curX,     s.curY,    s.clipXMin,
                        s.clipYMin,   s.clipXMax, s.clipYMax, s.originX, s.originY};
}

void RestoreState(Driver& d) {
  const SavedSettings saved = d.state.savedState;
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

}  // namespace pc98drv::internal
