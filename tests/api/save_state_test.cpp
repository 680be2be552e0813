// Save states, recording and drivers side by side through the public C++ interface, on every
// example: this file includes no internal header. The examples' calls reach the drivers through
// the C interface's own calls (api/public_player.h).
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

#include "api/public_player.h"

namespace {

namespace fs = std::filesystem;
using pc98drv::internal::test::CallExamples;
using pc98drv::internal::test::CallExampleText;
using pc98drv::internal::test::PublicPlayer;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kWorkBufferBytes = 0x4000;

// A public driver with a block for the player's data and the image in another, both from the
// built-in DOS: every driver made so has them at the same segments.
struct Host {
  pc98drv::Driver driver;
  std::uint16_t data = 0;
  std::uint16_t image = 0;

  explicit Host(pc98drv::Driver d) : driver(std::move(d)) {
    const Bytes bytes = pc98drv::BuildImage();
    data = driver.allocateBlock(pc98drv::internal::test::kPlayerHostParagraphs);
    image = driver.allocateBlock(pc98drv::ImageParagraphs(bytes));
    driver.loadImage(bytes, image);
  }
  Host() : Host(pc98drv::Driver()) {}

  PublicPlayer player(const std::string& example, std::size_t from = 0, bool init = false) {
    return PublicPlayer(CallExampleText(example), driver.handle(), data, from, init);
  }
};

Bytes Planes(const pc98drv::Driver& d) {
  Bytes out;
  for (std::uint32_t segment : {0xA800u, 0xB000u, 0xB800u, 0xE000u}) {
    const std::uint8_t* plane = d.memory().data() + segment * 16;
    out.insert(out.end(), plane, plane + 0x8000);
  }
  return out;
}

// The work buffer's bytes where GetWorkBuffer says it lies; empty when there is none.
Bytes WorkBuffer(pc98drv::Driver& d) {
  const pc98drv::FarPtr at = d.GetWorkBuffer();
  if (at.segment == 0) return {};
  const std::uint8_t* bytes = d.memory().data() + at.segment * 16u + at.offset;
  return Bytes(bytes, bytes + kWorkBufferBytes);
}

// What a run leaves: compared between a run with a save and restore in it and one without.
struct Outcome {
  Bytes planes, workBuffer, state;
  std::vector<std::string> log;
};

Outcome OutcomeOf(pc98drv::Driver& d, std::vector<std::string> log) {
  return {Planes(d), WorkBuffer(d), d.saveDriverState(), std::move(log)};
}

void ExpectSame(const Outcome& actual, const Outcome& expected) {
  EXPECT_TRUE(actual.planes == expected.planes) << "planes differ";
  EXPECT_TRUE(actual.workBuffer == expected.workBuffer) << "work buffers differ";
  EXPECT_EQ(actual.state, expected.state);
  EXPECT_EQ(actual.log, expected.log);
}

Outcome Alone(const std::string& example) {
  Host host;
  PublicPlayer player = host.player(example);
  player.playToEnd();
  return OutcomeOf(host.driver, player.log());
}

std::string NextExample(const std::string& name) {
  const std::vector<std::string> names = CallExamples();
  const auto at = std::find(names.begin(), names.end(), name) - names.begin();
  return names[(at + 1) % names.size()];
}

// ---------------------------------------------------------------------------------------------
// Every example stopped half way and saved; the rest played on a second driver made over a copy
// of the guest memory and given the state, against one uninterrupted run.

class PublicSaveStateTest : public ::testing::TestWithParam<std::string> {};

// How the second driver spends its time before the restore.
enum class Before { Nothing, AnotherExample };

void PlaySplit(const std::string& example, Before before) {
  Host whole;
  PublicPlayer uninterrupted = whole.player(example);
  uninterrupted.playToEnd();
  const std::size_t calls = uninterrupted.callsPlayed();
  ASSERT_GT(calls, 1u);

  Host first;
  PublicPlayer firstHalf = first.player(example);
  firstHalf.playCalls(calls / 2);
  const Bytes state = first.driver.saveDriverState();
  ASSERT_EQ(state.size(), pc98drv::StateSize());

  // The emulator's guest memory; the built-in DOS lays its arena into it when the driver is
  // made, and the restore of the guest's RAM then puts the saved arena back over it.
  Bytes guest(pc98drv::kMemorySize);
  pc98drv::Driver second(guest);
  if (before == Before::AnotherExample) {
    // A driver with a life of its own: another picture, its buffers, XOR mode, a cursor up.
    Host other(std::move(second));
    PublicPlayer elsewhere = other.player(NextExample(example));
    elsewhere.playToEnd();
    other.driver.SetXorMode();
    other.driver.SetCursor(1, 200, 100);
    ASSERT_NE(other.driver.saveDriverState(), state);
    second = std::move(other.driver);
  }
  std::memcpy(guest.data(), first.driver.memory().data(), guest.size());
  if (before == Before::Nothing) second.attachImage(first.image);  // the image the RAM holds
  second.restoreDriverState(state);
  EXPECT_EQ(second.saveDriverState(), state);

  PublicPlayer secondHalf(CallExampleText(example), second.handle(), first.data,
                          firstHalf.position(), true);
  secondHalf.playToEnd();
  std::vector<std::string> log = firstHalf.log();
  log.insert(log.end(), secondHalf.log().begin(), secondHalf.log().end());
  ExpectSame(OutcomeOf(second, log), OutcomeOf(whole.driver, uninterrupted.log()));
}

TEST_P(PublicSaveStateTest, public_save_half_way_then_the_rest_on_a_second_driver_matches_one_run) {
  PlaySplit(GetParam(), Before::Nothing);
}

TEST_P(PublicSaveStateTest, public_restore_over_a_driver_that_drew_something_else) {
  PlaySplit(GetParam(), Before::AnotherExample);
}

INSTANTIATE_TEST_SUITE_P(Examples, PublicSaveStateTest, ::testing::ValuesIn(CallExamples()),
                         [](const auto& info) { return info.param; });

// ---------------------------------------------------------------------------------------------
// Refusals through the C++ interface: the Failure names the reason and the driver is unchanged.

TEST(PublicSaveStateRefusalTest, public_restore_refuses_bad_states_and_keeps_the_driver) {
  Host host;
  PublicPlayer player = host.player("shapes");
  player.playCalls(20);
  const Bytes good = host.driver.saveDriverState();
  host.driver.SetXorMode();
  host.driver.SetColor(9);
  const Bytes before = host.driver.saveDriverState();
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
      host.driver.restoreDriverState(c.state);
      ADD_FAILURE() << c.what << ": restored";
    } catch (const pc98drv::Failure& f) {
      EXPECT_EQ(f.error(), c.error) << c.what;
    }
    EXPECT_EQ(host.driver.saveDriverState(), before) << c.what;
  }

  // A driver whose image lies elsewhere: the state's far addresses belong to another layout.
  pc98drv::Driver moved;
  moved.loadImage(pc98drv::BuildImage(), static_cast<std::uint16_t>(host.image + 0x100));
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
  host.driver.restoreDriverState(longer);
  EXPECT_EQ(host.driver.saveDriverState(), good);
}

// ---------------------------------------------------------------------------------------------
// Two public drivers, one over its own memory and one over the caller's, their calls
// interleaved one statement at a time: each ends as it does alone.

class PublicTwoDriversTest : public ::testing::TestWithParam<std::string> {};

TEST_P(PublicTwoDriversTest, public_two_drivers_interleaved_end_as_each_does_alone) {
  const std::string nameA = GetParam(), nameB = NextExample(GetParam());
  Bytes guest(pc98drv::kMemorySize);
  Host a;
  Host b{pc98drv::Driver(guest)};
  PublicPlayer playerA = a.player(nameA);
  PublicPlayer playerB = b.player(nameB);
  while (!playerA.done() || !playerB.done()) {
    if (!playerA.done()) playerA.step();
    if (!playerB.done()) playerB.step();
  }
  ExpectSame(OutcomeOf(a.driver, playerA.log()), Alone(nameA));
  ExpectSame(OutcomeOf(b.driver, playerB.log()), Alone(nameB));
}

INSTANTIATE_TEST_SUITE_P(Examples, PublicTwoDriversTest, ::testing::ValuesIn(CallExamples()),
                         [](const auto& info) { return info.param; });

// ---------------------------------------------------------------------------------------------
// Every example recorded through the public interface and replayed by `pc98drv run`.

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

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
  Host host;
  std::string recording;
  bool ownCall = false;
  host.driver.setRecorder([&](std::string_view line) {
    if (!ownCall) recording.append(line).push_back('\n');
  });
  PublicPlayer player = host.player(GetParam());
  player.setOwnCallFlag(&ownCall);
  player.playToEnd();
  host.driver.setRecorder(nullptr);
  const Bytes planes = Planes(host.driver);
  const Bytes workBuffer = WorkBuffer(host.driver);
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
  const std::string replayed = ReadFile(dir / "planes");
  EXPECT_TRUE(Bytes(replayed.begin(), replayed.end()) == planes) << "planes differ";
  const std::string replayedBuffer = ReadFile(dir / "workbuffer");
  EXPECT_TRUE(Bytes(replayedBuffer.begin(), replayedBuffer.end()) == workBuffer)
      << "work buffers differ";
  EXPECT_EQ(Results(Lines(ReadFile(dir / "log"))), Results(player.log()));
}

INSTANTIATE_TEST_SUITE_P(Examples, PublicRecorderTest, ::testing::ValuesIn(CallExamples()),
                         [](const auto& info) { return info.param; });

// The recorder's lifetime in the C++ interface: moved with its Driver, replaced, stopped.
TEST(PublicRecorderLifetimeTest, public_recorder_moves_with_the_driver_and_stops) {
  std::vector<std::string> lines;
  Host host;
  host.driver.setRecorder([&](std::string_view line) { lines.emplace_back(line); });
  host.driver.SetColor(3);
  pc98drv::Driver moved = std::move(host.driver);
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
