#include "shapes/points.h"

#include <algorithm>

#include "shapes/plot_clipped.h"

namespace pc98drv::internal {

// The base pair is read and plotted whatever the count; later pairs are offsets from it, and
// the first (0, 0) among them ends the list. The current position is put back afterwards.
void PlotPoints(Driver& d, i16 count, FarPtr list) {
  GraphicsState& s = d.state;
  const i16 savedX = s.curX, savedY = s.curY;
  s.curX = AsSigned(d.guest.load16(list.segment, list.offset));
  s.curY = AsSigned(d.guest.load16(list.segment, static_cast<u16>(list.offset + 2)));
  PlotClipped(d, 0, 0);
  const i16 pairs = std::min(count, kMaxPointPairs);
  for (i16 i = 1; i < pairs; ++i) {
    const u16 off = static_cast<u16>(list.offset + 4 * i);
    const i16 dx = AsSigned(d.guest.load16(list.segment, off));
    const i16 dy = AsSigned(d.guest.load16(list.segment, static_cast<u16>(off + 2)));
    if (dx == 0 && dy == 0) break;
    PlotClipped(d, dx, dy);
  }
  s.curX = savedX;
  s.curY = savedY;
}

}  // namespace pc98drv::internal
