// The graphics cursor: an arrow with save-under, or a crosshair.
#pragma once

#include "frame/driver.h"

namespace pc98drv {

void SetCursor(Driver& d, u16 show, i16 x, i16 y);
void SetCursorStyle(Driver& d, u16 style, i16 size);

}  // namespace pc98drv
