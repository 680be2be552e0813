#include "shapes/bold_line.h"

#include "shapes/line.h"

namespace pc98drv::internal {

void BoldLine(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2) {
  ThroughRelative(d, x1, y1, x2, y2, BoldLineRel);
}

// Every stroke goes through LineRel or Line, so each is clipped, mapped and rasterised as a
// solid line. The side strokes stand `scale` logical units off, one screen pixel at scales 1 and 2;
// above that they would fall on the centre stroke's pixels and only the centre is drawn.
void BoldLineRel(Driver& d, i16 dx, i16 dy) {
  GraphicsState& s = d.state;
  const i16 u = AsSigned(s.scale);
  if (u > 2) {
    LineRel(d, dx, dy);
    return;
  }
  const i16 x0 = s.curX, y0 = s.curY;
  if (dx == 0) {
    s.curX = Sub16(x0, u);
    LineRel(d, 0, dy);  // left, downward from the start row
    s.curX = Add16(s.curX, Wrap16(2 * i32{u}));
    LineRel(d, 0, Sub16(0, dy));  // right, drawn back to the start row
    s.curX = Sub16(s.curX, u);
    LineRel(d, 0, dy);  // centre
    return;
  }
  if (dy == 0) {
    s.curY = Sub16(y0, u);
    LineRel(d, dx, 0);  // upper
    s.curY = Add16(s.curY, Wrap16(2 * i32{u}));
    LineRel(d, Sub16(0, dx), 0);  // lower, drawn back to the start column
    s.curY = Sub16(s.curY, u);
    LineRel(d, dx, 0);  // centre
    return;
  }
  const int adx = Magnitude(int{dx}), ady = Magnitude(int{dy});
  int entry = adx < ady ? 1 : adx > ady ? 0 : ((dx < 0) != (dy < 0) ? 2 : 3);
  if (u != 1) entry += 4;
  const DirectionOffsets& o = DirectionOffsetTable[entry];
  const i16 x1 = Add16(x0, dx), y1 = Add16(y0, dy);
  Line(d, Add16(x0, o[0]), Add16(y0, o[1]), Add16(x1, o[2]), Add16(y1, o[3]));
  Line(d, Add16(x0, o[4]), Add16(y0, o[5]), Add16(x1, o[6]), Add16(y1, o[7]));
  Line(d, x0, y0, x1, y1);
}

}  // namespace pc98drv::internal
