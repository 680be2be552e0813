// The save-state fuzz target replayed over a fixed corpus in the ordinary run, where ASan and
// UBSan watch it: states of every example at several points, each also with bytes changed at
// random places, and random buffers, all from a fixed seed.
#include "../../fuzz/state_fuzz.cpp"

#include <gtest/gtest.h>

#include <random>

#include "support/step_player.h"

namespace pc98drv::internal {
namespace {

std::vector<std::vector<u8>> ExampleStates() {
  std::vector<std::vector<u8>> states;
  for (const std::string& name : test::ExampleNames()) {
    const Script script = test::ParseExample(name);
    auto session = Session::CreateBuiltIn();
    test::StepPlayer player(script, *session, *session);
    for (std::size_t calls : {std::size_t{1}, std::size_t{20}, std::size_t{1000}}) {
      player.playCalls(calls);
      std::vector<u8> s(kDriverStateBytes);
      SaveDriverState(session->driver(), s);
      states.push_back(std::move(s));
    }
  }
  return states;
}

void Feed(const std::vector<u8>& input) {
  LLVMFuzzerTestOneInput(input.data(), input.size());
}

TEST(StateFuzzReplayTest, state_fuzz_target_survives_example_states_with_a_byte_changed) {
  std::mt19937 random(16);
  for (const std::vector<u8>& state : ExampleStates()) {
    Feed(state);
    for (int n = 0; n < 16; ++n) {
      std::vector<u8> changed = state;
      changed[random() % changed.size()] ^= static_cast<u8>(1 + random() % 255);
      Feed(changed);
    }
  }
}

TEST(StateFuzzReplayTest, state_fuzz_target_survives_random_buffers) {
  std::mt19937 random(16);
  for (int n = 0; n < 300; ++n) {
    std::vector<u8> input(random() % (2 * kDriverStateBytes));
    for (u8& b : input) b = static_cast<u8>(random());
    Feed(input);
  }
  Feed({});
}

}  // namespace
}  // namespace pc98drv::internal
