#include "entries/save_state.h"

#include <gtest/gtest.h>

#include <cstring>

#include "display/mode_switch.h"
#include "display/screen.h"
#include "interact/cursor.h"
#include "raster/color.h"
#include "raster/write_mode.h"
#include "shapes/line.h"
#include "shapes/rect.h"
#include "state/state_entries.h"
#include "support/pictures.h"
#include "support/step_player.h"

namespace pc98drv::internal {
namespace {

using test::ExampleNames;
using test::ParseExample;
using test::StepPlayer;

using State = std::vector<u8>;

State Save(const Driver& d) {
  State s(kDriverStateBytes);
  EXPECT_EQ(SaveDriverState(d, s), kDriverStateBytes);
  return s;
}

// The driver's memory made the same as `from`'s: the guest memory an emulator restores itself.
void CopyGuestMemory(Session& from, Session& to) {
  std::memcpy(to.memory().data(), from.memory().data(), Memory::size());
}

// Puts a right checksum on a state whose bytes a test has changed.
void Resign(State& s) {
  const std::size_t at = kDriverStateBytes - kStateChecksumBytes;
  const u32 sum = StateChecksum(std::span<const u8>(s).first(at));
  for (int k = 0; k < 4; ++k) s[at + k] = static_cast<u8>(sum >> (8 * k));
}

// ---------------------------------------------------------------------------------------------
// Every example, stopped half way: the state saved, the rest played on a second session given a
// copy of the first one's memory and the restored state, against one uninterrupted run.

class SaveStateExampleTest : public ::testing::TestWithParam<std::string> {};

// How the second session spends its time before the restore.
enum class Before { Nothing, AnotherExample };

void PlaySplit(const std::string& name, Before before) {
  const Script script = ParseExample(name);
  auto whole = Session::CreateBuiltIn();
  StepPlayer uninterrupted(script, *whole, *whole);
  uninterrupted.playToEnd();
  const std::size_t calls = uninterrupted.callsPlayed();
  ASSERT_GT(calls, 1u);

  auto first = Session::CreateBuiltIn();
  StepPlayer firstHalf(script, *first, *first);
  firstHalf.playCalls(calls / 2);
  const State state = Save(first->driver());

  auto second = Session::CreateBuiltIn();
  if (before == Before::AnotherExample) {
    // A driver with a life of its own: another picture, its buffers, a cursor up, XOR mode.
    const std::vector<std::string> names = ExampleNames();
    const std::string other =
        names[(std::find(names.begin(), names.end(), name) - names.begin() + 1) % names.size()];
    const Script otherScript = ParseExample(other);
    StepPlayer elsewhere(otherScript, *second, *second);
    elsewhere.playToEnd();
    SetXorMode(second->driver());
    SetCursor(second->driver(), 1, 200, 100);
    ASSERT_NE(Save(second->driver()), state);
  }
  CopyGuestMemory(*first, *second);
  ASSERT_EQ(RestoreDriverState(second->driver(), state), StateError::None);
  EXPECT_EQ(Save(second->driver()), state);
  StepPlayer secondHalf(script, *second, *second, firstHalf.position(), true);
  secondHalf.playToEnd();

  std::vector<std::string> log = firstHalf.log();
  log.insert(log.end(), secondHalf.log().begin(), secondHalf.log().end());
  EXPECT_EQ(log, uninterrupted.log());
  EXPECT_TRUE(PlaneBytes(second->video()) == PlaneBytes(whole->video())) << "planes differ";
  EXPECT_TRUE(WorkBufferBytes(second->driver()) == WorkBufferBytes(whole->driver()))
      << "work buffers differ";
  EXPECT_EQ(Save(second->driver()), Save(whole->driver()));
}

TEST_P(SaveStateExampleTest, save_state_half_way_then_the_rest_elsewhere_matches_one_run) {
  PlaySplit(GetParam(), Before::Nothing);
}

TEST_P(SaveStateExampleTest, save_state_restored_over_a_driver_that_drew_something_else) {
  PlaySplit(GetParam(), Before::AnotherExample);
}

INSTANTIATE_TEST_SUITE_P(Examples, SaveStateExampleTest, ::testing::ValuesIn(ExampleNames()),
                         [](const auto& info) { return info.param; });

// ---------------------------------------------------------------------------------------------
// What the examples may not reach at their half-way point: XOR mode, a highlight map and an arrow
// on the screen, off a byte boundary, at the moment of the save.

class SaveStateTest : public ::testing::Test {
 protected:
  SaveStateTest() : first(Session::CreateBuiltIn()), second(Session::CreateBuiltIn()) {
    EXPECT_TRUE(first->init(0xA55A).ok());
    Driver& d = first->driver();
    const FarPtr word = first->callerAlloc(2), status = first->callerAlloc(2);
    OpenGraphics(d, word, 2, status);
    SetClipWindow(d, 0, 0, 639, 399);
    SetOrigin(d, 0, 0);
    SetColor(d, 4);
    FillRect(d, 96, 40, 127, 63);
  }

  // Plays the same calls on the first session and on the second after a save and restore.
  void Continue(void (*calls)(Driver&)) {
    const State state = Save(first->driver());
    CopyGuestMemory(*first, *second);
    ASSERT_EQ(RestoreDriverState(second->driver(), state), StateError::None);
    calls(first->driver());
    calls(second->driver());
  }

  std::unique_ptr<Session> first, second;
};

TEST_F(SaveStateTest, save_state_keeps_xor_mode_and_the_cursor_save_under) {
  Driver& d = first->driver();
  SetHighlightXorMode(d);
  SetColor(d, 3);  // 15 under the highlight map
  SetCursor(d, 1, 101, 45);
  Continue([](Driver& x) {
    SetCursor(x, 0, 0, 0);  // takes the arrow off with the bytes it covered
    Line(x, 90, 50, 140, 50);
  });
  EXPECT_EQ(second->driver().writers, &WritersFor(WriteMode::Xor));
  EXPECT_EQ(second->driver().state.colorIndex, 15);
  EXPECT_TRUE(PlaneBytes(second->video()) == PlaneBytes(first->video()));
  // The arrow is gone and the XOR line crosses the block: code F ^ 2 inside, F outside.
  // Colour 4 is code 2; the arrow's rows show the block again.
  EXPECT_EQ(test::ColorPicture(second->driver(), 92, 46, 20, 1), "00002222222222222222\n");
  EXPECT_EQ(test::ColorPicture(second->driver(), 92, 50, 20, 1), "FFFFDDDDDDDDDDDDDDDD\n");
}

TEST_F(SaveStateTest, without_the_restore_the_continuation_differs) {
  // The same continuation on a driver that only has the memory: the fault the state prevents.
  Driver& d = first->driver();
  SetXorMode(d);
  SetCursor(d, 1, 101, 45);
  CopyGuestMemory(*first, *second);
  SetCursor(d, 0, 0, 0);
  SetCursor(second->driver(), 0, 0, 0);
  EXPECT_FALSE(PlaneBytes(second->video()) == PlaneBytes(first->video()));
}

// ---------------------------------------------------------------------------------------------
// The format, and states that are refused.

TEST_F(SaveStateTest, save_state_header_and_size_are_fixed) {
  const State s = Save(first->driver());
  EXPECT_EQ(DriverStateSize(), 559u);
  const std::vector<u8> header(s.begin(), s.begin() + kStateHeaderBytes);
  EXPECT_EQ(header, (std::vector<u8>{'P', 'C', '9', '8', 'D', 'R', 'V', 'S', 1, 0, 0, 0, 0x2F, 0x02,
                                     0, 0}));
  const u16 code = first->driver().codeSegment;
  EXPECT_EQ(s[16] | s[17] << 8, code);
}

TEST_F(SaveStateTest, save_state_needs_a_whole_buffer_and_ignores_bytes_after_it) {
  State small(kDriverStateBytes - 1, 0xEE);
  EXPECT_EQ(SaveDriverState(first->driver(), small), 0u);
  EXPECT_EQ(small, State(kDriverStateBytes - 1, 0xEE));
  State large(kDriverStateBytes + 7, 0xEE);
  EXPECT_EQ(SaveDriverState(first->driver(), large), kDriverStateBytes);
  EXPECT_EQ(State(large.begin(), large.begin() + kDriverStateBytes), Save(first->driver()));
  EXPECT_EQ(State(large.begin() + kDriverStateBytes, large.end()), State(7, 0xEE));
  EXPECT_EQ(RestoreDriverState(second->driver(), large), StateError::None);
}

// A driver with a state of its own, to see that a refused restore leaves all of it.
class RefusedStateTest : public SaveStateTest {
 protected:
  RefusedStateTest() {
    good = Save(first->driver());
    EXPECT_TRUE(second->init(0xA55A).ok());
    Driver& d = second->driver();
    SetXorMode(d);
    SetColor(d, 9);
    MoveTo(d, 7, 8);
    before = Save(d);
  }
  void ExpectRefused(const State& s, StateError error) {
    EXPECT_EQ(RestoreDriverState(second->driver(), s), error);
    EXPECT_EQ(Save(second->driver()), before);
    EXPECT_EQ(second->driver().writers, &WritersFor(WriteMode::Xor));
  }
  State good, before;
};

TEST_F(RefusedStateTest, save_state_truncated_is_refused) {
  for (std::size_t n = 0; n < kDriverStateBytes; ++n) {
    SCOPED_TRACE(n);
    ExpectRefused(State(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)),
                  StateError::TooShort);
  }
}

TEST_F(RefusedStateTest, save_state_with_any_bit_flipped_is_refused) {
  for (std::size_t i = 0; i < kDriverStateBytes; ++i) {
    const StateError expected = i < 8    ? StateError::NotAState
                                : i < 10 ? StateError::OtherVersion
                                         : StateError::Corrupt;
    for (int bit = 0; bit < 8; ++bit) {
      SCOPED_TRACE(testing::Message() << "byte " << i << " bit " << bit);
      State s = good;
      s[i] ^= static_cast<u8>(1 << bit);
      ExpectRefused(s, expected);
    }
  }
}

TEST_F(RefusedStateTest, save_state_of_another_version_is_refused) {
  for (u16 version : {u16{0}, u16{2}, u16{0x100}, u16{0xFFFF}}) {
    SCOPED_TRACE(version);
    State s = good;
    s[8] = LowByte(version);
    s[9] = static_cast<u8>(version >> 8);
    Resign(s);
    ExpectRefused(s, StateError::OtherVersion);
  }
}

TEST_F(RefusedStateTest, save_state_of_a_driver_loaded_elsewhere_is_refused) {
  Machine machine;
  Driver elsewhere(machine, static_cast<u16>(first->driver().codeSegment + 0x100),
                   WritersFor(WriteMode::Or));
  const State other = Save(elsewhere);
  ExpectRefused(other, StateError::OtherLoadSegment);
  EXPECT_EQ(RestoreDriverState(elsewhere, good), StateError::OtherLoadSegment);
}

// Fields set to values no driver leaves there, each with a right checksum. The offsets are those
// of version 1 of the format.
struct BadField {
  const char* what;
  std::size_t offset;
  std::vector<u8> bytes;
};

TEST_F(RefusedStateTest, save_state_fields_out_of_range_are_refused) {
  const std::vector<BadField> cases = {
      {"reserved word", 10, {1, 0}},
      {"length", 12, {0x30, 0x02}},
      {"data segment not behind the code", 18, {0, 0}},
      {"cursorVisible", 24, {2}},
      {"colorIndex", 28, {16}},
      {"scale 0", 29, {0, 0}},
      {"scale 8000h", 29, {0, 0x80}},
      {"scaleBuilt 1", 31, {1, 0}},
      {"scaleBuilt beyond its table", 31, {0xFF, 0x7F}},
      {"savedState.color", 49, {0x10}},
      {"savedState.scale", 50, {0, 0}},
      {"scale table without its size", 553, {0, 0}},
      {"graphicsOn", 70, {1}},
      {"symbolPending", 71, {0x80}},
      {"saveRectValid", 72, {0x7F}},
      {"saved rectangle outside the screen", 72, {0xFF, 0x00, 0x7D, 1, 0, 1, 0}},
      {"maxX", 79, {0x80, 0x02}},
      {"colorCount", 85, {8, 0}},
      {"work buffer halves apart", 91, {0x34, 0x12}},
      {"work buffer offset", 89, {2, 0}},
      {"hwColor", 95, {0x10}},
      {"writeMode", 96, {2}},
      {"activeColorMap", 97 + 5, {16}},
      {"cursor save-under offset", 369, {0x00, 0x7D}},
      {"cursor bytes per row", 371, {3}},
      {"cursor rows", 372, {16}},
      {"scale table size too large", 553, {0x01, 0x20}},
  };
  for (const BadField& c : cases) {
    SCOPED_TRACE(c.what);
    State s = good;
    std::copy(c.bytes.begin(), c.bytes.end(), s.begin() + static_cast<std::ptrdiff_t>(c.offset));
    Resign(s);
    ExpectRefused(s, StateError::Corrupt);
  }
}

TEST_F(RefusedStateTest, save_state_fields_at_the_ends_of_their_ranges_are_taken) {
  // The same places with the last values that are allowed: the checks are no stricter than the
  // entries.
  const std::vector<BadField> cases = {
      {"colorIndex", 28, {15}},
      {"scale 7FFFh", 29, {0xFF, 0x7F}},
      {"hwColor FFh", 95, {0xFF}},
      {"writeMode XOR", 96, {1}},
      {"cursor bytes per row", 371, {2}},
      {"cursor rows", 372, {15}},
      {"activeColorMap", 97 + 5, {15}},
      {"symbolPending", 71, {0xFF}},
      // DOS granted the table at segment 0: no table, but the size asked for is kept.
      {"scale table at segment 0 with its size", 68, {0, 0}},
  };
  for (const BadField& c : cases) {
    SCOPED_TRACE(c.what);
    State s = good;
    std::copy(c.bytes.begin(), c.bytes.end(), s.begin() + static_cast<std::ptrdiff_t>(c.offset));
    Resign(s);
    EXPECT_EQ(RestoreDriverState(second->driver(), s), StateError::None);
    EXPECT_EQ(Save(second->driver()), s);
  }
}

}  // namespace
}  // namespace pc98drv::internal
