#include "shapes/arc.h"

namespace pc98drv {

void DrawArc(Driver& d, i16, i16, i16, i16, i16, i16, i16, i16) { NotBuiltYet(d, 17); }

}  // namespace pc98drv
