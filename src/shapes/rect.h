// The rectangle entries in logical units: clamp to the clip window, map, and hand the screen
// rectangle to its pixel writer.
#pragma once

#include "driver/driver.h"

namespace pc98drv::internal {

// rect.cpp
void EraseRect(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2);
void FillRect(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2);
void InvertRect(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2);

}  // namespace pc98drv::internal
