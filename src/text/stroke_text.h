// Scalable text in the stroke font and the symbol set.
#pragma once

#include "frame/driver.h"

namespace pc98drv {

void DrawTextSized(Driver& d, FarPtr text, i16 x, i16 y, i16 size);
void DrawTextSizedRel(Driver& d, FarPtr text, i16 dx, i16 dy, i16 size);
void DrawCTextSized(Driver& d, i16 lengthLimit, FarPtr text, i16 x, i16 y, i16 size);
void DrawCTextSizedRel(Driver& d, i16 lengthLimit, FarPtr text, i16 dx, i16 dy, i16 size);

}  // namespace pc98drv
