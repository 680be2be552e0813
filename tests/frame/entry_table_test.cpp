#include "frame/entry_table.h"

#include <gtest/gtest.h>

#include "support/driver_fixture.h"

namespace pc98drv {
namespace {

TEST(EntryTable, names_are_found_without_regard_to_case) {
  ASSERT_NE(FindEntry("linerel"), nullptr);
  EXPECT_EQ(FindEntry("LINEREL")->index, 29);
  EXPECT_EQ(FindEntry("PutImageRel")->bytes, 18);
  EXPECT_EQ(FindEntry("DrawArc")->bytes, 16);
  EXPECT_EQ(FindEntry("NoSuchEntry"), nullptr);
}

// Calls every entry once and lists those whose handler still carries the "not built yet" mark,
// so that nothing unbuilt passes for done.
TEST(EntryTable, entries_not_built_yet_are_listed) {
  auto s = Session::CreateBuiltIn();
  ASSERT_TRUE(s->init(0xA55A).ok());
  std::string listed;
  for (const EntryInfo& e : Entries()) {
    std::vector<PushedArg> args;
    for (int k = 0; k < e.argCount; ++k) {
      const FarPtr cell = s->hostAlloc(16);
      args.push_back(
          {IsFar(e.args[k]) ? (u32{cell.segment} << 16 | cell.offset) : 0u, IsFar(e.args[k])});
    }
    s->driver().notBuiltCalls.clear();
    ASSERT_TRUE(s->call(e.index, args).ok()) << e.name;
    for (u8 index : s->driver().notBuiltCalls) {
      EXPECT_EQ(index, e.index) << e.name << " reports another entry's mark";
      listed += std::string(e.name) + " ";
    }
  }
  std::printf("entries not built yet: %s\n", listed.empty() ? "none" : listed.c_str());
  RecordProperty("not_built_yet", listed);
}

}  // namespace
}  // namespace pc98drv
