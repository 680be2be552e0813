// Dot grids and point lists.
#pragma once

#include "frame/driver.h"

namespace pc98drv {

void DotGrid(Driver& d, i16 spacing);
void DotGridAt(Driver& d, i16 spacing, i16 xOffset, i16 yOffset);
void PlotPoints(Driver& d, i16 count, FarPtr list);

}  // namespace pc98drv
