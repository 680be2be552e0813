#include "state/state_entries.h"

namespace pc98drv::internal {

// Stored as given: the caller keeps min <= max, and the drawing entries cope when it does not.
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

void GetScreenLimits(Driver& d, FarPtr maxX, FarPtr maxY) {
  d.guest.store16(maxX, d.limits.maxX);
  d.guest.store16(maxY, d.limits.maxY);
}

}  // namespace pc98drv::internal
