#include "shapes/thick_line.h"

namespace pc98drv {

void ThickLine(Driver& d, i16, i16, i16, i16, i16, u16) { NotBuiltYet(d, 41); }
void ThickLineRel(Driver& d, i16, i16, i16, u16) { NotBuiltYet(d, 42); }

}  // namespace pc98drv
