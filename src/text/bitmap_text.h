// Text in the 8 x 8 bitmap font.
#pragma once

#include "driver/driver.h"
#include "text/text_string.h"

namespace pc98drv::internal {

// bitmap_text.cpp: the entries. Each sets or moves the current position and leaves it at the
// start of the string.
void DrawText(Driver& d, FarPtr text, i16 x, i16 y);
void DrawTextRel(Driver& d, FarPtr text, i16 dx, i16 dy);
void DrawCText(Driver& d, i16 lengthLimit, FarPtr text, i16 x, i16 y);
void DrawCTextRel(Driver& d, i16 lengthLimit, FarPtr text, i16 dx, i16 dy);

// bitmap_text.cpp: the shared body of DrawText and DrawTextRel, at the current position, with
// the whole-string row test and the per-character column test against the clip window.
void DrawBitmapString(Driver& d, const TextString& text);
// bitmap_text.cpp: copies up to lengthLimit + 1 (at most 255) bytes of a NUL-terminated string
// into TextCopyBuffer as a length-prefixed string.
void CopyCString(Driver& d, i16 lengthLimit, FarPtr text);

}  // namespace pc98drv::internal
