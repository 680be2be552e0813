// Entering and leaving graphics mode (mode_switch.cpp).
#pragma once

#include "driver/driver.h"

namespace pc98drv::internal {

u16 OpenGraphics(Driver& driver, FarPtr segmentWord, u16 maxScale, FarPtr status);
void CloseGraphics(Driver& driver);
// The text layer blanked, the four planes cleared, then BIOS 12h.
void ClearScreens(Driver& driver);

}  // namespace pc98drv::internal
