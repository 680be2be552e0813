// The solid line rasteriser on screen pixels.
#pragma once

#include "driver/driver.h"

namespace pc98drv::internal {

// Callers keep both ends on the screen, a horizontal line left to right and a vertical line top
// to bottom; sloped lines may come in either order and draw the same pixels.
inline void RasterLine(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2) {
  d.writers->rasterLine(d, x1, y1, x2, y2);
}
template <class Op>
void RasterLineWith(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2);

// The rows of a filled shape, each exactly as RasterLine draws it, the plane loop entered once
// per row with the row's word masks. Rows off the screen take RasterLine's guarded row path.
inline void WriteRowSpans(Driver& d, const RowSpan* spans, int count) {
  d.writers->writeRowSpans(d, spans, count);
}
template <class Op>
void WriteRowSpansWith(Driver& d, const RowSpan* spans, int count);

}  // namespace pc98drv::internal
