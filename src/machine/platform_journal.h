// The order in which the machine's models recorded what the driver asked of the platform. Each
// model keeps its own records (BIOS calls and port writes, DOS requests, interrupt-flag changes);
// the journal notes which model recorded each one, so that they can be read back as one sequence.
#pragma once

#include <vector>

#include "machine/word.h"

namespace pc98drv::internal {

enum class PlatformEvent : u8 {
  BiosCall,       // DisplayBios::calls()
  PortWrite,      // DisplayBios::portWrites()
  DosRequest,     // Dos::requests()
  InterruptFlag,  // InterruptFlag::changes()
};

class PlatformJournal {
 public:
  void note(PlatformEvent event) { events_.push_back(event); }
  const std::vector<PlatformEvent>& events() const { return events_; }

 private:
  std::vector<PlatformEvent> events_;
};

}  // namespace pc98drv::internal
