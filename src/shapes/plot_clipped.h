// The clipped single point of the ovals and point lists.
#pragma once

#include "driver/driver.h"

namespace pc98drv::internal {

// plot_clipped.cpp: one point at an offset from the current position, logical units: clipped to the
// window, mapped and written by WritePixel. The current position is left alone.
void PlotClipped(Driver& d, i16 dx, i16 dy);

}  // namespace pc98drv::internal
