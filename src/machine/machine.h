// The PC-9801 under the driver: memory with its planes and text layer, DOS, the display BIOS
// with the mode port, and the processor's interrupt flag. Passed to the driver; never global.
#pragma once

#include <span>

#include "machine/display_bios.h"
#include "machine/dos.h"
#include "machine/memory.h"
#include "machine/platform.h"

namespace pc98drv {

struct Machine {
  Machine() = default;  // its own 1 MiB
  // The built-in models over an emulator's memory; DOS lays its arena into those bytes.
  explicit Machine(std::span<u8> bytes) : memory(bytes) {}

  Memory memory;
  Dos dos{memory};
  DisplayBios bios{memory};
  InterruptFlag interrupts;

  // The built-in models as the driver's services.
  Platform platform() { return {memory, dos, bios, interrupts}; }
};

}  // namespace pc98drv
