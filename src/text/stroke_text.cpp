#include "text/stroke_text.h"

namespace pc98drv {

void DrawTextSized(Driver& d, FarPtr, i16, i16, i16) { NotBuiltYet(d, 39); }
void DrawTextSizedRel(Driver& d, FarPtr, i16, i16, i16) { NotBuiltYet(d, 40); }
void DrawCTextSized(Driver& d, i16, FarPtr, i16, i16, i16) { NotBuiltYet(d, 35); }
void DrawCTextSizedRel(Driver& d, i16, FarPtr, i16, i16, i16) { NotBuiltYet(d, 36); }

}  // namespace pc98drv
