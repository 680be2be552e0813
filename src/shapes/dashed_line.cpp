#include "shapes/dashed_line.h"

#include "display/scale.h"
#include "raster/dashed_line.h"
#include "raster/pixels.h"
#include "shapes/line.h"

namespace pc98drv::internal {

using Point = LogicalPoint;

void DashedLine(Driver& d, i16 x1, i16 y1, i16 x2, i16 y2) {
  ThroughRelative(d, x1, y1, x2, y2, DashedLineRel);
}

void DashedLineRel(Driver& d, i16 dx, i16 dy) {
  auto [a, b] = SegmentFromPosition(d, dx, dy);

  // Every segment, axis-parallel and single points included, goes through the region-code
  // clipper.
  if (!ClipSegment(d, a, b)) return;
  const Point p1{MapX(d, a.x), MapY(d, a.y)};
  const Point p2{MapX(d, b.x), MapY(d, b.y)};
  if (p1.x == p2.x && p1.y == p2.y) {
    WritePixel(d, p1.x, p1.y);  // a single pixel is drawn undashed
  } else {
    RasterDashedLine(d, p1.x, p1.y, p2.x, p2.y);
  }
}

}  // namespace pc98drv::internal
