#include "cpu/cpu_call_path.h"

#include <array>

#include "driver/image_head.h"

namespace pc98drv::internal {
namespace {

// DS:SI the words, CX their count, DS:BX the far address to call.
constexpr std::array<u8, 9> kCallRoutine = {
    0xE3, 0x04,  // jcxz call
    0xAD,        // next: lodsw
    0x50,        //       push ax
    0xE2, 0xFC,  //       loop next
    0xFF, 0x1F,  // call: call far [bx]
    0xF4,        //       hlt
};
constexpr u16 kCallHaltOffset = kCallCodeOffset + kCallRoutine.size() - 1;
// A marker in the caller's BP (its DS is the caller segment): the driver hands both back unchanged.
constexpr u16 kBpMarker = 0xB9B9;

}  // namespace

CpuCallPath::CpuCallPath(Session& session, std::unique_ptr<EmulatedCpu> cpu)
    : session_(session), cpu_(std::move(cpu)) {
  setBlocks(session.memory(), session.callerSegment(), session.loadSegment());
  // The emulator drops its translations of a 4 KiB page whenever the guest writes into it. The
  // driver lies directly behind the caller block, so the top of the caller's stack can share a page
  // with the image's entry code: every push would then throw the entries' code away. The stack
  // starts below that page instead.
  const u32 callerBase = Memory::Linear(session.callerSegment(), 0);
  const u32 imagePage = Memory::Linear(session.loadSegment(), 0) & ~u32{0xFFF};
  const u32 top = callerBase + kCallerStackTop;
  if (top >= imagePage && imagePage > callerBase + kCallArgsOffset + 2 * kCallMaxWords + 0x100) {
    sp_ = static_cast<u16>(imagePage - 2 - callerBase);
  }
  writeRoutine();
}

void CpuCallPath::writeRoutine() {
  for (std::size_t i = 0; i < kCallRoutine.size(); ++i) {
    session_.memory().store8(session_.callerSegment(), static_cast<u16>(kCallCodeOffset + i),
                             kCallRoutine[i]);
  }
}

Result<std::unique_ptr<CpuCallPath>> CpuCallPath::Create(Session& session) {
  auto cpu = EmulatedCpu::Create(session.driver(), session.head());
  if (!cpu) return cpu.error();
  return std::unique_ptr<CpuCallPath>(new CpuCallPath(session, std::move(*cpu)));
}

Result<CallOutcome> CpuCallPath::callFar(FarPtr target, std::span<const PushedArg> args) {
  Memory& m = session_.memory();
  const u16 caller = session_.callerSegment();
  // An entry handed a far address into the routine may have written over it natively, which
  // the emulator's translations do not see: put it back and drop them.
  bool intact = true;
  for (std::size_t i = 0; i < kCallRoutine.size(); ++i) {
    intact = intact && m.load8(caller, static_cast<u16>(kCallCodeOffset + i)) == kCallRoutine[i];
  }
  if (!intact) {
    writeRoutine();
    cpu_->flushCode();
  }
  u16 words = 0;
  for (const PushedArg& a : args) {
    if (words + (a.far ? 2 : 1) > kCallMaxWords)
      return Error{"too many argument words for one call"};
    const u16 at = static_cast<u16>(kCallArgsOffset + 2 * words);
    if (a.far) {
      m.store16(caller, at, static_cast<u16>(a.value >> 16));
      m.store16(caller, static_cast<u16>(at + 2), static_cast<u16>(a.value));
      words = static_cast<u16>(words + 2);
    } else {
      m.store16(caller, at, static_cast<u16>(a.value));
      words = static_cast<u16>(words + 1);
    }
  }
  m.store16(caller, kCallTargetOffset, target.offset);
  m.store16(caller, kCallTargetOffset + 2, target.segment);

  GuestRun run;
  run.start = {caller, kCallCodeOffset};
  run.end = {caller, kCallHaltOffset};
  run.ss = caller;
  run.stackTop = sp_;
  run.codeBegin = Memory::Linear(caller, kCallCodeOffset);
  run.codeEnd = run.codeBegin + kCallRoutine.size();
  run.regs.ds = caller;
  run.regs.es = caller;
  run.regs.bp = kBpMarker;
  run.regs.si = kCallArgsOffset;
  run.regs.bx = kCallTargetOffset;
  run.regs.cx = words;
  // The call is made with the processor's interrupt flag as the machine has it.
  if (session_.machine().interrupts.enabled()) run.regs.flags |= 0x0200;
  Result<Registers> r = cpu_->run(run);
  if (!r) return r.error();
  if (r->ds != caller || r->bp != kBpMarker) {
    return Error{"the call did not keep the caller's DS and BP"};
  }
  CallOutcome out;
  out.ax = r->ax;
  out.dx = r->dx;
  out.spBefore = sp_;
  out.spPushed = static_cast<u16>(sp_ - 2 * words);
  out.spAfter = r->sp;
  sp_ = r->sp;
  return out;
}

}  // namespace pc98drv::internal
