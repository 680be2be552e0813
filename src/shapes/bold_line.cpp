#include "shapes/bold_line.h"

namespace pc98drv {

void BoldLine(Driver& d, i16, i16, i16, i16) { NotBuiltYet(d, 19); }
void BoldLineRel(Driver& d, i16, i16) { NotBuiltYet(d, 20); }

}  // namespace pc98drv
