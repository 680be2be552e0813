#include "cpu/emulated_cpu.h"

#include <unicorn/unicorn.h>

#include <array>
#include <cstdio>

#include "driver/image_head.h"
#include "machine/hex.h"
#include "machine/machine.h"

namespace pc98drv::internal {
namespace {

// The 1 MiB array, and its first 64 KiB again above it: FFFF:0010 and up reach the bottom of
// memory as on the 8086, and no real-mode address reaches past the mapping.
constexpr std::uint64_t kMirrorBytes = 0x10000;

constexpr u16 kInterruptFlag = 0x0200;  // IF in FLAGS

// Register order of the batch reads and writes.
constexpr std::array<int, 14> kRegIds = {
    UC_X86_REG_AX, UC_X86_REG_BX, UC_X86_REG_CX, UC_X86_REG_DX,   UC_X86_REG_SI,
    UC_X86_REG_DI, UC_X86_REG_BP, UC_X86_REG_SP, UC_X86_REG_CS,   UC_X86_REG_DS,
    UC_X86_REG_ES, UC_X86_REG_SS, UC_X86_REG_IP, UC_X86_REG_FLAGS};

Registers ReadAll(uc_engine* uc) {
  std::array<u16, kRegIds.size()> v = {};
  std::array<void*, kRegIds.size()> p;
  for (std::size_t i = 0; i < v.size(); ++i) p[i] = &v[i];
  uc_reg_read_batch(uc, const_cast<int*>(kRegIds.data()), p.data(), static_cast<int>(v.size()));
  Registers r;
  r.ax = v[0], r.bx = v[1], r.cx = v[2], r.dx = v[3], r.si = v[4], r.di = v[5], r.bp = v[6];
  r.sp = v[7], r.cs = v[8], r.ds = v[9], r.es = v[10], r.ss = v[11], r.ip = v[12], r.flags = v[13];
  return r;
}

void WriteAll(uc_engine* uc, const Registers& r) {
  std::array<u16, kRegIds.size()> v = {r.ax, r.bx, r.cx, r.dx, r.si, r.di, r.bp,
                                       r.sp, r.cs, r.ds, r.es, r.ss, r.ip, r.flags};
  std::array<void*, kRegIds.size()> p;
  for (std::size_t i = 0; i < v.size(); ++i) p[i] = &v[i];
  uc_reg_write_batch(uc, const_cast<int*>(kRegIds.data()), p.data(), static_cast<int>(v.size()));
}

bool IsEntryStart(u32 offset) {
  if (offset == kJumpOffset || offset == kInitDriverOffset) return true;
  if (offset < EntryCodeOffset(0) || offset > EntryCodeOffset(kEntryCount - 1)) return false;
  return (offset - EntryCodeOffset(0)) % kEntryCodeBytes == 0;
}

bool IsReturnStub(u32 offset) {
  for (int bytes = 0; bytes <= kMaxEntryBytes; bytes += 2) {
    if (offset == ReturnStubOffset(bytes)) return true;
  }
  return false;
}

}  // namespace

Result<std::unique_ptr<EmulatedCpu>> EmulatedCpu::Create(Driver& driver) {
  ImageHead trap;
  trap.loadParagraphs = (kImageBytes + 15) / 16;
  return Create(driver, trap);
}

Result<std::unique_ptr<EmulatedCpu>> EmulatedCpu::Create(Driver& driver, const ImageHead& head) {
  std::unique_ptr<EmulatedCpu> cpu(new EmulatedCpu(driver));
  uc_engine* uc = nullptr;
  if (uc_err e = uc_open(UC_ARCH_X86, UC_MODE_16, &uc); e != UC_ERR_OK) {
    return Error{std::string("cannot open the CPU emulator: ") + uc_strerror(e)};
  }
  cpu->uc_ = uc;
  if (!cpu->mapMemory()) return Error{"cannot map the machine's memory into the CPU emulator"};
  uc_hook hook;
  const bool hooked = uc_hook_add(uc, &hook, UC_HOOK_INTR, reinterpret_cast<void*>(&OnInterrupt),
                                  cpu.get(), 1, 0) == UC_ERR_OK &&
                      uc_hook_add(uc, &hook, UC_HOOK_BLOCK, reinterpret_cast<void*>(&OnBlock),
                                  cpu.get(), 1, 0) == UC_ERR_OK &&
                      uc_hook_add(uc, &hook, UC_HOOK_INSN, reinterpret_cast<void*>(&OnOut),
                                  cpu.get(), 1, 0, UC_X86_INS_OUT) == UC_ERR_OK;
  if (!hooked) return Error{"cannot install the CPU emulator's hooks"};
  cpu->imageBegin_ = Memory::Linear(driver.codeSegment, 0);
  cpu->realMode_ = head.kind == ImageKind::RealMode;
  cpu->imageEnd_ =
      cpu->imageBegin_ + (cpu->realMode_ ? u32{head.loadParagraphs} * 16 : kImageBytes);
  if (cpu->realMode_) {
    // The driver clears and sets the interrupt flag only through its two routines in the head:
    // the model's flag follows them, and the trace records them, as the trap route's requests.
    for (const u16 at : {kRealModeDisableInterrupts, kRealModeEnableInterrupts}) {
      const u32 linear = cpu->imageBegin_ + at;
      if (uc_hook_add(uc, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(&OnInterruptFlag), cpu.get(),
                      linear, linear) != UC_ERR_OK)
        return Error{"cannot install the CPU emulator's hooks"};
    }
    cpu->blockLimit_ = kRealModeBlockLimit;
  }
  return cpu;
}

// The guest's address space as the driver sees it, through the one map of guest addresses: the
// 1 MiB with the driver's video windows in it (the 1 MiB's own, or buffers of their own at
// A0000h, A8000h..BFFFFh and E0000h), so that guest code and the driver reach the same bytes;
// and the first 64 KiB again above the 1 MiB.
bool EmulatedCpu::mapMemory() {
  const VideoMemory& video = driver_.video;
  for (u32 at = 0; at < kMemorySize;) {
    const GuestPlace piece = LocateGuestAddress(video, at);
    if (uc_mem_map_ptr(uc_, at, piece.left, UC_PROT_ALL, piece.bytes) != UC_ERR_OK) return false;
    at += piece.left;
  }
  if (uc_mem_map_ptr(uc_, kMemorySize, kMirrorBytes, UC_PROT_ALL, driver_.memory.data()) !=
      UC_ERR_OK)
    return false;
  mapped_ = video;
  return true;
}

// After the driver was pointed at other video memory: the same map over the new windows, and
// no translation of code from the old ones. Unmapping drops the emulator's cached page
// translations of the old map.
bool EmulatedCpu::remapMemory() {
  if (uc_mem_unmap(uc_, 0, kMemorySize + kMirrorBytes) != UC_ERR_OK) return false;
  if (!mapMemory()) return false;
  flushCode();
  return true;
}

EmulatedCpu::~EmulatedCpu() {
  if (uc_ != nullptr) uc_close(uc_);
}

void EmulatedCpu::flushCode() {
  uc_ctl_remove_cache(uc_, 0, Memory::size() + kMirrorBytes);
}

u16 EmulatedCpu::reg(int id) const {
  u16 v = 0;
  uc_reg_read(uc_, id, &v);
  return v;
}

void EmulatedCpu::setReg(int id, u16 value) {
  uc_reg_write(uc_, id, &value);
}

std::string EmulatedCpu::here() const {
  return HexAddress(reg(UC_X86_REG_CS), reg(UC_X86_REG_IP));
}

void EmulatedCpu::fail(std::string why) {
  if (!error_) error_ = std::move(why);
  uc_emu_stop(uc_);
}

Result<Registers> EmulatedCpu::run(const GuestRun& run) {
  if (!(mapped_ == driver_.video) && !remapMemory())
    return Error{"cannot map the driver's video memory into the CPU emulator"};
  Registers start = run.regs;
  start.cs = run.start.segment;
  start.ip = run.start.offset;
  start.ss = run.ss;
  start.sp = run.stackTop;
  WriteAll(uc_, start);
  run_ = &run;
  error_.reset();
  resumeAt_ = 0;
  stubNext_ = false;
  stats_.blocks = 0;
  // The end address is never reached as such: the run ends at the hlt, or a hook stops it.
  const uc_err e = uc_emu_start(uc_, Memory::Linear(run.start.segment, run.start.offset),
                                Memory::size() + kMirrorBytes, 0, 0);
  run_ = nullptr;
  if (error_) return Error{*error_};
  if (e != UC_ERR_OK) return Error{std::string(uc_strerror(e)) + " at " + here()};
  Registers r = ReadAll(uc_);
  const u16 hltIp = static_cast<u16>(r.ip - 1);
  if (r.cs == run.end.segment && hltIp == run.end.offset) return r;
  if (driver_.guest.load8(r.cs, hltIp) == 0xF4) {
    return Error{"guest halted at " + HexAddress(r.cs, hltIp) + ", not at its end " +
                 HexAddress(run.end.segment, run.end.offset)};
  }
  return Error{"guest stopped at " + HexAddress(r.cs, r.ip)};
}

void EmulatedCpu::OnInterrupt(uc_struct* uc, u32 vector, void* self) {
  (void)uc;
  static_cast<EmulatedCpu*>(self)->interrupt(vector);
}

void EmulatedCpu::OnBlock(uc_struct* uc, std::uint64_t address, u32 size, void* self) {
  (void)uc;
  (void)size;
  static_cast<EmulatedCpu*>(self)->block(static_cast<u32>(address));
}

void EmulatedCpu::OnOut(uc_struct* uc, u32 port, int size, u32 value, void* self) {
  (void)uc;
  DisplayServices& bios = static_cast<EmulatedCpu*>(self)->driver_.platform.display;
  // A word output writes its high byte to the next port, as on the bus.
  bios.outPort(static_cast<u16>(port), LowByte(static_cast<u16>(value)));
  if (size == 2) bios.outPort(static_cast<u16>(port + 1), static_cast<u8>(value >> 8));
}

void EmulatedCpu::OnInterruptFlag(uc_struct* uc, std::uint64_t address, u32 size, void* self) {
  (void)uc;
  (void)size;
  auto* cpu = static_cast<EmulatedCpu*>(self);
  InterruptControl& interrupts = cpu->driver_.platform.interrupts;
  if (address - cpu->imageBegin_ == kRealModeDisableInterrupts) {
    interrupts.disable();
  } else {
    interrupts.enable();
  }
}

// Before a pushf (9Ch) of the guest: FLAGS bits 12-15 as the older processor holds them.
void EmulatedCpu::OnPushFlags(uc_struct* uc, std::uint64_t address, u32 size, void* self) {
  (void)size;
  auto* cpu = static_cast<EmulatedCpu*>(self);
  u8 opcode = 0;
  if (cpu->flagsModel_ == FlagsModel::I386 || uc_mem_read(uc, address, &opcode, 1) != UC_ERR_OK ||
      opcode != 0x9C)
    return;
  std::uint32_t flags = 0;
  uc_reg_read(uc, UC_X86_REG_EFLAGS, &flags);
  const std::uint32_t older =
      cpu->flagsModel_ == FlagsModel::I8086 ? flags | 0xF000u : flags & ~0xF000u;
  // Writing FLAGS makes the emulator run the instruction again from its hook: once they hold
  // the older processor's bits, the pushf goes ahead.
  if (older == flags) return;
  uc_reg_write(uc, UC_X86_REG_EFLAGS, &older);
  uc_reg_read(uc, UC_X86_REG_EFLAGS, &flags);
  if (flags != older) cpu->fail("the emulator cannot hold the older processor's FLAGS");
}

Result<Ok> EmulatedCpu::setFlagsModel(FlagsModel model) {
  flagsModel_ = model;
  if (model != FlagsModel::I386 && !flagsHooked_) {
    uc_hook hook;
    if (uc_hook_add(uc_, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(&OnPushFlags), this, 1, 0) !=
        UC_ERR_OK)
      return Error{"cannot install the CPU emulator's hooks"};
    flagsHooked_ = true;
    flushCode();  // code translated before the hook does not call it
  }
  return Ok{};
}

void EmulatedCpu::interrupt(u32 vector) {
  if (error_) return;
  switch (vector) {
    case kTrapVector:
      if (realMode_) break;
      entryTrap();
      return;
    case 0x21:
      dosCall();
      return;
    case 0x18:
      biosCall();
      return;
    default:
      break;
  }
  // For `int n` IP is past the instruction; for a processor exception it is at the fault.
  const u16 cs = reg(UC_X86_REG_CS);
  const u16 ip = reg(UC_X86_REG_IP);
  const GuestMemory& m = driver_.guest;
  u16 at = ip;
  if (m.load8(cs, static_cast<u16>(ip - 2)) == 0xCD &&
      m.load8(cs, static_cast<u16>(ip - 1)) == vector) {
    at = static_cast<u16>(ip - 2);
  } else if (vector == 3 && m.load8(cs, static_cast<u16>(ip - 1)) == 0xCC) {
    at = static_cast<u16>(ip - 1);
  }
  fail("unknown interrupt " + HexByte(static_cast<u8>(vector)) + " at " + HexAddress(cs, at));
}

void EmulatedCpu::block(u32 linear) {
  if (error_) return;
  if (++stats_.blocks > blockLimit_) {
    fail("guest ran past its limit of " + std::to_string(blockLimit_) + " blocks, at " + here());
    return;
  }
  const u32 address = linear >= kMemorySize ? linear - kMemorySize : linear;
  if (realMode_ || address < imageBegin_ || address >= imageEnd_) return;
  const u32 offset = address - imageBegin_;
  if (IsEntryStart(offset)) {
    resumeAt_ = 0;
    stubNext_ = false;
    return;
  }
  if (resumeAt_ != 0 && address == resumeAt_) {
    resumeAt_ = 0;
    stubNext_ = true;
    return;
  }
  if (stubNext_ && IsReturnStub(offset)) {
    stubNext_ = false;
    return;
  }
  fail("execution reached " + here() + " in the driver image, which is no entry");
}

void EmulatedCpu::entryTrap() {
  Registers r = ReadAll(uc_);
  const u16 trapIp = static_cast<u16>(r.ip - 2);
  const u8 index = driver_.guest.load8(r.cs, r.ip);
  const u32 address = Memory::Linear(r.cs, trapIp);
  const u32 expected = imageBegin_ + (index == kInitDriverIndex ? kInitDriverOffset
                                      : index < kEntryCount     ? EntryCodeOffset(index)
                                                                : 0);
  if (address != expected || (index != kInitDriverIndex && index >= kEntryCount)) {
    fail("entry trap at " + HexAddress(r.cs, trapIp) + " is not one of the driver's entries");
    return;
  }
  const u16 bytes = index == kInitDriverIndex ? 4 : Entry(index).bytes;
  const std::string name(index == kInitDriverIndex ? "InitDriver" : Entry(index).name);
  // The arguments and the return address lie between SP and the top of the caller's stack.
  if (r.ss != run_->ss || u32{r.sp} + 4 + bytes > run_->stackTop) {
    fail(name + " at " + HexAddress(r.cs, trapIp) + " needs " + std::to_string(bytes) +
         " argument bytes above its return address at " + HexAddress(r.ss, r.sp) +
         ", beyond the caller's stack (top " + HexAddress(run_->ss, run_->stackTop) + ")");
    return;
  }
  // The far return must lead back into the caller's code; anything else means the return
  // address was overwritten or the caller jumped instead of calling. No entry runs on that.
  const FarPtr back = driver_.guest.loadFar(r.ss, r.sp);
  const u32 target = Memory::Linear(back.segment, back.offset);
  if (run_->codeBegin != run_->codeEnd && (target < run_->codeBegin || target >= run_->codeEnd)) {
    fail(name + " at " + HexAddress(r.cs, trapIp) + " would return to " +
         HexAddress(back.segment, back.offset) +
         ", outside the caller's code: the stack is corrupt");
    return;
  }
  r.ip = static_cast<u16>(r.ip + 1);
  // The model's interrupt flag is the processor's: the guest's as the entry begins (a change
  // the log records), and what the entry left it as when the guest goes on.
  InterruptControl& interrupts = driver_.platform.interrupts;
  const bool guestEnabled = (r.flags & kInterruptFlag) != 0;
  if (guestEnabled != interrupts.enabled()) {
    if (guestEnabled) {
      interrupts.enable();
    } else {
      interrupts.disable();
    }
  }
  if (auto why = DispatchTrap(driver_, index, r, observer_)) {
    fail(*why + " at " + HexAddress(r.cs, trapIp));
    return;
  }
  ++stats_.traps;
  if (index < kEntryCount) ++stats_.calls[index];
  resumeAt_ = Memory::Linear(r.cs, r.ip);
  setReg(UC_X86_REG_AX, r.ax);
  setReg(UC_X86_REG_DX, r.dx);
  setReg(UC_X86_REG_IP, r.ip);
  const u16 flags = reg(UC_X86_REG_FLAGS);
  setReg(UC_X86_REG_FLAGS,
         static_cast<u16>(interrupts.enabled() ? flags | kInterruptFlag : flags & ~kInterruptFlag));
}

void EmulatedCpu::dosCall() {
  DosServices& dos = driver_.platform.dos;
  const u16 ax = reg(UC_X86_REG_AX);
  const u8 ah = static_cast<u8>(ax >> 8);
  DosResult r;
  bool bxOut = false;
  switch (ah) {
    case 0x48:
      r = dos.allocate(reg(UC_X86_REG_BX));
      bxOut = r.carry;
      break;
    case 0x49:
      r = dos.free(reg(UC_X86_REG_ES));
      break;
    case 0x4A:
      r = dos.resize(reg(UC_X86_REG_ES), reg(UC_X86_REG_BX));
      bxOut = r.carry;
      break;
    case 0x09:
      r = dos.printString(reg(UC_X86_REG_DS), reg(UC_X86_REG_DX));
      // Only AL changes: print string hands back '$'.
      r.ax = static_cast<u16>((ax & 0xFF00) | (r.ax & 0xFF));
      break;
    default: {
      const u16 ip = static_cast<u16>(reg(UC_X86_REG_IP) - 2);
      fail("unknown DOS function " + HexByte(ah) + " at " + HexAddress(reg(UC_X86_REG_CS), ip));
      return;
    }
  }
  // There is no interrupt frame: the carry goes straight into the caller's flags.
  const u16 flags = reg(UC_X86_REG_FLAGS);
  setReg(UC_X86_REG_FLAGS, static_cast<u16>(r.carry ? flags | 1 : flags & ~1));
  if (ah != 0x49 || r.carry) setReg(UC_X86_REG_AX, r.ax);
  if (bxOut) setReg(UC_X86_REG_BX, r.bx);
}

void EmulatedCpu::biosCall() {
  const u8 ah = static_cast<u8>(reg(UC_X86_REG_AX) >> 8);
  driver_.platform.display.call(ah, reg(UC_X86_REG_BX), reg(UC_X86_REG_CX), reg(UC_X86_REG_DS));
}

}  // namespace pc98drv::internal
