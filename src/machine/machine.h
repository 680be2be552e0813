// The PC-9801 under the driver: memory with its planes and text layer, DOS, the display BIOS
// with the mode port, and the processor's interrupt flag. Passed to the driver; never global.
#pragma once

#include "machine/display_bios.h"
#include "machine/dos.h"
#include "machine/memory.h"

namespace pc98drv {

struct Machine {
  Memory memory;
  Dos dos{memory};
  DisplayBios bios{memory};
  InterruptFlag interrupts;
};

}  // namespace pc98drv
