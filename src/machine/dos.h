// DOS as the driver meets it through int 21h: the memory arena of memory control blocks over
// conventional memory (48h allocate, 49h free, 4Ah resize) and 09h print string to a console
// that tests can read. Every request is recorded in order.
#pragma once

#include <string>
#include <vector>

#include "machine/memory.h"
#include "machine/platform.h"
#include "machine/platform_journal.h"

namespace pc98drv::internal {

struct DosRequest {
  u8 function = 0;   // AH
  u16 bx = 0;        // paragraphs asked for (48h, 4Ah)
  u16 segment = 0;   // ES (49h, 4Ah) or DS (09h)
  DosResult result;  // what the call returned
  u16 dx = 0;        // offset of the string (09h)
};

class Dos : public DosServices {
 public:
  // The arena's first control block sits at `arenaStart`; the last block ends below `arenaEnd`.
  explicit Dos(Memory& memory, u16 arenaStart = 0x0100, u16 arenaEnd = 0xA000);

  DosResult allocate(u16 paragraphs) override;             // 48h, BX = paragraphs
  DosResult free(u16 segment) override;                    // 49h, ES = block
  DosResult resize(u16 segment, u16 paragraphs) override;  // 4Ah, ES = block, BX = paragraphs
  DosResult printString(u16 ds, u16 dx) override;          // 09h, text ended by '$'

  // Owner word written into blocks that 48h hands out (the current program).
  void setOwner(u16 owner) { owner_ = owner; }

  const std::string& console() const { return console_; }
  void clearConsole() { console_.clear(); }
  const std::vector<DosRequest>& requests() const { return requests_; }
  void setJournal(PlatformJournal* journal) { journal_ = journal; }
  void clearRequests() { requests_.clear(); }

  // One arena block as the chain describes it; for tests and dumps.
  struct Block {
    u16 segment;     // first paragraph of the block (its control block is one below)
    u16 paragraphs;  // size
    u16 owner;       // 0 = free
  };
  std::vector<Block> blocks() const;  // empty when the chain is damaged
  u16 arenaStart() const { return arenaStart_; }

 private:
  bool validSignature(u16 mcb) const;
  void mergeFree();
  DosResult record(u8 function, u16 bx, u16 segment, DosResult r, u16 dx = 0);

  Memory& memory_;
  PlatformJournal* journal_ = nullptr;
  u16 arenaStart_;
  u16 owner_ = 0x0060;
  std::string console_;
  std::vector<DosRequest> requests_;
};

}  // namespace pc98drv::internal
