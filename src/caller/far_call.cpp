/*
 * Lays out a caller's stack frame in the machine's memory and interprets the few instructions an
 * image needs to reach an entry and come back. Each call works on its own registers; only SP lives
 * on between calls, and it is written back only when the walk ends at the caller's return address.
 * A failed call therefore leaves the next one starting from the old SP.
 */
#include "caller/far_call.h"

#include "driver/image_head.h"
#include "machine/hex.h"

namespace pc98drv::internal {
namespace {

void Push16(Memory& m, u16 ss, u16& sp, u16 v) {
  sp = static_cast<u16>(sp - 2);
  m.store16(ss, sp, v);
}

// More than enough for jump, trap, jump, return; a walk longer than this has run away.
constexpr int kStepLimit = 64;

}  // namespace

// A far argument takes four bytes with the offset at the lower address, as a far pointer lies in
// memory. From SP FFFEh, one far argument and one word give FFF8h.
u16 PushArgs(Memory& m, u16 ss, u16 sp, std::span<const PushedArg> args) {
  for (const PushedArg& a : args) {
    if (a.far) {
      Push16(m, ss, sp, static_cast<u16>(a.value >> 16));
      Push16(m, ss, sp, static_cast<u16>(a.value));
    } else {
      Push16(m, ss, sp, static_cast<u16>(a.value));
    }
  }
  return sp;
}

Result<CallOutcome> NativeCaller::call(FarPtr target, std::span<const PushedArg> args) {
  Memory& m = driver_.memory;
  CallOutcome out;
  out.spBefore = sp_;
  Registers r;
  r.ss = ss_;
  r.sp = PushArgs(m, ss_, sp_, args);
  out.spPushed = r.sp;
  Push16(m, ss_, r.sp, returnTo_.segment);
  Push16(m, ss_, r.sp, returnTo_.offset);
  r.cs = target.segment;
  r.ip = target.offset;
  for (int step = 0; step < kStepLimit; ++step) {
    const u8 op = m.load8(r.cs, r.ip);
    if (op == 0xE9) {  // jmp near rel16
      // The displacement counts from the next instruction, three bytes on, and wraps within 64
      // KiB: at 0010h, a displacement of FFF0h leads to 0003h.
      r.ip = static_cast<u16>(r.ip + 3 + m.load16(r.cs, static_cast<u16>(r.ip + 1)));
    } else if (op == 0xEB) {  // jmp short
      // The byte is signed, so FEh is -2 and jumps to itself, which only the step limit ends.
      r.ip = static_cast<u16>(r.ip + 2 +
                              static_cast<std::int8_t>(m.load8(r.cs, static_cast<u16>(r.ip + 1))));
    } else if (op == 0xCD) {
      const u8 vector = m.load8(r.cs, static_cast<u16>(r.ip + 1));
      if (vector != kTrapVector) {
        return Error{"unknown interrupt " + HexByte(vector) + " at " + HexAddress(r.cs, r.ip)};
      }
      const u8 index = m.load8(r.cs, static_cast<u16>(r.ip + 2));
      const u16 trapIp = r.ip;
      // The trap is three bytes: CDh, the vector and the entry index. IP passes them before the
      // dispatch so that the walk goes on behind the index; trapIp keeps the start for the error
      // text.
      r.ip = static_cast<u16>(r.ip + 3);
      if (auto why = DispatchTrap(driver_, index, r, observer_))
        return Error{*why + " at " + HexAddress(r.cs, trapIp)};
    } else if (op == 0xCB || op == 0xCA) {  // retf, retf n
      const u16 n = op == 0xCA ? m.load16(r.cs, static_cast<u16>(r.ip + 1)) : u16{0};
      const u16 ip = m.load16(r.ss, r.sp);
      const u16 cs = m.load16(r.ss, static_cast<u16>(r.sp + 2));
      // Four bytes of return address, then the arguments: with six bytes pushed from FFFEh, SP is
      // FFF4h here and RETF 6 brings it back to FFFEh.
      r.sp = static_cast<u16>(r.sp + 4 + n);
      if (cs != returnTo_.segment || ip != returnTo_.offset) {
        return Error{"far return to " + HexAddress(cs, ip) + " is not the caller's return address"};
      }
      out.ax = r.ax;
      out.dx = r.dx;
      out.spAfter = r.sp;
      sp_ = r.sp;
      return out;
    } else {
      return Error{"unexpected instruction byte " + HexByte(op) + " at " + HexAddress(r.cs, r.ip)};
    }
  }
  return Error{"call did not return within the step limit, at " + HexAddress(r.cs, r.ip)};
}

}  // namespace pc98drv::internal
