/*
 * Switches drawing between OR and XOR by pointing the driver at a table of writers instantiated
 * for that policy. The three entries differ only in the arguments they pass to SwitchMode.
 */
#include "raster/write_mode.h"

#include "raster/color.h"
#include "raster/dashed_line.h"
#include "raster/glyph.h"
#include "raster/image_rows.h"
#include "raster/line.h"
#include "raster/pixels.h"

namespace pc98drv::internal {
namespace {

template <class Op>
constexpr ModeWriters MakeRow() {
  // Matched by position, so the order must follow ModeWriters.
  return {&WritePixelWith<Op>,     &FillRectPixelsWith<Op>,   &RasterLineWith<Op>,
          &WriteImageRowsWith<Op>, &RasterDashedLineWith<Op>, &DrawGlyph8x8With<Op>,
          &WriteRowSpansWith<Op>};
}

// One step with interrupts masked: the map, the colour code where it changes, and the writers.
void SwitchMode(Driver& d, WriteMode mode, bool highlight) {
  // Keeps an interrupt handler from seeing the new map beside the old writers.
  d.platform.interrupts.disable();
  if (highlight) {
    // Starts at 1, so entry 0 keeps its mapping.
    for (int i = 1; i < 16; ++i) d.color.activeColorMap[i] = DefaultColorMap[15];
    d.color.hwColor = ColorCodeTable[DefaultColorMap[15]];
  } else {
    d.color.activeColorMap = DefaultColorMap;
  }
  d.color.writeMode = mode;
  d.writers = &WritersFor(mode);
  d.platform.interrupts.enable();
}

}  // namespace

// WritersFor picks index 1 for Xor, so OrOp must come first.
constinit const ModeWriters kModeWriterRows[2] = {MakeRow<OrOp>(), MakeRow<XorOp>()};

void SetNormalMode(Driver& d) {
  SwitchMode(d, WriteMode::Or, false);
}
void SetXorMode(Driver& d) {
  SwitchMode(d, WriteMode::Xor, false);
}
void SetHighlightXorMode(Driver& d) {
  SwitchMode(d, WriteMode::Xor, true);
}

}  // namespace pc98drv::internal
