// Hostile guests on the emulated processor: the input decodes into an 8086 guest program built
// from pieces (pushes of extreme words and caller addresses, far calls and jumps to the entries,
// into their middle or anywhere in the image, DOS and BIOS calls, port writes, stack moves,
// flag changes, raw bytes) ending in its hlt. The program runs under the harness with a limit of
// blocks, the rest of its block filled with hlt. Whatever it does, the run must end, with the
// program's end or with a report of one line, and the sanitizers must see nothing on the native
// side (the driver, the dispatcher, the DOS and BIOS models).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "caller/session.h"
#include "cpu/emulated_cpu.h"
#include "driver/image_head.h"
#include "fuzz_support.h"

namespace pc98drv::internal::fuzz {
namespace {

constexpr u16 kProgramStart = 0x1000;  // a page of its own: writes to DS:0 are no code change
constexpr u16 kProgramLimit = 0x4000;  // bytes of program at most
// Blocks a run may execute (a far call through an entry is about five). A block the guest keeps
// rewriting, or one through fresh memory, is translated again each time, and an entry may draw
// for milliseconds: the limit keeps any run well inside the fuzzer's second.
constexpr u32 kBlockLimit = 200;

// InitDriver's `int F1h` is followed by its index FFh and the jump's E9h: together the far jump
// through a register that Unicorn 2.0.1 cannot translate (below).
constexpr u16 kTrapPair = kInitDriverOffset + 2;
static_assert(kTrapPair == 0xDD && kInitDriverIndex == 0xFF);

const u16 kWords[] = {0,   1,   2,   4,      5,      0xFFFF, 0x7FFF, 0x8000, 639,
                      640, 399, 400, 0xA55A, 0xA55B, 0x0100, 0xFFFE, 0xE000};

class GuestBuilder {
 public:
  GuestBuilder(FuzzInput& in, u16 caller, u16 image) : in_(in), caller_(caller), image_(image) {}

  std::vector<u8> build() {
    while (!in_.empty() && code_.size() + 16 < kProgramLimit) piece();
    code_.push_back(0xF4);  // hlt: the end
    // Debian's Unicorn 2.0.1 aborts the whole process when it translates a far call or jump
    // through a register (FF /3 or FF /5 with a register operand, its issue 1716) instead of
    // raising an invalid instruction. No harness can stop that before translation, so the
    // programs hold no such byte pair anywhere a jump could land: the operand becomes a memory
    // one.
    for (std::size_t i = 0; i + 1 < code_.size(); ++i) {
      const u8 modrm = code_[i + 1];
      const int reg = (modrm >> 3) & 7;
      if (code_[i] == 0xFF && (modrm & 0xC0) == 0xC0 && (reg == 3 || reg == 5))
        code_[i + 1] = static_cast<u8>(modrm & 0x3F);
    }
    // The image holds one such pair itself: InitDriver's index byte FFh followed by the jump's
    // E9h, at offset DDh. A far call or jump written out there (its offset word DDh) is moved to
    // the trap in front of it.
    for (std::size_t i = 0; i + 2 < code_.size(); ++i) {
      if ((code_[i] == 0x9A || code_[i] == 0xEA) && code_[i + 1] == kTrapPair &&
          code_[i + 2] == 0x00)
        code_[i + 1] = LowByte(kInitDriverOffset);
    }
    return code_;
  }

 private:
  void b(u8 v) { code_.push_back(v); }
  void w(u16 v) {
    b(LowByte(v));
    b(static_cast<u8>(v >> 8));
  }
  u16 word() { return in_.byte() & 0x80 ? in_.word() : in_.pick(kWords); }
  u16 entryOffset() {
    const u8 k = in_.byte();
    if (k < 0xD0) return EntryCodeOffset(k % kEntryCount);
    if (k < 0xE0) return kJumpOffset;  // InitDriver through the head's jump
    if (k < 0xF0) return static_cast<u16>(EntryCodeOffset(k % kEntryCount) + 1 + k % 5);
    const u16 anywhere = in_.word() % kImageBytes;  // anywhere in the image but that pair
    return anywhere == kTrapPair ? kInitDriverOffset : anywhere;
  }

  void piece() {
    const u8 op = in_.byte();
    switch (op % 10) {
      case 0:  // mov ax, imm; push ax
        b(0xB8), w(word()), b(0x50);
        break;
      case 1:  // call far entry
        b(0x9A), w(entryOffset()), w(image_);
        break;
      case 2: {  // raw bytes
        const auto raw = in_.take(in_.byte() % 12);
        code_.insert(code_.end(), raw.begin(), raw.end());
        break;
      }
      case 3: {  // the interrupt flag: cli, sti, pushf/pop ax, push ax/popf
        const u8 k = in_.byte() % 4;
        if (k == 0) b(0xFA);
        if (k == 1) b(0xFB);
        if (k == 2) b(0x9C), b(0x58);
        if (k == 3) b(0x50), b(0x9D);
        break;
      }
      case 4: {  // int 21h with AH and BX, ES = DS
        const u8 functions[] = {0x48, 0x49, 0x4A, 0x09, in_.byte()};
        b(0xB4), b(in_.pick(functions)), b(0xBB), w(word()), b(0xCD), b(0x21);
        break;
      }
      case 5:  // int 18h
        b(0xB4), b(in_.byte()), b(0xB5), b(in_.byte()), b(0xCD), b(0x18);
        break;
      case 6:  // out dx, al / out dx, ax
        b(0xBA), w(op & 0x80 ? 0x6A : word()), b(0xB8), w(word()), b(op & 0x40 ? 0xEF : 0xEE);
        break;
      case 7:  // the stack moved: mov sp, imm, or SS from AX
        if (op & 0x80) {
          b(0xBC), w(word());
        } else {
          b(0xB8), w(op & 0x40 ? caller_ : word()), b(0x8E), b(0xD0);
        }
        break;
      case 8:  // a far address into the caller: push ds; mov ax, imm; push ax
        b(0x1E), b(0xB8), w(word()), b(0x50);
        break;
      default:  // jmp far into the image instead of a call
        b(0xEA), w(entryOffset()), w(image_);
        break;
    }
  }

  FuzzInput& in_;
  u16 caller_, image_;
  std::vector<u8> code_;
};

}  // namespace
}  // namespace pc98drv::internal::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pc98drv::internal;
  using namespace pc98drv::internal::fuzz;
  static CallCounter counter("emulated_cpu");
  counter.input();
  FuzzInput in(data, size);
  auto session = Session::CreateBuiltIn();
  Result<std::unique_ptr<EmulatedCpu>> made = EmulatedCpu::Create(session->driver());
  if (!made) Fail("no emulated CPU: " + made.error().text());
  EmulatedCpu& cpu = **made;
  cpu.setBlockLimit(kBlockLimit);
  const u16 caller = session->callerSegment();
  const std::vector<u8> program = GuestBuilder(in, caller, session->loadSegment()).build();
  // Around the program the whole caller block holds hlt, its parameter block and stack included: a
  // guest that runs off its code, or returns or calls into memory it has not written, stops at
  // once instead of running bytes the guard above has not seen.
  for (u32 i = 0; i < 0x10000; ++i) session->memory().store8(caller, static_cast<u16>(i), 0xF4);
  for (std::size_t i = 0; i < program.size(); ++i)
    session->memory().store8(caller, static_cast<u16>(kProgramStart + i), program[i]);
  GuestRun run;
  run.start = {caller, kProgramStart};
  run.end = {caller, static_cast<u16>(kProgramStart + program.size() - 1)};
  run.ss = caller;
  run.stackTop = kCallerStackTop;
  run.codeBegin = Memory::Linear(caller, kProgramStart);
  run.codeEnd = run.codeBegin + static_cast<u32>(program.size());
  run.regs.ds = caller;
  run.regs.es = caller;
  run.regs.flags = 0x0202;
  const Result<Registers> r = cpu.run(run);
  counter.calls(cpu.stats().traps);
  if (!r && r.error().text().find_first_of("\r\n") != std::string::npos)
    Fail("multi-line report: " + r.error().text());
  return 0;
}
