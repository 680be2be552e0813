// The driver object: one GraphicsState, the colour state, the bound writers and the subsystem
// records, over a machine that is passed in. A program or an emulator drives it with the typed
// entry functions declared in each subsystem's header; the dispatcher calls the same functions.
#pragma once

#include <array>
#include <vector>

#include "display/video_memory.h"
#include "frame/graphics_state.h"
#include "interact/interact_state.h"
#include "machine/machine.h"
#include "raster/write_mode.h"
#include "shapes/shape_state.h"
#include "text/text_state.h"

namespace pc98drv {

struct ColorState {
  u8 hwColor = 0xFF;  // HardwareColorCode; only bits 0..3 are examined
  WriteMode writeMode = WriteMode::Or;
  std::array<u8, 16> activeColorMap = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
};

class Driver {
 public:
  // `codeSegment` is where the image's code segment was loaded.
  Driver(Machine& machine, u16 codeSegment);
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  Machine& machine;
  Memory& memory;
  VideoMemory video;
  u16 codeSegment;
  u16 dataSegment;

  GraphicsState state;
  DeviceLimits limits;
  ColorState color;
  const ModeWriters* writers;  // the row bound by the last mode switch
  TextState text;
  ShapeState shapes;
  InteractState interact;
  u16 scaleTableParagraphs = 0;  // size of the scale table block; bounds every table write

  // Entries whose handlers are still marked "not built yet" note each call here.
  std::vector<u8> notBuiltCalls;
};

// The mark carried by a handler whose behaviour belongs to later work.
void NotBuiltYet(Driver& driver, u8 entryIndex);

}  // namespace pc98drv
