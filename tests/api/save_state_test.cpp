// Save states, recording and drivers side by side through the public C++ interface, the examples
// played into it through the C interface's own calls (support/public_driver.h). That a state saved
// half way goes on as one run does, on every example, is the driver's property and tested with it
// (tests/entries/save_state_test.cpp); here the interface's own part: a second driver over the
// restored memory that attaches the image the memory holds, and one that drew something else.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <pc98drv/pc98drv.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/public_driver.h"

namespace pc98drv::internal::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Caller = PublicCaller;

// What a run leaves: compared between a run with a save and restore in it and one without.
struct Outcome {
  Bytes planes, workBuffer, state;
  std::vector<std::string> log;
};

Outcome OutcomeOf(Caller& h, std::vector<std::string> log) {
  return {h.planes(), h.workBuffer(), h.driver.saveDriverState(), std::move(log)};
}

void ExpectSame(const Outcome& actual, const Outcome& expected) {
  EXPECT_TRUE(actual.planes == expected.planes) << "planes differ";
  EXPECT_TRUE(actual.workBuffer == expected.workBuffer) << "work buffers differ";
  EXPECT_EQ(actual.state, expected.state);
  EXPECT_EQ(actual.log, expected.log);
}

Outcome Alone(const Script& script) {
  Caller caller;
  StepPlayer player = caller.player(script);
  player.playToEnd();
  return OutcomeOf(caller, player.log());
}

std::string NextExample(const std::string& name) {
  const std::vector<std::string> names = ExampleNames();
  const auto at = std::find(names.begin(), names.end(), name) - names.begin();
  return names[static_cast<std::size_t>(at + 1) % names.size()];
}

// ---------------------------------------------------------------------------------------------
// The showcase stopped half way and saved; the rest played on a second driver made over a copy
// of the guest memory and given the state, against one uninterrupted run.

class PublicSaveStateTest : public ::testing::TestWithParam<bool> {};

TEST_P(PublicSaveStateTest, public_state_goes_on_on_a_second_driver_over_the_restored_memory) {
  const bool drewBefore = GetParam();
  const Script script = ParseExample("showcase");
  Caller whole;
  StepPlayer uninterrupted = whole.player(script);
  uninterrupted.playToEnd();
  const std::size_t calls = uninterrupted.callsPlayed();
  ASSERT_GT(calls, 1u);

  Caller first;
  StepPlayer firstHalf = first.player(script);
  firstHalf.playCalls(calls / 2);
  const Bytes state = first.driver.saveDriverState();
  ASSERT_EQ(state.size(), pc98drv::StateSize());

  // The emulator's guest memory; the built-in DOS lays its arena into it when the driver is
  // made, and the restore of the guest's RAM then puts the saved arena back over it.
  Bytes guest(pc98drv::kMemorySize);
  Caller second{pc98drv::Driver(guest)};
  if (drewBefore) {
    // A driver with a life of its own: another picture, its buffers, XOR mode, a cursor up.
    const Script other = ParseExample(NextExample("showcase"));
    StepPlayer elsewhere = second.player(other);
    elsewhere.playToEnd();
    second.driver.SetXorMode();
    second.driver.SetCursor(1, 200, 100);
    ASSERT_NE(second.driver.saveDriverState(), state);
  }
  std::memcpy(guest.data(), first.driver.memory().data(), guest.size());
  if (!drewBefore) second.driver.attachImage(first.image);  // the image the RAM holds
  second.driver.restoreDriverState(state);
  EXPECT_EQ(second.driver.saveDriverState(), state);

  StepPlayer secondHalf = second.player(script, firstHalf.position(), true);
  secondHalf.playToEnd();
  std::vector<std::string> log = firstHalf.log();
  log.insert(log.end(), secondHalf.log().begin(), secondHalf.log().end());
  ExpectSame(OutcomeOf(second, log), OutcomeOf(whole, uninterrupted.log()));
}

INSTANTIATE_TEST_SUITE_P(Public, PublicSaveStateTest, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "over_a_driver_that_drew" : "on_a_fresh_driver");
});

// ---------------------------------------------------------------------------------------------
// Refusals through the C++ interface: the Failure names the reason and the driver is unchanged.

TEST(PublicSaveStateRefusalTest, public_restore_refuses_bad_states_and_keeps_the_driver) {
  Caller caller;
  const Script shapes = ParseExample("shapes");
  StepPlayer player = caller.player(shapes);
  player.playCalls(20);
  const Bytes good = caller.driver.saveDriverState();
  caller.driver.SetXorMode();
  caller.driver.SetColor(9);
  const Bytes before = caller.driver.saveDriverState();
  ASSERT_NE(before, good);

  Bytes future = good;
  future[8] = 2;  // the format version, a word after the magic
  Bytes flipped = good;
  flipped[100] ^= 0x10;
  const struct {
    const char* what;
    Bytes state;
    pc98drv::Error error;
  } cases[] = {
      {"empty", {}, pc98drv::Error::State},
      {"truncated", Bytes(good.begin(), good.end() - 1), pc98drv::Error::State},
      {"bit flipped", flipped, pc98drv::Error::State},
      {"future version", future, pc98drv::Error::StateVersion},
  };
  for (const auto& c : cases) {
    try {
      caller.driver.restoreDriverState(c.state);
      ADD_FAILURE() << c.what << ": restored";
    } catch (const pc98drv::Failure& f) {
      EXPECT_EQ(f.error(), c.error) << c.what;
    }
    EXPECT_EQ(caller.driver.saveDriverState(), before) << c.what;
  }

  // A driver whose image lies elsewhere: the state's far addresses belong to another layout.
  pc98drv::Driver moved;
  moved.loadImage(pc98drv::BuildImage(), static_cast<std::uint16_t>(caller.image + 0x100));
  const Bytes fresh = moved.saveDriverState();
  try {
    moved.restoreDriverState(good);
    ADD_FAILURE() << "restored at another segment";
  } catch (const pc98drv::Failure& f) {
    EXPECT_EQ(f.error(), pc98drv::Error::StateSegment);
  }
  EXPECT_EQ(moved.saveDriverState(), fresh);

  pc98drv::Driver unbound;
  EXPECT_THROW(unbound.saveDriverState(), pc98drv::Failure);
  // A state with bytes after it is taken.
  Bytes longer = good;
  longer.resize(good.size() + 7, 0xEE);
  caller.driver.restoreDriverState(longer);
  EXPECT_EQ(caller.driver.saveDriverState(), good);
}

// ---------------------------------------------------------------------------------------------
// Two public drivers, one over its own memory and one over the caller's, their calls
// interleaved one statement at a time: each ends as it does alone.

class PublicTwoDriversTest : public ::testing::TestWithParam<std::string> {};

TEST_P(PublicTwoDriversTest, public_two_drivers_interleaved_end_as_each_does_alone) {
  const Script scriptA = ParseExample(GetParam()), scriptB = ParseExample(NextExample(GetParam()));
  Bytes guest(pc98drv::kMemorySize);
  Caller a;
  Caller b{pc98drv::Driver(guest)};
  StepPlayer playerA = a.player(scriptA);
  StepPlayer playerB = b.player(scriptB);
  while (!playerA.done() || !playerB.done()) {
    if (!playerA.done()) playerA.step();
    if (!playerB.done()) playerB.step();
  }
  ExpectSame(OutcomeOf(a, playerA.log()), Alone(scriptA));
  ExpectSame(OutcomeOf(b, playerB.log()), Alone(scriptB));
}

INSTANTIATE_TEST_SUITE_P(Examples, PublicTwoDriversTest, ::testing::ValuesIn(ExampleNames()),
                         [](const auto& info) { return info.param; });

// ---------------------------------------------------------------------------------------------
// Every example recorded through the public interface and replayed by `pc98drv run`.

// The log's results without their script line numbers: a recording has lines of its own.
std::vector<std::string> Results(const std::vector<std::string>& log) {
  std::vector<std::string> out;
  for (const std::string& line : log) out.push_back(line.substr(line.find(':')));
  return out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

class PublicRecorderTest : public ::testing::TestWithParam<std::string> {};

TEST_P(PublicRecorderTest, public_recording_replays_through_run_to_the_same_planes) {
  Caller caller;
  std::string recording;
  bool ownCall = false;
  caller.driver.setRecorder([&](std::string_view line) {
    if (!ownCall) recording.append(line).push_back('\n');
  });
  const Script script = ParseExample(GetParam());
  caller.path.ownCall = &ownCall;
  StepPlayer player = caller.player(script);
  player.playToEnd();
  caller.driver.setRecorder(nullptr);
  const Bytes planes = caller.planes();
  const Bytes workBuffer = caller.workBuffer();
  ASSERT_EQ(recording.rfind("init 0xA55A\n", 0), 0u) << recording.substr(0, 200);

  const fs::path dir = fs::path(PC98DRV_BINARY_DIR) / "test-output" / "public_record" / GetParam();
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "recording.calls", std::ios::binary) << recording;
  const std::string command = std::string(PC98DRV_TOOL) + " run " +
                              (dir / "recording.calls").string() + " --planes " +
                              (dir / "planes").string() + " --workbuffer " +
                              (dir / "workbuffer").string() + " --log " + (dir / "log").string();
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string replayed = ReadText((dir / "planes").string());
  EXPECT_TRUE(Bytes(replayed.begin(), replayed.end()) == planes) << "planes differ";
  const std::string replayedBuffer = ReadText((dir / "workbuffer").string());
  EXPECT_TRUE(Bytes(replayedBuffer.begin(), replayedBuffer.end()) == workBuffer)
      << "work buffers differ";
  EXPECT_EQ(Results(Lines(ReadText((dir / "log").string()))), Results(player.log()));
}

INSTANTIATE_TEST_SUITE_P(Examples, PublicRecorderTest, ::testing::ValuesIn(ExampleNames()),
                         [](const auto& info) { return info.param; });

// The recorder's lifetime in the C++ interface: moved with its Driver, replaced, stopped.
TEST(PublicRecorderLifetimeTest, public_recorder_moves_with_the_driver_and_stops) {
  std::vector<std::string> lines;
  Caller caller;
  caller.driver.setRecorder([&](std::string_view line) { lines.emplace_back(line); });
  caller.driver.SetColor(3);
  pc98drv::Driver moved = std::move(caller.driver);
  moved.SetOrigin(-4, 5);
  std::vector<std::string> other;
  moved.setRecorder([&](std::string_view line) { other.emplace_back(line); });
  moved.MoveTo(1, 2);
  moved.setRecorder({});
  moved.MoveTo(3, 4);
  EXPECT_EQ(lines, (std::vector<std::string>{"SetColor 3", "SetOrigin -4 5"}));
  EXPECT_EQ(other, (std::vector<std::string>{"MoveTo 1 2"}));
}

}  // namespace
}  // namespace pc98drv::internal::test
