// The services the driver asks of the machine under it: DOS memory and printing (int 21h), the
// display BIOS (int 18h) and the mode port, and the processor's interrupt flag. The machine
// model's Dos, DisplayBios and InterruptFlag are the built-in implementations; an emulator that
// has its own DOS or display answers the same calls with its own code instead.
#pragma once

#include "machine/memory.h"

namespace pc98drv::internal {

// What a DOS function hands back: carry set on failure, AX the segment or error code, BX the
// largest available size where the function reports one.
struct DosResult {
  bool carry = false;
  u16 ax = 0;
  u16 bx = 0;
};

inline constexpr u16 kDosErrorArenaDamaged = 7;
inline constexpr u16 kDosErrorNoMemory = 8;
inline constexpr u16 kDosErrorBadBlock = 9;

class DosServices {
 public:
  virtual ~DosServices() = default;
  virtual DosResult allocate(u16 paragraphs) = 0;             // 48h, BX = paragraphs
  virtual DosResult free(u16 segment) = 0;                    // 49h, ES = block
  virtual DosResult resize(u16 segment, u16 paragraphs) = 0;  // 4Ah, ES = block, BX = paragraphs
  virtual DosResult printString(u16 ds, u16 dx) = 0;          // 09h, DS:DX text ended by '$'
};

class DisplayServices {
 public:
  virtual ~DisplayServices() = default;
  virtual void call(u8 ah, u16 bx, u16 cx, u16 ds) = 0;  // int 18h
  virtual void outPort(u16 port, u8 value) = 0;          // out dx, al
};

class InterruptControl {
 public:
  virtual ~InterruptControl() = default;
  virtual void disable() = 0;  // cli
  virtual void enable() = 0;   // sti
  virtual bool enabled() const = 0;
};

// The machine as the driver sees it: the 1 MiB and the three services. Plain references; the
// owner of each keeps it alive for as long as the driver runs on it.
struct Platform {
  Memory& memory;
  DosServices& dos;
  DisplayServices& display;
  InterruptControl& interrupts;
};

}  // namespace pc98drv::internal
