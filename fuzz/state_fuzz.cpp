// libFuzzer target for save states: every input is handed to RestoreDriverState twice, once as it
// is and once as the fields of a state whose header and checksum are made right, so that the
// field checks are reached too. A state that is taken must save back to the same bytes, and the
// driver must then get through every entry without leaving its memory, whatever it restored.
//
// tests/entries/state_fuzz_test.cpp replays a fixed corpus through it in the ordinary test run.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "driver/image_head.h"
#include "entries/call_entry.h"
#include "entries/entry_table.h"
#include "entries/save_state.h"
#include "raster/write_mode.h"

namespace pc98drv::internal::fuzz {

// Any segment will do for a driver without an image; the signed inputs are given this one.
inline constexpr u16 kFuzzCodeSegment = 0x2000;
// Where the far arguments of the entries point: ordinary memory below the planes.
inline constexpr u16 kFuzzDataSegment = 0x3000;

// Every entry once, the last first: the entries that use the restored fields (the saved
// rectangle, the mode, the cursor's save-under, the scale table) run before OpenGraphics and the
// mode entries set the state anew.
inline void CallEveryEntry(Driver& driver) {
  EntryArgs args;
  const std::array<u16, kMaxEntryArgs> words = {100, 50, 300, 200, 2, 1, 0, 3};
  for (int k = 0; k < kMaxEntryArgs; ++k) args.values[k] = words[k];
  for (int i = kEntryCount - 1; i >= 0; --i) {
    const EntryInfo& e = Entry(i);
    EntryArgs a = args;
    for (int k = 0; k < e.argCount; ++k) {
      if (IsFar(e.args[k])) a.values[k] = u32{kFuzzDataSegment} << 16 | static_cast<u32>(k * 64);
    }
    u16 pushed[kMaxEntryBytes / 2];
    WordsOfArgs(e, a, pushed);
    CallEntry(driver, i, pushed, nullptr);
  }
}

// Restores `in` into a fresh driver over `machine`; when it is taken, checks the round trip and
// draws.
inline void RestoreAndUse(Machine& machine, std::span<const u8> in) {
  Driver driver(machine, kFuzzCodeSegment, WritersFor(WriteMode::Or));
  if (RestoreDriverState(driver, in) != StateError::None) return;
  std::array<u8, kDriverStateBytes> again{};
  if (SaveDriverState(driver, again) != kDriverStateBytes) std::abort();
  for (std::size_t i = 0; i < kDriverStateBytes; ++i) {
    if (again[i] != in[i]) std::abort();  // a state taken saves back to itself
  }
  CallEveryEntry(driver);
}

// The input's bytes as the fields of a well-formed state of a driver at kFuzzCodeSegment. An
// input that is itself a state gives its own fields.
inline std::vector<u8> Signed(std::span<const u8> in) {
  std::vector<u8> state(kDriverStateBytes, 0);
  const auto put16 = [&](std::size_t at, u32 v) {
    state[at] = static_cast<u8>(v);
    state[at + 1] = static_cast<u8>(v >> 8);
  };
  std::copy(kStateMagic.begin(), kStateMagic.end(), state.begin());
  put16(8, kStateVersion);
  put16(12, kDriverStateBytes);
  put16(kStateHeaderBytes, kFuzzCodeSegment);
  put16(kStateHeaderBytes + 2, kFuzzCodeSegment + kCodeParagraphs);
  std::span<const u8> fields = in;
  if (in.size() >= kDriverStateBytes &&
      std::equal(kStateMagic.begin(), kStateMagic.end(), in.begin()))
    fields = in.subspan(kStateHeaderBytes, kStateFieldBytes);
  // The first four field bytes are the segments; the rest comes from the input.
  for (std::size_t i = 4; i < kStateFieldBytes && i < fields.size(); ++i)
    state[kStateHeaderBytes + i] = fields[i];
  const std::size_t sumAt = kDriverStateBytes - kStateChecksumBytes;
  const u32 sum = StateChecksum(std::span<const u8>(state).first(sumAt));
  put16(sumAt, sum & 0xFFFF);
  put16(sumAt + 2, sum >> 16);
  return state;
}

}  // namespace pc98drv::internal::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const pc98drv::internal::u8> in(data, size);
  pc98drv::internal::Machine machine;
  pc98drv::internal::fuzz::RestoreAndUse(machine, in);
  pc98drv::internal::fuzz::RestoreAndUse(machine, pc98drv::internal::fuzz::Signed(in));
  return 0;
}
