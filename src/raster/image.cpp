#include "raster/image.h"

#include "raster/write_mode.h"

namespace pc98drv {

void PutImageRel(Driver& d, FarPtr, i16, i16, i16, i16, i16, i16, u16) { NotBuiltYet(d, 32); }

template <class Op>
void WriteImageRowsWith(Driver&, FarPtr, i16, i16, i16, i16) {}

template void WriteImageRowsWith<OrOp>(Driver&, FarPtr, i16, i16, i16, i16);
template void WriteImageRowsWith<XorOp>(Driver&, FarPtr, i16, i16, i16, i16);

}  // namespace pc98drv
