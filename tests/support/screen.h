// The one driver set-up of the tests: a session with the built-in image loaded and the hand-shake
// done, by default with graphics open and the whole screen as the clip window, and the helpers
// that look at what a call did: plane snapshots, the bytes that changed, the first differing
// pixel, a guard over all of memory, entries called by name.
//
//   Screen      the session and its driver, for tests that want several of them
//   DriverTest  the same as a GoogleTest fixture: `session`, `d` and the helpers at hand
//   Planes      the four 32 KB plane windows, with SnapshotPlanes, ChangedBytes, FirstDifference
//   MemoryGuard the whole 1 MiB compared outside the regions a call may write
//   CallEntry   an entry through the entry table by its name
//
// It brings the set-up entries that nearly every test calls (colour, divisor, window, origin,
// position) and the small pictures of support/pictures.h.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "caller/session.h"
#include "display/scale.h"
#include "raster/color.h"
#include "state/state_entries.h"
#include "support/pictures.h"

namespace pc98drv::internal::test {

// The four 32 KB plane windows, in the order A800h, B000h, B800h, E000h.
using Planes = std::array<std::vector<u8>, 4>;
// The four 32 KB plane windows back to back, A800h first: one array a reference writer can fill.
std::vector<u8> PlaneWindows(const Driver& d);

Planes SnapshotPlanes(const Driver& d);
void RestorePlanes(Driver& d, const Planes& p);
void ClearPlanes(Driver& d);

// One byte of one plane window.
struct PlaneByte {
  int plane;  // 0..3: A800h, B000h, B800h, E000h
  u32 offset;
  friend bool operator==(const PlaneByte&, const PlaneByte&) = default;
};
std::ostream& operator<<(std::ostream& o, const PlaneByte& b);  // "plane:offset"

// Every byte that differs, plane by plane, offsets rising.
std::vector<PlaneByte> ChangedBytes(const Planes& before, const Planes& after);
// The same offsets in each plane whose bit is set in `planes`, in the order of ChangedBytes.
std::vector<PlaneByte> InPlanes(int planes, const std::vector<int>& offsets);
// Every screen pixel (x, y) whose colour code differs, row by row from the top.
std::vector<std::pair<int, int>> ChangedPixels(const Planes& before, const Planes& after);
// "" when the planes agree, else the first differing pixel, its point given relative to screen
// (pad, pad).
std::string FirstDifference(const Planes& a, const Planes& b, int pad = 0);

// Every changed byte lies in the displayed rows firstRow..lastRow of its plane.
void ExpectChangesOnlyInRows(const Planes& before, const Planes& after, int firstRow, int lastRow);

// How a Screen starts.
struct ScreenSetup {
  bool open = true;    // OpenGraphics, whose status must be 0
  u16 maxScale = 1;    // its maxScale argument
  bool window = true;  // sets the clip window and the origin; false keeps the load-time record
  i16 pad = 0;  // the window puts the logical point (0, 0) on screen (pad, pad), the screen's size
  int color = -1;  // SetColor with this index, unless negative
};
// Just loaded: nothing opened, no window set.
inline constexpr ScreenSetup kLoaded = {.open = false, .window = false};
// The whole screen as the window on a display that was never opened.
inline constexpr ScreenSetup kUnopened = {.open = false};
// Small negative logical coordinates stay visible; divisors up to 8 have their table.
inline constexpr i16 kPad = 32;
inline constexpr ScreenSetup kPadded = {.maxScale = 8, .pad = kPad, .color = 15};

class Screen {
 public:
  explicit Screen(ScreenSetup setup = {});
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // OpenGraphics with cells in the caller's memory for the segment word and the status byte;
  // returns the status (EEh when the entry did not write it).
  u8 openGraphics(u16 maxScale = 1);
  // The whole screen as the clip window, mapped 1:1.
  void fullScreen();

  // The caller's data in the session's scratch area.
  FarPtr bytes(const std::vector<u8>& v);
  FarPtr lString(const std::string& s);  // length-prefixed
  FarPtr cString(const std::string& s);  // NUL-terminated

  // The WorkBuffer: its segment (0 when none), a byte and a signed word of it.
  u16 workBuffer() const;
  u8 wb(u16 offset) const;
  i16 workWord(u16 offset) const;

  // Pictures and pixels in the logical units of the set-up's window at divisor 1, which is screen
  // (x + pad, y + pad).
  std::string picture(int x0, int y0, int w, int h, int plane = 0) const;
  std::vector<std::pair<int, int>> setPixels(int plane = 0) const;  // row by row from the top
  Planes planes() const { return SnapshotPlanes(d); }

  // An entry through the entry table by name, the arguments in table order.
  Result<CallOutcome> call(std::string_view entry, std::vector<PushedArg> args = {});

  const ScreenSetup setup;
  std::unique_ptr<Session> session;
  Driver& d;
};

// "" when the two screens' planes agree, else the first differing pixel in a's logical units.
std::string FirstDifference(const Screen& a, const Screen& b);

// The GoogleTest fixture form of a Screen.
class DriverTest : public ::testing::Test, public Screen {
 protected:
  explicit DriverTest(ScreenSetup setup = {}) : Screen(setup) {}
};

// Entry arguments as the caller pushes them.
PushedArg WordArg(int value);  // the low 16 bits
PushedArg FarArg(FarPtr p);
// The table index of the entry of this name; fails the test and gives -1 when there is none.
int EntryIndex(std::string_view name);
Result<CallOutcome> CallEntry(CallPath& path, std::string_view name,
                              const std::vector<PushedArg>& args = {});

// Watches all of memory around calls: only the planes' displayed rows (or their whole 32 KB
// windows), the WorkBuffer (when `workBuffer` is not 0) and the allowed ranges may change.
// Nothing is copied per check: only the gaps between the allowed ranges are compared with the
// copy taken when the guard was made.
class MemoryGuard {
 public:
  MemoryGuard(const Memory& m, u16 workBuffer, u32 planeBytes = kPlaneDisplayed);
  // A range that may change from now on.
  void allow(FarPtr p, u32 bytes) { allow(Memory::Linear(p.segment, p.offset), bytes); }
  void allow(u32 linear, u32 bytes) { allowed_.push_back({linear, bytes}); }
  // Takes the whole of memory, or one range of it, as it is now.
  void rearm();
  void rearm(u32 linear, u32 bytes);
  // The first changed linear address outside the allowed ranges and `alsoAllowed`, or -1.
  long firstStray(const std::vector<std::pair<u32, u32>>& alsoAllowed = {}) const;

 private:
  const Memory& memory_;
  std::vector<std::pair<u32, u32>> allowed_;  // linear start, bytes
  std::vector<u8> copy_;
};

// Extreme and boundary words for every bad-input test: the ends of the 16-bit range and their
// neighbours, the values whose doubling or sum with the screen's size overflows, a byte's and
// the screen's edges on both sides.
inline constexpr std::array<i16, 21> kExtremes = {
    -32768, -32767, -16385, -1000, -640, -9,  -1,   0,     1,     2,    7,
    8,      9,      399,    400,   639,  640, 1000, 16384, 32766, 32767};

}  // namespace pc98drv::internal::test
