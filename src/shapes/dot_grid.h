// Dot grids over the clip window.
#pragma once

#include "driver/driver.h"

namespace pc98drv::internal {

// dot_grid.cpp: single pixels in the current colour and write mode, stepping in screen pixels
// from the window's mapped corner.
void DotGrid(Driver& d, i16 spacing);
void DotGridAt(Driver& d, i16 spacing, i16 xOffset, i16 yOffset);

}  // namespace pc98drv::internal
