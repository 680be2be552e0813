// The image row writer: one-bit rows combined into the planes of the colour.
#pragma once

#include "driver/driver.h"

namespace pc98drv::internal {

// Draws `rows` rows of `bytes` bytes, read back to back from `source`, with the top-left pixel at
// screen (x, y). Callers keep every touched byte on the screen; rows and bytes that would leave
// it are not drawn.
inline void WriteImageRows(Driver& d, FarPtr source, i16 rows, i16 bytes, i16 x, i16 y) {
  d.writers->writeImageRows(d, source, rows, bytes, x, y);
}
template <class Op>
void WriteImageRowsWith(Driver& d, FarPtr source, i16 rows, i16 bytes, i16 x, i16 y);

}  // namespace pc98drv::internal
