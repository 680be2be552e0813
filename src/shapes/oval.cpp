#include "shapes/oval.h"

namespace pc98drv {

void DrawOval(Driver& d, i16, i16, i16, i16, u16) { NotBuiltYet(d, 21); }
void DrawOvalRel(Driver& d, i16, i16, i16, i16, u16) { NotBuiltYet(d, 22); }

}  // namespace pc98drv
