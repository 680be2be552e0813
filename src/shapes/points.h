// Dot grids over the clip window and lists of points.
#pragma once

#include "frame/driver.h"

namespace pc98drv {

// points.cpp: single pixels in the current colour and write mode. The grids step in screen
// pixels from the window's mapped corner; the point list clips and maps each point.
void DotGrid(Driver& d, i16 spacing);
void DotGridAt(Driver& d, i16 spacing, i16 xOffset, i16 yOffset);
void PlotPoints(Driver& d, i16 count, FarPtr list);

// Pairs of a point list beyond which nothing is read (the base pair counts as one).
inline constexpr i16 kMaxPointPairs = 8190;

}  // namespace pc98drv
