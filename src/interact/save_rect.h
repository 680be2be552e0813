// Saving a screen rectangle of the planes A800h, B000h and B800h into the work buffer and putting
// it back once. Screen pixels and whole bytes: no clip window, origin, scale, colour or mode.
#pragma once

#include "driver/driver.h"

namespace pc98drv::internal {

// Planes saved, in the order of the saved image: B800h, B000h, A800h. E000h is left alone.
inline constexpr int kSavedPlanes[3] = {2, 1, 0};

void SaveRect(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2);
void RestoreRect(Driver& d);

// A saved rectangle that lies inside the displayed rows, within single screen rows, and whose
// image fits the work buffer. SaveRect makes only such records; RestoreRect and a restored save
// state check again because the fields can have been written by other means since.
bool SavedRectFits(u16 offset, u32 bytes, u32 rows);

}  // namespace pc98drv::internal
