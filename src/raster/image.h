// One-bit host images drawn into the planes.
#pragma once

#include "frame/driver.h"

namespace pc98drv {

void PutImageRel(Driver& d, FarPtr image, i16 rows, i16 bytesPerRow, i16 dx, i16 dy,
                 i16 lastColumn, i16 lastRow, u16 orientation);

inline void WriteImageRows(Driver& d, FarPtr source, i16 rows, i16 bytes, i16 x, i16 y) {
  d.writers->writeImageRows(d, source, rows, bytes, x, y);
}
template <class Op>
void WriteImageRowsWith(Driver& d, FarPtr source, i16 rows, i16 bytes, i16 x, i16 y);

}  // namespace pc98drv
