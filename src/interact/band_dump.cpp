#include "interact/band_dump.h"

namespace pc98drv {

void DumpBand(Driver& d, i16, i16, FarPtr) { NotBuiltYet(d, 51); }

}  // namespace pc98drv
