// The contracts that the writers' inner loops trust fire when broken, in the builds that check
// them; the writers' own limits (tests/raster/bad_input_test.cpp) keep every input from reaching
// them.
#include "machine/contract.h"

#include <gtest/gtest.h>

#include "raster/line_walk.h"
#include "raster/span.h"

namespace pc98drv::internal {
namespace {

#if defined(PC98DRV_CONTRACTS) && PC98DRV_CONTRACTS
TEST(ContractDeathTest, a_span_not_on_the_screen_stops_the_program_naming_the_condition) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(WordSpan(9, 3), "span.h:[0-9]+: contract broken: 0 <= x1 && x1 <= x2");
  EXPECT_DEATH(WordSpan(-1, 3), "contract broken");
  EXPECT_DEATH(WordSpan(600, 640), "contract broken");
}

TEST(ContractDeathTest, a_walk_cut_twice_or_walked_by_rows_along_y_stops_the_program) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  LineWalk cut = SetUpWalk(-50, 10, 100, 40, Diagonal::AlongY);
  ASSERT_TRUE(CutWalk(cut, 0, 639, 0, 399));
  EXPECT_DEATH(CutWalk(cut, 0, 639, 0, 399), "line_walk.h:[0-9]+: contract broken");
  struct Rows {
    void run(int) {}
    void nextRow() {}
  } rows;
  EXPECT_DEATH(WalkRows(SetUpWalk(0, 0, 3, 9, Diagonal::AlongY), rows),
               "contract broken: w.xMajor");
}
#else
TEST(ContractDeathTest, a_span_not_on_the_screen_stops_the_program_naming_the_condition) {
  GTEST_SKIP() << "contracts are checked in debug, sanitizer and fuzz builds only";
}
#endif

TEST(Contract, a_kept_contract_is_silent_and_the_condition_is_evaluated_once_at_most) {
  int evaluations = 0;
  PC98DRV_ASSERT(++evaluations > 0);
  EXPECT_LE(evaluations, 1);
  const WordSpan span(0, 639);
  EXPECT_EQ(span.whole, 8);
}

}  // namespace
}  // namespace pc98drv::internal
