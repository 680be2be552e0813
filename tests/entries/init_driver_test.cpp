/*
 * Checks what InitDriver writes, asks of DOS and prints for callers told apart by the magic word
 * in their parameter block. The parameterised test runs the hand-shake twice on one session,
 * resetting the block's words and the DOS logs first, so each round is judged on its own. The
 * other test gives InitDriver a driver with a shifted code segment, so the DOS resize fails.
 */
#include "entries/init_driver.h"

#include <gtest/gtest.h>

#include "caller/session.h"
#include "driver/image_head.h"
#include "raster/write_mode.h"

namespace pc98drv::internal {
namespace {

// The two flags vary independently: 0xA55B gets the colour count as well as the resize and
// sign-on.
struct HandShake {
  u16 magic;
  bool colorCountWritten;
  bool resizedAndPrinted;
};

class InitDriverTest : public ::testing::TestWithParam<HandShake> {};

TEST_P(InitDriverTest, init_driver_fills_param_block_by_kind_of_caller_twice_in_a_row) {
  const HandShake c = GetParam();
  auto s = Session::CreateBuiltIn();
  Memory& m = s->memory();
  const u16 caller = s->callerSegment();
  for (int round = 0; round < 2; ++round) {
    // A sentinel: a caller due no colour count must find 0xBEEF still here, any other finds 16.
    m.store16(caller, kCallerParamBlock + kParamColorCount, 0xBEEF);
    m.store16(caller, kCallerParamBlock + kParamDriverCode, 0);
    s->machine().dos.clearRequests();
    s->machine().dos.clearConsole();
    const Result<u16> r = s->init(c.magic);
    ASSERT_TRUE(r.ok()) << r.error().text();
    // A size in paragraphs, the same number the resize passes in BX: 1205 * 16 = 19280 bytes.
    EXPECT_EQ(*r, 1205);
    EXPECT_EQ(m.load16(caller, kCallerParamBlock + kParamDriverCode), 13);
    EXPECT_EQ(m.load16(caller, kCallerParamBlock + kParamEntryTableOff), 0x73);
    EXPECT_EQ(m.load16(caller, kCallerParamBlock + kParamEntryTableSeg), s->loadSegment());
    EXPECT_EQ(m.load16(caller, kCallerParamBlock + kParamCallerMagic), c.magic);  // read only
    EXPECT_EQ(m.load16(caller, kCallerParamBlock + kParamColorCount),
              c.colorCountWritten ? 16 : 0xBEEF);

    const auto& requests = s->machine().dos.requests();
    if (c.resizedAndPrinted) {
      // Order matters: the resize (4Ah) precedes the sign-on print (09h).
      ASSERT_EQ(requests.size(), 2u);
      EXPECT_EQ(requests[0].function, 0x4A);
      EXPECT_EQ(requests[0].segment, s->loadSegment());
      EXPECT_EQ(requests[0].bx, 1205);
      EXPECT_EQ(requests[1].function, 0x09);
      EXPECT_EQ(s->machine().dos.console(), std::string(kSignOnText) + "\r\n");
    } else {
      EXPECT_TRUE(requests.empty());
      EXPECT_EQ(s->machine().dos.console(), "");
    }
  }
  // The hand-shake touches no graphics state and allocates nothing.
  EXPECT_EQ(s->driver().state.colorIndex, 15);
  EXPECT_EQ(s->driver().limits.workBuffer.segment, 0);
  EXPECT_EQ(s->machine().bios.calls().size(), 0u);
}

// 0xA55C, one past the accepted magics, must behave like 0.
INSTANTIATE_TEST_SUITE_P(Magics, InitDriverTest,
                         ::testing::Values(HandShake{0xA55A, true, false},
                                           HandShake{0xA55B, true, true},
                                           HandShake{0x0000, false, true},
                                           HandShake{0xA55C, false, true}));

TEST(InitDriver, failed_resize_still_returns_the_computed_size) {
  auto s = Session::CreateBuiltIn();
  // Corrupt nothing, but make the driver's block not the start of a block: shift the code
  // segment the driver believes in by one paragraph.
  Driver shifted(s->machine(), static_cast<u16>(s->loadSegment() + 1), WritersFor(WriteMode::Or));
  // Magic 0 selects a caller whose hand-shake resizes; with 0xA55A no request would be made, so
  // none could fail.
  s->memory().store16(s->callerSegment(), kCallerParamBlock + kParamCallerMagic, 0);
  EXPECT_EQ(InitDriver(shifted, {s->callerSegment(), kCallerParamBlock}), 1205);
  ASSERT_FALSE(s->machine().dos.requests().empty());
  // DOS reports failure in the carry flag; this proves the size above came back despite a refused
  // resize.
  EXPECT_TRUE(s->machine().dos.requests()[0].result.carry);
}

}  // namespace
}  // namespace pc98drv::internal
