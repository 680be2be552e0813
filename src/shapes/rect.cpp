/*
 * A logical rectangle is cut to the clip window, its edges are turned into offsets from the
 * window's corner, scaled and moved to the origin, and the result goes to one of three pixel
 * writers.
 */
#include "shapes/rect.h"

#include "display/scale.h"
#include "raster/pixels.h"

namespace pc98drv::internal {
namespace {

// Clamps a logical rectangle to the clip window and maps it; false when nothing is drawn.
bool MapRect(const Driver& d, i16& x1, i16& y1, i16& x2, i16& y2) {
  const GraphicsState& s = d.state;
  // Corners must come ordered: a reversed pair draws nothing and is not swapped, while x1 == x2
  // still gives one column.
  if (x1 > x2 || x1 > s.clipXMax || x2 < s.clipXMin) return false;
  if (y1 > y2 || y1 > s.clipYMax || y2 < s.clipYMin) return false;
  i16 left = x1 > s.clipXMin ? Sub16(x1, s.clipXMin) : i16{0};
  i16 right = Sub16(x2 <= s.clipXMax ? x2 : s.clipXMax, s.clipXMin);
  i16 top = y1 > s.clipYMin ? Sub16(y1, s.clipYMin) : i16{0};
  i16 bottom = Sub16(y2 <= s.clipYMax ? y2 : s.clipYMax, s.clipYMin);
  // Scaling follows the clamp, so it sees only offsets within the window. At divisor 1, with
  // window 100..300 and origin 20, x 130..500 gives offsets 30..200, then columns 50..220.
  left = ScaleOffset(d, left);
  right = ScaleOffset(d, right);
  top = ScaleOffset(d, top);
  bottom = ScaleOffset(d, bottom);
  x1 = Add16(s.originX, left);
  x2 = Add16(s.originX, right);
  y1 = Add16(s.originY, top);
  y2 = Add16(s.originY, bottom);
  return true;
}

}  // namespace

void EraseRect(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2) {
  // The by-value parameters are overwritten with inclusive screen coordinates, so the caller's
  // values stay logical.
  if (MapRect(d, x1, y1, x2, y2)) EraseRectPixels(d, x1, y1, x2, y2);
}
void FillRect(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2) {
  if (MapRect(d, x1, y1, x2, y2)) FillRectPixels(d, x1, y1, x2, y2);
}
void InvertRect(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2) {
  if (MapRect(d, x1, y1, x2, y2)) InvertRectPixels(d, x1, y1, x2, y2);
}

}  // namespace pc98drv::internal
