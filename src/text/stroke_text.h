// Scalable text in the stroke font and the symbol set.
#pragma once

#include "driver/driver.h"
#include "text/text_string.h"

namespace pc98drv::internal {

// stroke_text.cpp: the entries. After each call the current position is the string's start; the
// symbol escape (length 0, next byte FFh) given to DrawTextSized only sets symbolPending.
void DrawTextSized(Driver& d, FarPtr text, i16 x, i16 y, i16 size);
void DrawTextSizedRel(Driver& d, FarPtr text, i16 dx, i16 dy, i16 size);
void DrawCTextSized(Driver& d, i16 lengthLimit, FarPtr text, i16 x, i16 y, i16 size);
void DrawCTextSizedRel(Driver& d, i16 lengthLimit, FarPtr text, i16 dx, i16 dy, i16 size);

// stroke_text.cpp: the string in strokes of |size| units per font unit from the current position,
// in a column downwards when size < 0; puts the current position back and clears symbolPending.
void DrawStrokeString(Driver& d, const TextString& text, i16 size);

}  // namespace pc98drv::internal
