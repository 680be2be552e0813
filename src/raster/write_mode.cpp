#include "raster/write_mode.h"

#include "raster/image.h"
#include "raster/line.h"
#include "raster/pixels.h"
#include "shapes/dashed_line.h"
#include "text/bitmap_text.h"

namespace pc98drv {
namespace {

template <class Op>
constexpr ModeWriters MakeRow() {
  return {&WritePixelWith<Op>,     &FillRectPixelsWith<Op>,   &RasterLineWith<Op>,
          &WriteImageRowsWith<Op>, &RasterDashedLineWith<Op>, &DrawGlyph8x8With<Op>};
}

const ModeWriters kRows[2] = {MakeRow<OrOp>(), MakeRow<XorOp>()};

}  // namespace

const ModeWriters& WritersFor(WriteMode mode) {
  return kRows[mode == WriteMode::Xor ? 1 : 0];
}

}  // namespace pc98drv
