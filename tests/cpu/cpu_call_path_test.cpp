#include "cpu/cpu_call_path.h"

#include <gtest/gtest.h>

#include "frame/image_head.h"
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
