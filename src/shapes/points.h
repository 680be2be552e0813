// Lists of points.
#pragma once

#include "driver/driver.h"

namespace pc98drv::internal {

// points.cpp: each point clipped and mapped by PlotClipped, in the current colour and mode.
void PlotPoints(Driver& d, i16 count, FarPtr list);

// Pairs of a point list beyond which nothing is read (the base pair counts as one).
inline constexpr i16 kMaxPointPairs = 8190;

}  // namespace pc98drv::internal
