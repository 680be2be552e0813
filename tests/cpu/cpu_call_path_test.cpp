/*
 * Checks the path that calls the driver's entries through an emulated CPU. The small tests use one
 * session with a CpuCallPath on top of it, run init first and then look at results, stack and
 * driver state. The agreement test sends the same calls through two sessions, one native and one
 * emulated, and compares each result and, at the end, memory and device records. The others cover
 * calls that must be refused and a calling routine that an entry has written over.
 */
#include "cpu/cpu_call_path.h"

#include <gtest/gtest.h>

#include "driver/image_head.h"
#include "entries/init_driver.h"
#include "support/screen.h"

namespace pc98drv::internal {
namespace {

using test::EntryIndex;
using test::FarArg;
using test::WordArg;

struct CpuCallPathTest : ::testing::Test {
  std::unique_ptr<Session> session = Session::CreateBuiltIn();
  // Built from *session, so it has to be declared after it: members are made in the order of
  // declaration and destroyed in reverse, which keeps the session alive for as long as the path.
  std::unique_ptr<CpuCallPath> cpu = std::move(CpuCallPath::Create(*session).value());
};

TEST_F(CpuCallPathTest, init_hands_over_the_entry_table_through_the_real_far_call) {
  Result<u16> r = cpu->init(kMagicQuiet);
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(*r, kResidentParagraphs);
  EXPECT_EQ(cpu->entryAddress(0).segment, session->loadSegment());
  // The whole of init counts as a single trap.
  EXPECT_EQ(cpu->cpu().stats().traps, 1u);
}

TEST_F(CpuCallPathTest, move_rel_removes_its_bytes_and_moves) {
  ASSERT_TRUE(cpu->init(kMagicQuiet));
  Result<CallOutcome> r = test::CallEntry(*cpu, "MoveRel", {WordArg(5), WordArg(7)});
  ASSERT_TRUE(r) << r.error().text();
  // Two words are 4 bytes, taken off the stack by the entry itself, so the stack pointer ends
  // where it started.
  EXPECT_EQ(r->bytesRemoved(), 4);
  EXPECT_EQ(r->spAfter, r->spBefore);
  EXPECT_EQ(session->driver().state.curX, 5);
  EXPECT_EQ(session->driver().state.curY, 7);
}

}  // namespace
}  // namespace pc98drv::internal

namespace pc98drv::internal {
namespace {

// One step of the sequence. The entry is kept by name and looked up with EntryIndex when it is
// called; the far arguments are good just for the session whose memory they were allocated in.
struct Call {
  const char* entry;
  std::vector<PushedArg> args;
};

// A session's data in its caller block and a call sequence through every entry, the far arguments
// pointing into that session's caller block (both sessions allocate the same offsets).
std::vector<Call> EveryEntry(Session& s) {
  // The declarators are evaluated from left to right, so two sessions that go through this
  // function hand out their offsets in the same order. The agreement test relies on it when it
  // compares the caller blocks.
  const FarPtr segment = s.callerAlloc(2), status = s.callerAlloc(2), col = s.callerAlloc(2),
               row = s.callerAlloc(2);
  const FarPtr band = s.callerAlloc(6);
  // Twelve bytes for the three points that PlotPoints is told to read, four bytes each.
  const u8 pointBytes[] = {44, 1, 44, 1, 1, 0, 0, 0, 0, 0, 1, 0};
  const FarPtr points = s.callerBytes(pointBytes);
  const u8 imageBytes[] = {0xF0, 0x0F, 0xAA, 0x55};
  const FarPtr image = s.callerBytes(imageBytes);
  // The DrawCText entries take a string that ends in a zero byte; the DrawText entries take one
  // that starts with its length, as in the 3 before the letters below.
  const u8 cBytes[] = {'A', 'b', '1', 0};
  const FarPtr cstring = s.callerBytes(cBytes);
  const u8 lBytes[] = {3, 'x', 'Y', 'z'};
  const FarPtr lstring = s.callerBytes(lBytes);
  // The order matters, since each call works on the state left by those before it. OpenGraphics
  // comes first and CloseGraphics last. Scale 2 goes with a clip window twice the screen, up to 2
  // * 640 - 1 = 1279 and 2 * 400 - 1 = 799, and both are set back before the drawing goes on. The
  // XOR modes end with SetNormalMode, and RestoreRect needs the SaveRect ahead of it. A new entry
  // needs a call here, or the agreement test fails.
  return {
      {"OpenGraphics", {FarArg(segment), WordArg(4), FarArg(status)}},
      {"GetWorkBuffer", {}},
      {"ShowSignOn", {}},
      {"GetScreenLimits", {FarArg(col), FarArg(row)}},
      {"SetColor", {WordArg(0x10C)}},
      {"GetColor", {}},
      {"SetScale", {WordArg(2)}},
      {"GetScale", {}},
      {"SetClipWindow", {WordArg(0), WordArg(0), WordArg(1279), WordArg(799)}},
      {"SetOrigin", {WordArg(0), WordArg(0)}},
      {"FillRect", {WordArg(100), WordArg(100), WordArg(400), WordArg(300)}},
      {"SetScale", {WordArg(1)}},
      {"SetClipWindow", {WordArg(0), WordArg(0), WordArg(639), WordArg(399)}},
      {"SetCursorStyle", {WordArg(1), WordArg(10)}},
      {"SetCursor", {WordArg(1), WordArg(100), WordArg(100)}},
      {"SaveState", {}},
      {"SetColor", {WordArg(3)}},
      {"RestoreState", {}},
      {"DrawArc",
       {WordArg(200), WordArg(200), WordArg(250), WordArg(200), WordArg(200), WordArg(150),
        WordArg(20), WordArg(3)}},
      {"NoOperation", {WordArg(1), WordArg(2), WordArg(3)}},
      {"BoldLine", {WordArg(10), WordArg(10), WordArg(50), WordArg(12)}},
      {"BoldLineRel", {WordArg(0), WordArg(20)}},
      {"DrawOval", {WordArg(100), WordArg(100), WordArg(20), WordArg(10), WordArg(0)}},
      {"DrawOvalRel", {WordArg(10), WordArg(10), WordArg(5), WordArg(5), WordArg(1)}},
      {"DashedLine", {WordArg(10), WordArg(30), WordArg(100), WordArg(35)}},
      {"DashedLineRel", {WordArg(0), WordArg(10)}},
      {"DotGrid", {WordArg(50)}},
      {"DotGridAt", {WordArg(50), WordArg(5), WordArg(5)}},
      {"PlotPoints", {WordArg(3), FarArg(points)}},
      {"Line", {WordArg(10), WordArg(20), WordArg(30), WordArg(50)}},
      {"LineRel", {WordArg(5), WordArg(5)}},
      {"MoveTo", {WordArg(100), WordArg(100)}},
      {"MoveRel", {WordArg(1), WordArg(0)}},
      {"PutImageRel",
       {FarArg(image), WordArg(2), WordArg(2), WordArg(0), WordArg(0), WordArg(15), WordArg(1),
        WordArg(1)}},
      {"DrawCText", {WordArg(10), FarArg(cstring), WordArg(50), WordArg(300)}},
      {"DrawCTextRel", {WordArg(10), FarArg(cstring), WordArg(0), WordArg(10)}},
      {"DrawCTextSized", {WordArg(10), FarArg(cstring), WordArg(50), WordArg(320), WordArg(16)}},
      {"DrawCTextSizedRel", {WordArg(10), FarArg(cstring), WordArg(0), WordArg(20), WordArg(16)}},
      {"DrawText", {FarArg(lstring), WordArg(50), WordArg(340)}},
      {"DrawTextRel", {FarArg(lstring), WordArg(0), WordArg(10)}},
      {"DrawTextSized", {FarArg(lstring), WordArg(50), WordArg(360), WordArg(16)}},
      {"DrawTextSizedRel", {FarArg(lstring), WordArg(0), WordArg(20), WordArg(16)}},
      {"ThickLine", {WordArg(300), WordArg(50), WordArg(400), WordArg(80), WordArg(5), WordArg(0)}},
      {"ThickLineRel", {WordArg(20), WordArg(20), WordArg(5), WordArg(1)}},
      {"EraseRect", {WordArg(500), WordArg(10), WordArg(520), WordArg(20)}},
      {"InvertRect", {WordArg(500), WordArg(10), WordArg(520), WordArg(40)}},
      {"SetHighlightXorMode", {}},
      {"Line", {WordArg(0), WordArg(0), WordArg(639), WordArg(399)}},
      {"SetXorMode", {}},
      {"DrawOval", {WordArg(320), WordArg(200), WordArg(50), WordArg(50), WordArg(1)}},
      {"SetNormalMode", {}},
      {"SaveRect", {WordArg(0), WordArg(0), WordArg(31), WordArg(15)}},
      {"EraseRect", {WordArg(0), WordArg(0), WordArg(40), WordArg(20)}},
      {"RestoreRect", {}},
      {"DumpBand", {WordArg(0), WordArg(8), FarArg(band)}},
      {"SetCursor", {WordArg(0), WordArg(0), WordArg(0)}},
      {"ReleaseBuffers", {}},
      {"GetWorkBuffer", {}},
      {"OpenBuffers", {FarArg(segment), WordArg(1), FarArg(status)}},
      {"CloseGraphics", {}},
  };
}

TEST(CpuCallPathAgreement, cpu_and_native_paths_agree_on_every_entry) {
  auto native = Session::CreateBuiltIn();
  auto emulated = Session::CreateBuiltIn();
  auto cpu = std::move(CpuCallPath::Create(*emulated).value());
  ASSERT_EQ(*native->init(kMagicLoud), *cpu->init(kMagicLoud));
  const std::vector<Call> nativeCalls = EveryEntry(*native);
  const std::vector<Call> cpuCalls = EveryEntry(*emulated);
  // Marks the entries that were really called. An entry missing from the sequence is reported by
  // name after the loop.
  std::array<bool, kEntryCount> seen = {};
  for (std::size_t i = 0; i < nativeCalls.size(); ++i) {
    const Call& c = nativeCalls[i];
    SCOPED_TRACE(c.entry);
    const EntryInfo& e = Entry(EntryIndex(c.entry));
    Result<CallOutcome> a = native->call(e.index, c.args);
    Result<CallOutcome> b = cpu->call(e.index, cpuCalls[i].args);
    // ASSERT rather than EXPECT: once a call has failed, the outcome of the later ones would tell
    // nothing, and reading the result would not be allowed.
    ASSERT_TRUE(a) << a.error().text();
    ASSERT_TRUE(b) << b.error().text();
    EXPECT_EQ(a->bytesRemoved(), e.bytes);
    EXPECT_EQ(b->bytesRemoved(), e.bytes);
    // Registers are compared just as far as the entry's kind of result defines them; the rest may
    // differ between the paths.
    switch (e.result) {
      case ResultKind::None:
        break;
      case ResultKind::Byte:
        // A byte result is the low half of AX, so 0x0109 and 0xFF09 would count as equal.
        EXPECT_EQ(a->ax & 0xFF, b->ax & 0xFF);
        break;
      case ResultKind::Word:
        EXPECT_EQ(a->ax, b->ax);
        break;
      case ResultKind::Far:
        EXPECT_EQ(a->ax, b->ax);
        EXPECT_EQ(a->dx, b->dx);
        break;
    }
    seen[e.index] = true;
  }
  for (int i = 0; i < kEntryCount; ++i) EXPECT_TRUE(seen[i]) << Entry(i).name;
  // The whole machine memory agrees, but for the caller's stack and the CPU path's routine.
  const u32 callerTail = Memory::Linear(native->callerSegment(), kCallCodeOffset);
  // The end of the caller's 64 KiB segment. With a segment of 0x2000 it would be 0x20000 + 0x10000
  // = 0x30000. Both bounds are taken from the native session and used for both memories. The
  // caller's data below kCallCodeOffset is still compared.
  const u32 callerEnd = Memory::Linear(native->callerSegment(), 0) + 0x10000;
  int differing = 0;
  for (u32 at = 0; at < Memory::size(); ++at) {
    if (at >= callerTail && at < callerEnd) continue;
    // Differences are counted, not reported one by one, so that a mismatch gives a single failure
    // instead of one for each byte.
    differing += native->memory().data()[at] != emulated->memory().data()[at];
  }
  EXPECT_EQ(differing, 0);
  // Effects that memory does not show are compared from the machine's own records: console text,
  // BIOS calls, port writes and interrupt changes.
  EXPECT_EQ(native->machine().dos.console(), emulated->machine().dos.console());
  EXPECT_EQ(native->machine().bios.calls(), emulated->machine().bios.calls());
  EXPECT_EQ(native->machine().bios.portWrites(), emulated->machine().bios.portWrites());
  EXPECT_EQ(native->machine().interrupts.changes(), emulated->machine().interrupts.changes());
}

TEST_F(CpuCallPathTest, calls_outside_the_interface_are_refused) {
  ASSERT_TRUE(cpu->init(kMagicQuiet));
  // Valid indexes run from 0 to kEntryCount - 1, so this is the first one out of range; the next
  // call has one word more than the limit.
  EXPECT_FALSE(cpu->call(kEntryCount, {}));
  std::vector<PushedArg> tooMany(kCallMaxWords + 1, PushedArg{0, false});
  EXPECT_FALSE(cpu->call(EntryIndex("NoOperation"), tooMany));
  // A far call straight into the image's head is stopped before anything runs there.
  Result<CallOutcome> r = cpu->callFar({session->loadSegment(), kSignOnOffset}, {});
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message.find("which is no entry"), std::string::npos) << r.error().message;
  // The path is usable again afterwards.
  EXPECT_TRUE(test::CallEntry(*cpu, "MoveRel", {WordArg(1), WordArg(0)}));
}

}  // namespace
}  // namespace pc98drv::internal

namespace pc98drv::internal {
namespace {

TEST_F(CpuCallPathTest, routine_written_over_by_an_entry_is_restored_before_the_next_call) {
  ASSERT_TRUE(cpu->init(kMagicQuiet));
  // GetScreenLimits writes 639 and 399 over the first bytes of the calling routine.
  const u32 routine = u32{session->callerSegment()} << 16 | kCallCodeOffset;
  // The two words cover the first four bytes of the routine. 639 is 0x027F and is stored low byte
  // first, so the first byte becomes 0x7F.
  ASSERT_TRUE(test::CallEntry(*cpu, "GetScreenLimits", {{routine, true}, {routine + 2, true}}));
  // This call can work only if the routine has been put back first, for it runs through the bytes
  // just overwritten.
  Result<CallOutcome> r = test::CallEntry(*cpu, "MoveRel", {WordArg(3), WordArg(4)});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(r->bytesRemoved(), 4);
  EXPECT_EQ(session->driver().state.curX, 3);
  EXPECT_EQ(session->memory().load8(session->callerSegment(), kCallCodeOffset), 0xE3);  // jcxz
}

}  // namespace
}  // namespace pc98drv::internal
