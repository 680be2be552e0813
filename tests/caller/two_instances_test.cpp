// Two drivers over two guest memories at once, their calls interleaved one by one: each ends as it
// does alone. Nothing of one driver lives anywhere the other can reach.
#include <gtest/gtest.h>

#include "cpu/cpu_call_path.h"
#include "display/screen.h"
#include "entries/save_state.h"
#include "support/step_player.h"

namespace pc98drv::internal {
namespace {

struct Outcome {
  std::vector<u8> planes;
  std::vector<u8> workBuffer;
  std::vector<u8> state;
  std::vector<std::string> log;
};

Outcome OutcomeOf(Session& session, const test::StepPlayer& player) {
  Outcome o{PlaneBytes(session.video()), WorkBufferBytes(session.driver()),
            std::vector<u8>(kDriverStateBytes), player.log()};
  SaveDriverState(session.driver(), o.state);
  return o;
}

void ExpectSame(const Outcome& a, const Outcome& b) {
  EXPECT_TRUE(a.planes == b.planes) << "planes differ";
  EXPECT_TRUE(a.workBuffer == b.workBuffer) << "work buffers differ";
  EXPECT_EQ(a.state, b.state);
  EXPECT_EQ(a.log, b.log);
}

Outcome Alone(const Script& script) {
  auto session = Session::CreateBuiltIn();
  test::StepPlayer player(script, *session, *session);
  player.playToEnd();
  return OutcomeOf(*session, player);
}

class TwoInstancesTest : public ::testing::TestWithParam<std::string> {};

// Example i beside example i + 1; the first driver's calls go through the emulated processor,
// the second's natively.
TEST_P(TwoInstancesTest, two_drivers_interleaved_end_as_each_does_alone) {
  const std::vector<std::string> names = test::ExampleNames();
  const auto at = std::find(names.begin(), names.end(), GetParam()) - names.begin();
  const Script scriptA = test::ParseExample(GetParam());
  const Script scriptB = test::ParseExample(names[(at + 1) % names.size()]);

  auto a = Session::CreateBuiltIn();
  auto b = Session::CreateBuiltIn();
  auto cpu = CpuCallPath::Create(*a);
  ASSERT_TRUE(cpu.ok()) << cpu.error().text();
  test::StepPlayer playerA(scriptA, *a, **cpu);
  test::StepPlayer playerB(scriptB, *b, *b);
  while (!playerA.done() || !playerB.done()) {
    if (!playerA.done()) playerA.step();
    if (!playerB.done()) playerB.step();
  }
  ExpectSame(OutcomeOf(*a, playerA), Alone(scriptA));
  ExpectSame(OutcomeOf(*b, playerB), Alone(scriptB));
}

INSTANTIATE_TEST_SUITE_P(Examples, TwoInstancesTest, ::testing::ValuesIn(test::ExampleNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace pc98drv::internal
