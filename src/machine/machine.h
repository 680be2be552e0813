// The PC-9801 under the driver: memory with its planes and text layer, DOS, the display BIOS
// with the mode port, and the processor's interrupt flag. Passed to the driver; never global.
#pragma once

#include "machine/display_bios.h"
#include "machine/dos.h"
#include "machine/memory.h"
#include "machine/platform_journal.h"

namespace pc98drv {

struct Machine {
  Machine() {
    dos.setJournal(&journal);
    bios.setJournal(&journal);
    interrupts.setJournal(&journal);
  }

  Memory memory;
  PlatformJournal journal;  // the order of the records kept by the three models below
  Dos dos{memory};
  DisplayBios bios{memory};
  InterruptFlag interrupts;
};

}  // namespace pc98drv
