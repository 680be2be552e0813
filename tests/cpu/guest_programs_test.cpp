// The guest programs of tests/cpu/*.asm run on the emulated processor against the driver image.
#include <gtest/gtest.h>

#include <string>

#include "caller/session.h"
#include "cpu/emulated_cpu.h"
#include "driver/image_head.h"
#include "executable/loader.h"
#include "support/screen.h"

// Unicorn 2.0.1 never frees the bitmap it builds for a page of code that the guest keeps
// writing into (a guest program's data beside its code): a leak inside the library, reported
// at exit by the sanitizer build. Suppressed by that function's name only.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
  return "leak:tb_invalidate_phys_page_fast\n";
}

namespace pc98drv::internal {
namespace {

// The frame of guest_program.inc.
constexpr u16 kProgramStart = 0x0100;
constexpr u16 kProgramEnd = 0x0103;
constexpr u16 kProgramResult = 0x0104;
constexpr u16 kProgramDetail = 0x0106;
constexpr u16 kProgramDataStart = 0x010C;
constexpr u16 kProgramCode = 0x010E;

struct GuestProgramTest : ::testing::Test {
  std::unique_ptr<Session> session = Session::CreateBuiltIn();
  std::unique_ptr<EmulatedCpu> cpu = std::move(EmulatedCpu::Create(session->driver()).value());
  std::vector<u8> program;

  Memory& memory() { return session->memory(); }
  u16 caller() const { return session->callerSegment(); }
  u16 word(u16 offset) { return memory().load16(caller(), offset); }

  void load(const std::string& name) {
    auto bytes = ReadFile(std::string(PC98DRV_BINARY_DIR) + "/tests/cpu/" + name + ".bin");
    ASSERT_TRUE(bytes) << bytes.error().text();
    program = std::move(*bytes);
    ASSERT_LT(kProgramStart + program.size(), kCallerScratchEnd);
    for (std::size_t i = 0; i < program.size(); ++i) {
      memory().store8(caller(), static_cast<u16>(kProgramStart + i), program[i]);
    }
  }

  // AX = the image's load segment; BX, CX as given.
  Result<Registers> run(u16 bx = 0, u16 cx = 0) {
    GuestRun r;
    r.start = {caller(), kProgramStart};
    r.end = {caller(), kProgramEnd};
    r.ss = caller();
    r.stackTop = kCallerStackTop;
    r.codeBegin = Memory::Linear(caller(), kProgramStart);
    r.codeEnd = r.codeBegin + static_cast<u32>(program.size());
    r.regs.ax = session->loadSegment();
    r.regs.bx = bx;
    r.regs.cx = cx;
    r.regs.ds = caller();
    r.regs.es = caller();
    return cpu->run(r);
  }

  // The program's report: empty when every check passed.
  std::string failure() {
    if (word(kProgramResult) == 0) return {};
    return "check " + std::to_string(word(kProgramResult)) + " failed at " +
           std::to_string(word(kProgramDetail)) + ": expected " +
           std::to_string(word(kProgramDetail + 2)) + ", got " +
           std::to_string(word(kProgramDetail + 4));
  }

  // Bytes of the program's code (between its frame and its data) that differ from the loaded.
  int codeBytesChanged() {
    int changed = 0;
    for (u16 i = kProgramCode - kProgramStart; i < word(kProgramDataStart) - kProgramStart; ++i) {
      changed += memory().load8(caller(), static_cast<u16>(kProgramStart + i)) != program[i];
    }
    return changed;
  }
};

TEST_F(GuestProgramTest, handshake_program_checks_every_kind_of_caller) {
  load("handshake");
  Result<Registers> r = run();
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(failure(), "");
  EXPECT_EQ(codeBytesChanged(), 0);
  // A55Ah asked for nothing; A55Bh, 0 and 1234h each resized the driver's block and printed.
  const std::string line = std::string(kSignOnText) + "\r\n";
  EXPECT_EQ(session->machine().dos.console(), line + line + line);
  int resizes = 0;
  for (const DosRequest& q : session->machine().dos.requests()) {
    if (q.function != 0x4A) continue;
    ++resizes;
    EXPECT_EQ(q.segment, session->loadSegment());
    EXPECT_EQ(q.bx, kResidentParagraphs);
  }
  EXPECT_EQ(resizes, 3);
  EXPECT_EQ(cpu->stats().traps, 4u);
}

TEST_F(GuestProgramTest, entries_program_calls_all_52_entries_by_the_convention) {
  load("entries");
  Result<Registers> r = run();
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(failure(), "");
  EXPECT_EQ(codeBytesChanged(), 0);
  for (int i = 0; i < kEntryCount; ++i) {
    EXPECT_GE(cpu->stats().calls[i], 1u) << "entry " << i << " never reached";
  }
  // CloseGraphics came last: both blocks are back with DOS.
  EXPECT_EQ(session->driver().limits.workBuffer, FarPtr{});
}

TEST_F(GuestProgramTest, services_program_reaches_dos_bios_and_the_mode_port) {
  load("services");
  Result<Registers> r = run();
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(failure(), "");
  const u16 out = word(kProgramDataStart);
  const auto ax = [&](int i) { return word(static_cast<u16>(out + 6 * i)); };
  const auto bx = [&](int i) { return word(static_cast<u16>(out + 6 * i + 2)); };
  const auto carry = [&](int i) { return word(static_cast<u16>(out + 6 * i + 4)); };
  const auto& requests = session->machine().dos.requests();
  ASSERT_EQ(requests.size(), 6u);
  EXPECT_EQ(carry(0), 0);
  EXPECT_EQ(ax(0), requests[0].result.ax);  // the new block's segment
  EXPECT_EQ(carry(1), 1);
  EXPECT_EQ(ax(1), kDosErrorNoMemory);
  EXPECT_EQ(bx(1), requests[1].result.bx);  // the largest free block
  EXPECT_EQ(requests[2].function, 0x4A);
  EXPECT_EQ(requests[2].segment, ax(0));
  EXPECT_EQ(carry(2), 0);
  EXPECT_EQ(carry(3), 0);
  EXPECT_EQ(carry(4), 1);
  EXPECT_EQ(ax(4), kDosErrorBadBlock);
  EXPECT_EQ(carry(5), 0);
  EXPECT_EQ(ax(5), 0x0924);  // AL = '$', AH kept
  EXPECT_EQ(session->machine().dos.console(), "hello from the guest");
  const auto& bios = session->machine().bios;
  ASSERT_EQ(bios.calls().size(), 2u);
  EXPECT_EQ(bios.calls()[0].ah, 0x40);
  EXPECT_EQ(bios.calls()[1].ah, 0x42);
  EXPECT_EQ(bios.calls()[1].ch, 0xC0);
  EXPECT_EQ(bios.portWrites(), (std::vector<DisplayBios::PortWrite>{{0x6A, 0x01}}));
  EXPECT_TRUE(bios.display().sixteenColour);
}

// The guest's IF follows the driver: the mode switches leave interrupts enabled (the model logs
// the caller's cli, then each switch's disable and enable), other entries leave the caller's flag.
TEST_F(GuestProgramTest, interrupt_flag_program_sees_the_flag_the_driver_left) {
  load("interrupt_flag");
  session->machine().interrupts.clearLog();
  Result<Registers> r = run();
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(failure(), "");
  EXPECT_EQ(codeBytesChanged(), 0);
  // The run starts with IF clear: InitDriver finds it so; then cli before each switch.
  const std::vector<bool> expected = {false, false, true, false, false, true,
                                      false, false, true, false, true,  false};
  EXPECT_EQ(session->machine().interrupts.changes(), expected);
  EXPECT_FALSE(session->machine().interrupts.enabled());  // ReleaseBuffers was called masked
  EXPECT_NE(r->flags & 0x0200, 0);                        // the program's sti at its end
}

struct FaultCase {
  const char* what;
  u16 guestCase;       // BX: the routine of guest_faults.asm
  u16 imageOffset;     // CX: where in the image it calls
  const char* report;  // part of the harness's report
};

std::vector<FaultCase> Faults() {
  const u16 moveRel = EntryCodeOffset(test::EntryIndex("MoveRel"));
  return {
      {"far call into the sign-on text", 0, kSignOnOffset + 3,
       "in the driver image, which is no entry"},
      {"far call to a return stub", 0, ReturnStubOffset(4),
       "in the driver image, which is no entry"},
      {"far call past an entry's trap", 0, static_cast<u16>(moveRel + 3), "which is no entry"},
      {"far call into the padding", 0, EntryCodeOffset(kEntryCount), "which is no entry"},
      {"far call into the data segment", 0, kCodeBytes + 0x10, "which is no entry"},
      {"entry without its arguments", 1, moveRel, "MoveRel at "},
      {"jump instead of call", 2, moveRel, "outside the caller's code: the stack is corrupt"},
      {"unknown interrupt", 3, 0, "unknown interrupt 60h at "},
      {"invalid opcode", 4, 0, "Invalid instruction"},
      {"endless loop", 5, 0, "ran past its limit"},
      {"write beyond the 1 MiB", 6, 0, "Invalid memory write"},
      {"entry trap in the caller's code", 7, 0, "is not one of the driver's entries"},
      {"halt before the end", 8, 0, "halted at "},
      {"unknown DOS function", 9, 0, "unknown DOS function 30h at "},
  };
}

TEST_F(GuestProgramTest, guest_faults_are_reported_and_stop_the_run) {
  for (const FaultCase& c : Faults()) {
    SCOPED_TRACE(c.what);
    auto s = Session::CreateBuiltIn();
    session = std::move(s);
    cpu = std::move(EmulatedCpu::Create(session->driver()).value());
    load("guest_faults");
    Result<Registers> r = run(c.guestCase, c.imageOffset);
    ASSERT_FALSE(r) << "the guest reached its end";
    EXPECT_NE(r.error().message.find(c.report), std::string::npos) << r.error().message;
    EXPECT_EQ(cpu->stats().traps, 0u);  // no entry ran on a bad call
    EXPECT_EQ(session->driver().state.curX, 0);
  }
}

// Error texts name the place: the unknown interrupt is reported at its own instruction.
TEST_F(GuestProgramTest, unknown_interrupt_report_names_the_int_instruction) {
  load("guest_faults");
  Result<Registers> r = run(3, 0);
  ASSERT_FALSE(r);
  // The case table jumps to the routine; find its `int 60h` in the program.
  std::size_t at = 0;
  for (; at + 1 < program.size(); ++at) {
    if (program[at] == 0xCD && program[at + 1] == 0x60) break;
  }
  char where[16];
  std::snprintf(where, sizeof where, "%04X:%04X", caller(),
                static_cast<unsigned>(kProgramStart + at));
  EXPECT_NE(r.error().message.find(where), std::string::npos) << r.error().message;
}

}  // namespace
}  // namespace pc98drv::internal
