#include "cpu/cpu_call_path.h"

#include <gtest/gtest.h>

#include "core/image_head.h"
#include "frame/init_driver.h"

namespace pc98drv {
namespace {

struct CpuCallPathTest : ::testing::Test {
  std::unique_ptr<Session> session = Session::CreateBuiltIn();
  std::unique_ptr<CpuCallPath> cpu = std::move(CpuCallPath::Create(*session).value());
};

TEST_F(CpuCallPathTest, init_hands_over_the_entry_table_through_the_real_far_call) {
  Result<u16> r = cpu->init(kMagicQuiet);
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(*r, kResidentParagraphs);
  EXPECT_EQ(cpu->entryAddress(0).segment, session->loadSegment());
  EXPECT_EQ(cpu->cpu().stats().traps, 1u);
}

TEST_F(CpuCallPathTest, move_rel_removes_its_bytes_and_moves) {
  ASSERT_TRUE(cpu->init(kMagicQuiet));
  Result<CallOutcome> r = cpu->call(31, {{5, false}, {7, false}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(r->bytesRemoved(), 4);
  EXPECT_EQ(r->spAfter, r->spBefore);
  EXPECT_EQ(session->driver().state.curX, 5);
  EXPECT_EQ(session->driver().state.curY, 7);
}

}  // namespace
}  // namespace pc98drv

namespace pc98drv {
namespace {

PushedArg W(int v) {
  return {static_cast<u16>(v), false};
}
PushedArg F(FarPtr p) {
  return {u32{p.segment} << 16 | p.offset, true};
}

struct Call {
  int index;
  std::vector<PushedArg> args;
};

// A session's host data and a call sequence through every entry, the far arguments pointing
// into that session's host block (both sessions allocate the same offsets).
std::vector<Call> EveryEntry(Session& s) {
  const FarPtr segment = s.hostAlloc(2), status = s.hostAlloc(2), col = s.hostAlloc(2),
               row = s.hostAlloc(2);
  const FarPtr band = s.hostAlloc(6);
  const u8 pointBytes[] = {44, 1, 44, 1, 1, 0, 0, 0, 0, 0, 1, 0};
  const FarPtr points = s.hostBytes(pointBytes);
  const u8 imageBytes[] = {0xF0, 0x0F, 0xAA, 0x55};
  const FarPtr image = s.hostBytes(imageBytes);
  const u8 cBytes[] = {'A', 'b', '1', 0};
  const FarPtr cstring = s.hostBytes(cBytes);
  const u8 lBytes[] = {3, 'x', 'Y', 'z'};
  const FarPtr lstring = s.hostBytes(lBytes);
  return {
      {0, {F(segment), W(4), F(status)}},
      {4, {}},
      {5, {}},
      {6, {F(col), F(row)}},
      {8, {W(0x10C)}},
      {7, {}},
      {10, {W(2)}},
      {9, {}},
      {11, {W(0), W(0), W(1279), W(799)}},
      {12, {W(0), W(0)}},
      {44, {W(100), W(100), W(400), W(300)}},
      {10, {W(1)}},
      {11, {W(0), W(0), W(639), W(399)}},
      {14, {W(1), W(10)}},
      {13, {W(1), W(100), W(100)}},
      {15, {}},
      {8, {W(3)}},
      {16, {}},
      {17, {W(200), W(200), W(250), W(200), W(200), W(150), W(20), W(3)}},
      {18, {W(1), W(2), W(3)}},
      {19, {W(10), W(10), W(50), W(12)}},
      {20, {W(0), W(20)}},
      {21, {W(100), W(100), W(20), W(10), W(0)}},
      {22, {W(10), W(10), W(5), W(5), W(1)}},
      {23, {W(10), W(30), W(100), W(35)}},
      {24, {W(0), W(10)}},
      {25, {W(50)}},
      {26, {W(50), W(5), W(5)}},
      {27, {W(3), F(points)}},
      {28, {W(10), W(20), W(30), W(50)}},
      {29, {W(5), W(5)}},
      {30, {W(100), W(100)}},
      {31, {W(1), W(0)}},
      {32, {F(image), W(2), W(2), W(0), W(0), W(15), W(1), W(1)}},
      {33, {W(10), F(cstring), W(50), W(300)}},
      {34, {W(10), F(cstring), W(0), W(10)}},
      {35, {W(10), F(cstring), W(50), W(320), W(16)}},
      {36, {W(10), F(cstring), W(0), W(20), W(16)}},
      {37, {F(lstring), W(50), W(340)}},
      {38, {F(lstring), W(0), W(10)}},
      {39, {F(lstring), W(50), W(360), W(16)}},
      {40, {F(lstring), W(0), W(20), W(16)}},
      {41, {W(300), W(50), W(400), W(80), W(5), W(0)}},
      {42, {W(20), W(20), W(5), W(1)}},
      {43, {W(500), W(10), W(520), W(20)}},
      {45, {W(500), W(10), W(520), W(40)}},
      {46, {}},
      {28, {W(0), W(0), W(639), W(399)}},
      {48, {}},
      {21, {W(320), W(200), W(50), W(50), W(1)}},
      {47, {}},
      {49, {W(0), W(0), W(31), W(15)}},
      {43, {W(0), W(0), W(40), W(20)}},
      {50, {}},
      {51, {W(0), W(8), F(band)}},
      {13, {W(0), W(0), W(0)}},
      {3, {}},
      {4, {}},
      {2, {F(segment), W(1), F(status)}},
      {1, {}},
  };
}

TEST(CpuCallPathAgreement, cpu_and_native_paths_agree_on_every_entry) {
  auto native = Session::CreateBuiltIn();
  auto emulated = Session::CreateBuiltIn();
  auto cpu = std::move(CpuCallPath::Create(*emulated).value());
  ASSERT_EQ(*native->init(kMagicLoud), *cpu->init(kMagicLoud));
  const std::vector<Call> nativeCalls = EveryEntry(*native);
  const std::vector<Call> cpuCalls = EveryEntry(*emulated);
  std::array<bool, kEntryCount> seen = {};
  for (std::size_t i = 0; i < nativeCalls.size(); ++i) {
    const Call& c = nativeCalls[i];
    SCOPED_TRACE(std::string(Entry(c.index).name));
    Result<CallOutcome> a = native->call(c.index, c.args);
    Result<CallOutcome> b = cpu->call(c.index, cpuCalls[i].args);
    ASSERT_TRUE(a) << a.error().text();
    ASSERT_TRUE(b) << b.error().text();
    EXPECT_EQ(a->bytesRemoved(), Entry(c.index).bytes);
    EXPECT_EQ(b->bytesRemoved(), Entry(c.index).bytes);
    switch (Entry(c.index).result) {
      case ResultKind::None:
        break;
      case ResultKind::Byte:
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
    seen[c.index] = true;
  }
  for (int i = 0; i < kEntryCount; ++i) EXPECT_TRUE(seen[i]) << Entry(i).name;
  // The whole machine memory agrees, but for the host's stack and the CPU path's routine.
  const u32 hostTail = Memory::Linear(native->hostSegment(), kCallCodeOffset);
  const u32 hostEnd = Memory::Linear(native->hostSegment(), 0) + 0x10000;
  int differing = 0;
  for (u32 at = 0; at < Memory::size(); ++at) {
    if (at >= hostTail && at < hostEnd) continue;
    differing += native->memory().data()[at] != emulated->memory().data()[at];
  }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(native->machine().dos.console(), emulated->machine().dos.console());
  EXPECT_EQ(native->machine().bios.calls(), emulated->machine().bios.calls());
  EXPECT_EQ(native->machine().bios.portWrites(), emulated->machine().bios.portWrites());
  EXPECT_EQ(native->machine().interrupts.changes(), emulated->machine().interrupts.changes());
}

TEST_F(CpuCallPathTest, calls_outside_the_interface_are_refused) {
  ASSERT_TRUE(cpu->init(kMagicQuiet));
  EXPECT_FALSE(cpu->call(kEntryCount, {}));
  std::vector<PushedArg> tooMany(kCallMaxWords + 1, PushedArg{0, false});
  EXPECT_FALSE(cpu->call(18, tooMany));
  // A far call straight into the image's head is stopped before anything runs there.
  Result<CallOutcome> r = cpu->callFar({session->loadSegment(), kSignOnOffset}, {});
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message.find("which is no entry"), std::string::npos) << r.error().message;
  // The path is usable again afterwards.
  EXPECT_TRUE(cpu->call(31, {{1, false}, {0, false}}));
}

}  // namespace
}  // namespace pc98drv

namespace pc98drv {
namespace {

TEST_F(CpuCallPathTest, routine_written_over_by_an_entry_is_restored_before_the_next_call) {
  ASSERT_TRUE(cpu->init(kMagicQuiet));
  // GetScreenLimits writes 639 and 399 over the first bytes of the calling routine.
  const u32 routine = u32{session->hostSegment()} << 16 | kCallCodeOffset;
  ASSERT_TRUE(cpu->call(6, {{routine, true}, {routine + 2, true}}));
  Result<CallOutcome> r = cpu->call(31, {{3, false}, {4, false}});
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(r->bytesRemoved(), 4);
  EXPECT_EQ(session->driver().state.curX, 3);
  EXPECT_EQ(session->memory().load8(session->hostSegment(), kCallCodeOffset), 0xE3);  // jcxz
}

}  // namespace
}  // namespace pc98drv
