// The PC-9801 under the driver: memory with its planes and text layer, DOS, the display BIOS
// with the mode port, and the processor's interrupt flag. Passed to the driver; never global.
#pragma once

#include <span>

#include "machine/display_bios.h"
#include "machine/dos.h"
#include "machine/memory.h"
#include "machine/platform.h"
#include "machine/platform_journal.h"

namespace pc98drv::internal {

struct Machine {
  Machine() { Connect(); }  // its own 1 MiB
  // The built-in models over an emulator's memory; DOS lays its arena into those bytes.
  explicit Machine(std::span<u8> bytes) : memory(bytes) { Connect(); }

  Memory memory;
  PlatformJournal journal;  // the order of the records kept by the three models below
  Dos dos{memory};
  DisplayBios bios{memory};
  InterruptFlag interrupts;

  // The built-in models as the driver's services.
  Platform platform() { return {memory, dos, bios, interrupts}; }

 private:
  // Every model notes the kind of each record it keeps in the one journal.
  void Connect() {
    dos.setJournal(&journal);
    bios.setJournal(&journal);
    interrupts.setJournal(&journal);
  }
};

}  // namespace pc98drv::internal
