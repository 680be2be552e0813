// The PC-9801 display BIOS (int 18h) as far as the driver uses it, and the display's mode port
// 6Ah. Every call and port write is recorded in order; the model keeps the switches they set.
#pragma once

#include <array>
#include <vector>

#include "machine/memory.h"
#include "machine/platform.h"
#include "machine/platform_journal.h"

namespace pc98drv::internal {

struct BiosCall {
  u8 ah = 0;
  u8 ch = 0;   // area and mode (42h), controller mode (4Ah)
  u16 ds = 0;  // palette table address (43h)
  u16 bx = 0;
  friend bool operator==(const BiosCall&, const BiosCall&) = default;
};

struct DisplayState {
  bool graphicsDisplayOn = false;       // 40h on, 41h off
  bool textDisplayOn = true;            // 0Ch on
  bool textCursorShown = true;          // 11h shown, 12h hidden
  u8 graphicsArea = 0;                  // CH of the last 42h: C0h = 640 x 400, colour, bank 0
  u8 controllerMode = 0;                // CH of the last 4Ah
  std::array<u8, 8> paletteTable = {};  // the 8 bytes at DS:BX at the last 43h
  bool sixteenColour = false;           // port 6Ah switch 0: 01h 16 colours, 00h 8 colours
};

class DisplayBios : public DisplayServices {
 public:
  explicit DisplayBios(Memory& memory) : memory_(memory) {}

  void call(u8 ah, u16 bx, u16 cx, u16 ds) override;  // int 18h
  void outPort(u16 port, u8 value) override;          // out dx, al

  const std::vector<BiosCall>& calls() const { return calls_; }
  struct PortWrite {
    u16 port;
    u8 value;
    friend bool operator==(const PortWrite&, const PortWrite&) = default;
  };
  const std::vector<PortWrite>& portWrites() const { return portWrites_; }
  const DisplayState& display() const { return display_; }
  void setJournal(PlatformJournal* journal) { journal_ = journal; }
  void clearLog() {
    calls_.clear();
    portWrites_.clear();
  }

 private:
  Memory& memory_;
  PlatformJournal* journal_ = nullptr;
  DisplayState display_;
  std::vector<BiosCall> calls_;
  std::vector<PortWrite> portWrites_;
};

// The processor's interrupt flag, with every change recorded so that masking can be seen.
class InterruptFlag : public InterruptControl {
 public:
  void disable() override { set(false); }  // cli
  void enable() override { set(true); }    // sti
  bool enabled() const override { return enabled_; }
  const std::vector<bool>& changes() const { return changes_; }
  void clearLog() { changes_.clear(); }
  void setJournal(PlatformJournal* journal) { journal_ = journal; }

 private:
  void set(bool on) {
    enabled_ = on;
    changes_.push_back(on);
    if (journal_ != nullptr) journal_->note(PlatformEvent::InterruptFlag);
  }
  PlatformJournal* journal_ = nullptr;
  bool enabled_ = true;
  std::vector<bool> changes_;
};

}  // namespace pc98drv::internal
