#include "raster/color.h"

namespace pc98drv {
namespace {

// One step with interrupts masked: the map, the colour code where it changes, and the writers.
void SwitchMode(Driver& d, WriteMode mode, bool highlight) {
  d.machine.interrupts.disable();
  if (highlight) {
    for (int i = 1; i < 16; ++i) d.color.activeColorMap[i] = DefaultColorMap[15];
    d.color.hwColor = ColorCodeTable[DefaultColorMap[15]];
  } else {
    d.color.activeColorMap = DefaultColorMap;
  }
  d.color.writeMode = mode;
  d.writers = &WritersFor(mode);
  d.machine.interrupts.enable();
}

}  // namespace

u8 GetColor(Driver& d) {
  return d.state.colorIndex;
}

void SetColor(Driver& d, u16 color) {
  const u8 c = LowByte(color);
  if (c > 15) return;
  d.state.colorIndex = d.color.activeColorMap[c];
  d.color.hwColor = ColorCodeTable[d.state.colorIndex & 15];
}

void SetNormalMode(Driver& d) {
  SwitchMode(d, WriteMode::Or, false);
}
void SetXorMode(Driver& d) {
  SwitchMode(d, WriteMode::Xor, false);
}
void SetHighlightXorMode(Driver& d) {
  SwitchMode(d, WriteMode::Xor, true);
}

}  // namespace pc98drv
