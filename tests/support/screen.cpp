/*
 * Builds a driver session to draw on and inspects what calls change in it. The Screen constructor
 * initialises the session, then opens graphics, sets the window and sets the colour as its setup
 * asks; plane snapshots taken before and after a call are then listed or reported as differences.
 * MemoryGuard does the same for the whole of memory against its own copy. The comparing helpers
 * index Planes without a size check, so each plane must hold kPlaneWindow bytes, as SnapshotPlanes
 * leaves it.
 */
#include "support/screen.h"

#include <algorithm>
#include <cstring>

#include "display/mode_switch.h"
#include "display/work_buffer.h"
#include "entries/entry_table.h"
#include "raster/color.h"
#include "state/state_entries.h"
#include "support/pictures.h"

namespace pc98drv::internal::test {

std::vector<u8> PlaneWindows(const Driver& d) {
  std::vector<u8> v;
  for (int k = 0; k < 4; ++k)
    v.insert(v.end(), d.video.plane(k).base(), d.video.plane(k).base() + kPlaneWindow);
  return v;
}

Planes SnapshotPlanes(const Driver& d) {
  Planes p;
  for (int k = 0; k < 4; ++k)
    p[k].assign(d.video.plane(k).base(), d.video.plane(k).base() + kPlaneWindow);
  return p;
}

void RestorePlanes(Driver& d, const Planes& p) {
  for (int k = 0; k < 4; ++k) std::memcpy(d.video.plane(k).base(), p[k].data(), kPlaneWindow);
}

void ClearPlanes(Driver& d) {
  for (int k = 0; k < 4; ++k) std::memset(d.video.plane(k).base(), 0, kPlaneWindow);
}

std::ostream& operator<<(std::ostream& o, const PlaneByte& b) {
  return o << b.plane << ":" << b.offset;
}

std::vector<PlaneByte> ChangedBytes(const Planes& before, const Planes& after) {
  std::vector<PlaneByte> out;
  for (int k = 0; k < 4; ++k) {
    if (before[k] == after[k]) continue;
    for (u32 i = 0; i < kPlaneWindow; ++i) {
      if (before[k][i] != after[k][i]) out.push_back({k, i});
    }
  }
  return out;
}

// Looks at the screen area only, so a stray write past the displayed rows shows in ChangedBytes
// but not here. The break lists a pixel once however many planes differ.
std::vector<std::pair<int, int>> ChangedPixels(const Planes& before, const Planes& after) {
  std::vector<std::pair<int, int>> out;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const PlaneBit b = BitOf(x, y);
      for (int k = 0; k < 4; ++k) {
        if (((before[k][b.offset] ^ after[k][b.offset]) & b.mask) != 0) {
          out.emplace_back(x, y);
          break;
        }
      }
    }
  }
  return out;
}

// Bit 0 stands for plane 0: planes 5 with offsets 80 and 81 gives 0:80, 0:81, 2:80, 2:81. The
// offsets must rise for the result to equal a ChangedBytes list.
std::vector<PlaneByte> InPlanes(int planes, const std::vector<int>& offsets) {
  std::vector<PlaneByte> out;
  for (int k = 0; k < 4; ++k) {
    if ((planes >> k & 1) == 0) continue;
    for (int o : offsets) out.push_back({k, static_cast<u32>(o)});
  }
  return out;
}

void ExpectChangesOnlyInRows(const Planes& before, const Planes& after, int firstRow, int lastRow) {
  for (const PlaneByte& changed : ChangedBytes(before, after)) {
    EXPECT_LT(changed.offset, kPlaneDisplayed) << changed;
    EXPECT_GE(static_cast<int>(changed.offset / kPitch), firstRow) << changed;
    EXPECT_LE(static_cast<int>(changed.offset / kPitch), lastRow) << changed;
  }
}

std::string FirstDifference(const Planes& a, const Planes& b, int pad) {
  for (int k = 0; k < 4; ++k) {
    if (a[k] == b[k]) continue;
    for (u32 i = 0; i < kPlaneWindow; ++i) {
      const u8 x = a[k][i], y = b[k][i];
      if (x == y) continue;
      // Counts from the top bit down: bytes 30h and 20h differ in 10h, so the search stops at 3.
      // It ends because x and y are known to differ.
      int bit = 0;
      while (((x ^ y) & (0x80 >> bit)) == 0) ++bit;
      const auto [sx, sy] = PixelOf(i, bit);
      const u8 mask = BitOf(sx, sy).mask;
      return "plane " + std::to_string(k) + " (" + std::to_string(sx - pad) + ", " +
             std::to_string(sy - pad) + "): " + ((x & mask) ? "set" : "clear") + " vs " +
             ((y & mask) ? "set" : "clear");
    }
  }
  return "";
}

// Members are initialised in declaration order, so session exists before d binds to its driver.
Screen::Screen(ScreenSetup s) : setup(s), session(Session::CreateBuiltIn()), d(session->driver()) {
  EXPECT_TRUE(session->init(0xA55A).ok());
  if (setup.open) {
    EXPECT_EQ(openGraphics(setup.maxScale), 0);
  }
  if (setup.window) {
    // A pad of 32 starts the window at -32 and moves the far edges back by as much, which keeps
    // its width and height unchanged.
    SetClipWindow(d, static_cast<i16>(-setup.pad), static_cast<i16>(-setup.pad),
                  static_cast<i16>(kScreenWidth - 1 - setup.pad),
                  static_cast<i16>(kScreenHeight - 1 - setup.pad));
    SetOrigin(d, 0, 0);
  }
  if (setup.color >= 0) SetColor(d, static_cast<u16>(setup.color));
}

u8 Screen::openGraphics(u16 maxScale) {
  const FarPtr word = session->callerAlloc(2), status = session->callerAlloc(2);
  // Without the mark, a 0 already in the cell would pass for a successful status.
  session->memory().store8(status, 0xEE);
  OpenGraphics(d, word, maxScale, status);
  return session->memory().load8(status);
}

// picture and setPixels go on applying setup.pad, so on a padded Screen their coordinates stop
// matching the logical ones after this.
void Screen::fullScreen() {
  SetClipWindow(d, 0, 0, kScreenWidth - 1, kScreenHeight - 1);
  SetOrigin(d, 0, 0);
}

FarPtr Screen::bytes(const std::vector<u8>& v) {
  return session->callerBytes(v);
}

FarPtr Screen::lString(const std::string& s) {
  // The braces make a vector of one element, the length byte. It holds at most 255; 300 characters
  // would be stored with length 44.
  std::vector<u8> v{static_cast<u8>(s.size())};
  v.insert(v.end(), s.begin(), s.end());
  return session->callerBytes(v);
}

FarPtr Screen::cString(const std::string& s) {
  std::vector<u8> v(s.begin(), s.end());
  v.push_back(0);
  return session->callerBytes(v);
}

u16 Screen::workBuffer() const {
  return d.limits.workBuffer.segment;
}

u8 Screen::wb(u16 offset) const {
  return d.memory.load8(workBuffer(), offset);
}

i16 Screen::workWord(u16 offset) const {
  return AsSigned(WorkBufferView(d).load16(offset));
}

std::string Screen::picture(int x0, int y0, int w, int h, int plane) const {
  return PlanePicture(d, plane, x0 + setup.pad, y0 + setup.pad, w, h);
}

// Pixels in the pad margin come out negative: screen (0, 0) with pad 32 is listed as (-32, -32).
std::vector<std::pair<int, int>> Screen::setPixels(int plane) const {
  std::vector<std::pair<int, int>> out;
  const u8* p = d.video.plane(plane).base();
  for (int off = 0; off < kPlaneDisplayed; ++off) {
    if (p[off] == 0) continue;
    for (int bit = 0; bit < 8; ++bit) {
      const auto [x, y] = PixelOf(static_cast<u32>(off), bit);
      if (p[off] & BitOf(x, y).mask) out.emplace_back(x - setup.pad, y - setup.pad);
    }
  }
  return out;
}

Result<CallOutcome> Screen::call(std::string_view entry, std::vector<PushedArg> args) {
  return CallEntry(*session, entry, args);
}

// Only a's pad is used, so the reported point fits both screens only when they share the same pad.
std::string FirstDifference(const Screen& a, const Screen& b) {
  return FirstDifference(a.planes(), b.planes(), a.setup.pad);
}

PushedArg WordArg(int value) {
  return {static_cast<u16>(value), false};
}

PushedArg FarArg(FarPtr p) {
  // The segment goes in the high word: 1000h:0010h becomes 10000010h.
  return {u32{p.segment} << 16 | p.offset, true};
}

int EntryIndex(std::string_view name) {
  const EntryInfo* e = FindEntry(name);
  EXPECT_NE(e, nullptr) << "no entry " << name;
  return e != nullptr ? e->index : -1;
}

// An unknown name comes back as an Error here, whereas EntryIndex fails the test itself.
Result<CallOutcome> CallEntry(CallPath& path, std::string_view name,
                              const std::vector<PushedArg>& args) {
  const EntryInfo* e = FindEntry(name);
  if (e == nullptr) return Error{"no entry " + std::string(name)};
  return path.call(e->index, args);
}

// The WorkBuffer's segment is taken once, so a buffer placed elsewhere later is not covered.
MemoryGuard::MemoryGuard(const Memory& m, u16 workBuffer, u32 planeBytes) : memory_(m) {
  for (u16 seg : kPlaneSegments) allow(u32{seg} << 4, planeBytes);
  if (workBuffer != 0) allow(u32{workBuffer} << 4, kWorkBufferBytes);
  rearm();
}

void MemoryGuard::rearm() {
  copy_.assign(memory_.data(), memory_.data() + kMemorySize);
}

void MemoryGuard::rearm(u32 linear, u32 bytes) {
  const u32 end = std::min(linear + bytes, kMemorySize);
  if (linear < end) std::memcpy(copy_.data() + linear, memory_.data() + linear, end - linear);
}

// Sorting the ranges lets one pass visit the gaps in rising order, so the first change found has
// the lowest address.
long MemoryGuard::firstStray(const std::vector<std::pair<u32, u32>>& alsoAllowed) const {
  std::vector<std::pair<u32, u32>> ranges = allowed_;
  ranges.insert(ranges.end(), alsoAllowed.begin(), alsoAllowed.end());
  std::sort(ranges.begin(), ranges.end());
  const u8* now = memory_.data();
  u32 from = 0;  // the start of the gap not yet compared
  auto check = [&](u32 end) -> long {
    if (end <= from || std::memcmp(copy_.data() + from, now + from, end - from) == 0) return -1;
    for (u32 a = from; a < end; ++a) {
      if (copy_[a] != now[a]) return static_cast<long>(a);
    }
    return -1;
  };
  for (auto [start, n] : ranges) {
    if (const long stray = check(std::min(start, kMemorySize)); stray >= 0) return stray;
    // The max stops the position from moving back when ranges overlap: after 20 bytes at 10 it is
    // 30, and a range of 5 bytes at 15 leaves it there.
    from = std::max(from, std::min(start + n, kMemorySize));
  }
  return check(kMemorySize);
}

}  // namespace pc98drv::internal::test
