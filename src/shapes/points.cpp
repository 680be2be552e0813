#include "shapes/points.h"

namespace pc98drv {

void DotGrid(Driver& d, i16) { NotBuiltYet(d, 25); }
void DotGridAt(Driver& d, i16, i16, i16) { NotBuiltYet(d, 26); }
void PlotPoints(Driver& d, i16, FarPtr) { NotBuiltYet(d, 27); }

}  // namespace pc98drv
