// Saving a screen rectangle into the work buffer and putting it back.
#pragma once

#include "frame/driver.h"

namespace pc98drv {

void SaveRect(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2);
void RestoreRect(Driver& d);

}  // namespace pc98drv
