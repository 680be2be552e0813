/*
 * Drops a point outside the inclusive clip window before any mapping; an inverted window, min
 * above max, rejects every point.
 */
#include "shapes/plot_clipped.h"

#include "display/scale.h"
#include "raster/pixels.h"

namespace pc98drv::internal {

void PlotClipped(Driver& d, i16 dx, i16 dy) {
  const GraphicsState& s = d.state;
  const i16 px = Add16(s.curX, dx), py = Add16(s.curY, dy);
  if (px > s.clipXMax || py > s.clipYMax || px < s.clipXMin || py < s.clipYMin) return;
  WritePixel(d, MapX(d, px), MapY(d, py));
}

}  // namespace pc98drv::internal
