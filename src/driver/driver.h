// The driver object: one GraphicsState, the colour state, the bound writers and the subsystem
// records, over a machine that is passed in: the built-in models, or an emulator's memory and
// services (machine/platform.h). A program or an emulator drives it with the typed
// entry functions declared in each subsystem's header; the dispatcher calls the same functions.
// This folder is plain data over the machine model: nothing here includes a folder above it.
#pragma once

#include <array>
#include <cassert>

#include "driver/graphics_state.h"
#include "driver/interact_state.h"
#include "driver/mode_writers.h"
#include "driver/text_state.h"
#include "driver/video_memory.h"
#include "machine/platform.h"
#if !PC98DRV_REAL_MODE
#include "machine/machine.h"
#endif

namespace pc98drv::internal {

// The colour record: the hardware code and write mode in force, and the colour map.
struct ColorState {
  u8 hwColor = 0xFF;  // HardwareColorCode; only bits 0..3 are examined
  WriteMode writeMode = WriteMode::Or;
  std::array<u8, 16> activeColorMap = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
};

// What the driver keeps, the same in every build: the graphics state, the limits, the colour
// state, the writers the last mode switch bound and the subsystem records.
struct DriverRecords {
  GraphicsState state;
  DeviceLimits limits;
  ColorState color;
  const ModeWriters* writers = nullptr;  // the row bound by the last mode switch
  TextState text;
  InteractState interact;
  u16 scaleTableParagraphs = 0;  // size of the scale table block; bounds every table write
};

#if PC98DRV_REAL_MODE

// The real-mode driver: one object in the image's data segment, constant-initialised by the
// load image itself (no constructor runs), over the machine it runs on; InitDriver's entry
// fills in the segments it was loaded at.
class Driver : public DriverRecords {
 public:
  constexpr explicit Driver(const ModeWriters& loadWriters) { writers = &loadWriters; }
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  Platform platform;  // int 21h, int 18h, OUT, CLI and STI
  VideoMemory video;  // the planes and the text layer at their segments
  GuestMemory guest;  // guest addresses as they are
  u16 codeSegment = 0;
  u16 dataSegment = 0;
};

#else

class Driver : public DriverRecords {
 public:
  // `codeSeg` is where the image's code segment was loaded; `loadWriters` is the row of the
  // normal write mode, the mode in force at load time (raster/write_mode.h: WritersFor).
  Driver(const Platform& services, u16 codeSeg, const ModeWriters& loadWriters);
  Driver(Machine& machine, u16 codeSeg, const ModeWriters& loadWriters)
      : Driver(machine.platform(), codeSeg, loadWriters) {}
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;
  // Every later plane, text-layer and guest access goes to `where`, which is made over this
  // driver's 1 MiB; the bytes are not copied.
  void setVideoMemory(const VideoMemory& where) {
    assert(where.flat() == memory.data());
    video = where;
  }

  Platform platform;  // every DOS, BIOS, port and interrupt-flag request goes here
  Memory& memory;     // the 1 MiB; the driver reaches guest data through `guest`
  VideoMemory video;  // the planes and the text layer: the 1 MiB's windows or the caller's
  GuestMemory guest;  // guest addresses through LocateGuestAddress, video memory included
  u16 codeSegment;
  u16 dataSegment;
};

#endif

}  // namespace pc98drv::internal
