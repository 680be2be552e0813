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

#if defined(PC98DRV_REAL_MODE) && PC98DRV_REAL_MODE

// Real-mode code asks the machine it runs on itself: DOS through int 21h, the display BIOS
// through int 18h, the mode port with OUT, the interrupt flag with CLI and STI. Stateless, so
// the driver object stays constant data. The compiled code assumes DS = ES = SS on the driver's
// data: a request that needs ES or DS elsewhere sets it and puts it back within its own asm.
struct DosServices {
  static DosResult allocate(u16 paragraphs) {  // 48h, BX = paragraphs
    u16 ax = 0x4800, bx = paragraphs;
    u8 carry;
    asm volatile("int $0x21\n\tsetc %2" : "+a"(ax), "+b"(bx), "=q"(carry) : : "cc", "memory");
    return {carry != 0, ax, bx};
  }
  static DosResult free(u16 segment) {  // 49h, ES = block
    u16 ax = 0x4900;
    u8 carry;
    asm volatile("pushw %%es\n\tmovw %w2, %%es\n\tint $0x21\n\tsetc %1\n\tpopw %%es"
                 : "+a"(ax), "=q"(carry)
                 : "r"(segment)
                 : "cc", "memory");
    return {carry != 0, ax, 0};
  }
  static DosResult resize(u16 segment, u16 paragraphs) {  // 4Ah, ES = block, BX = paragraphs
    u16 ax = 0x4A00, bx = paragraphs;
    u8 carry;
    asm volatile("pushw %%es\n\tmovw %w3, %%es\n\tint $0x21\n\tsetc %2\n\tpopw %%es"
                 : "+a"(ax), "+b"(bx), "=q"(carry)
                 : "r"(segment)
                 : "cc", "memory");
    return {carry != 0, ax, bx};
  }
  static DosResult printString(u16 ds, u16 dx) {  // 09h, DS:DX text ended by '$'
    u16 ax = 0x0900;
    asm volatile("pushw %%ds\n\tmovw %w1, %%ds\n\tint $0x21\n\tpopw %%ds"
                 : "+a"(ax)
                 : "r"(ds), "d"(dx)
                 : "cc", "memory");
    return {false, ax, 0};
  }
};

struct DisplayServices {
  static void call(u8 ah, u16 bx, u16 cx, u16 ds) {  // int 18h
    u16 ax = static_cast<u16>(ah << 8);
    asm volatile("pushw %%ds\n\tmovw %w3, %%ds\n\tint $0x18\n\tpopw %%ds"
                 : "+a"(ax), "+b"(bx), "+c"(cx)
                 : "r"(ds)
                 : "dx", "cc", "memory");
  }
  static void outPort(u16 port, u8 value) {  // out dx, al
    asm volatile("outb %b0, %w1" : : "a"(value), "Nd"(port) : "memory");
  }
};

// CLI and STI are the image's own two routines in its code segment's head (a CLI or an STI and a
// 32-bit near return), so that an emulator can watch the interrupt flag as the driver sets it.
extern "C" void pc98drv_rm_disable_interrupts();
extern "C" void pc98drv_rm_enable_interrupts();
struct InterruptControl {
  static void disable() { asm volatile("calll pc98drv_rm_disable_interrupts" : : : "memory"); }
  static void enable() { asm volatile("calll pc98drv_rm_enable_interrupts" : : : "memory"); }
  static bool enabled() {
    u32 flags;
    asm volatile("pushfl\n\tpopl %0" : "=r"(flags));
    return (flags & 0x200) != 0;
  }
};

struct Platform {
  DosServices dos;
  DisplayServices display;
  InterruptControl interrupts;
};

#else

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

#endif

}  // namespace pc98drv::internal
