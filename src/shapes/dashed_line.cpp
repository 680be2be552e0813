#include "shapes/dashed_line.h"

#include "raster/write_mode.h"

namespace pc98drv {

void DashedLine(Driver& d, i16, i16, i16, i16) { NotBuiltYet(d, 23); }
void DashedLineRel(Driver& d, i16, i16) { NotBuiltYet(d, 24); }

template <class Op>
void RasterDashedLineWith(Driver&, i16, i16, i16, i16) {}

template void RasterDashedLineWith<OrOp>(Driver&, i16, i16, i16, i16);
template void RasterDashedLineWith<XorOp>(Driver&, i16, i16, i16, i16);

}  // namespace pc98drv
