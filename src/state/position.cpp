/*
 * Stores the current position without clipping it; relative moves add through Add16, and nothing
 * is drawn.
 */
#include "state/state_entries.h"

namespace pc98drv::internal {

void MoveTo(Driver& d, i16 x, i16 y) {
  d.state.curX = x;
  d.state.curY = y;
}

void MoveRel(Driver& d, i16 dx, i16 dy) {
  d.state.curX = Add16(d.state.curX, dx);
  d.state.curY = Add16(d.state.curY, dy);
}

}  // namespace pc98drv::internal
