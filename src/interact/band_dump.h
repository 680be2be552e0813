// One-bit-per-pixel copies of screen bands for the host.
#pragma once

#include "frame/driver.h"

namespace pc98drv {

void DumpBand(Driver& d, i16 y, i16 rows, FarPtr descriptor);

}  // namespace pc98drv
