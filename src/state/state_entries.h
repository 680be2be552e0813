// Entries that only set or report the graphics state.
#pragma once

#include "driver/driver.h"

namespace pc98drv::internal {

// position.cpp
void MoveTo(Driver& driver, i16 x, i16 y);
void MoveRel(Driver& driver, i16 dx, i16 dy);

// window.cpp
void SetClipWindow(Driver& driver, i16 xmin, i16 ymin, i16 xmax, i16 ymax);
void SetOrigin(Driver& driver, i16 x, i16 y);
void GetScreenLimits(Driver& driver, FarPtr maxX, FarPtr maxY);

// saved_settings.cpp; NoOperation takes its three words and changes nothing.
void SaveState(Driver& driver);
void RestoreState(Driver& driver);
void NoOperation(Driver& driver, u16 a, u16 b, u16 c);

}  // namespace pc98drv::internal
