// The graphics planes and text layer as the driver addresses them. This file owns plane
// addressing: the segments, the 80-byte pitch, the row and mask tables, plane views whose every
// access stays inside the plane's 32 KB window, where the windows lie (the 1 MiB's own or an
// emulator's buffers), and the map of guest addresses onto them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "machine/memory.h"
#if PC98DRV_REAL_MODE
#include "machine/far_memory.h"
#endif

namespace pc98drv::internal {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 400;
inline constexpr u16 kPitch = 80;            // bytes per row
inline constexpr u16 kPlaneWindow = 0x8000;  // 32 KB per plane
inline constexpr u16 kPlaneWindowMask = kPlaneWindow - 1;
inline constexpr u16 kPlaneDisplayed = 32000;  // rows 0..399

// Segment of the plane selected by HardwareColorCode bit k.
inline constexpr std::array<u16, 4> kPlaneSegments = {0xA800, 0xB000, 0xB800, 0xE000};
inline constexpr u16 kTextCharSegment = 0xA000;
inline constexpr u16 kTextAttrSegment = 0xA200;
inline constexpr u16 kTextCells = 2000;  // 80 x 25 words

consteval std::array<u16, 480> MakeRowOffsetTable() {
  std::array<u16, 480> t{};
  for (int y = 0; y < 480; ++y) t[y] = static_cast<u16>(y * kPitch);
  return t;
}
consteval std::array<u8, 8> MakeMaskTable(int kind) {
  std::array<u8, 8> t{};
  for (int n = 0; n < 8; ++n) {
    t[n] = static_cast<u8>(kind == 0   ? 0xFF >> n
                           : kind == 1 ? (0xFF << (7 - n)) & 0xFF
                                       : 0x80 >> n);
  }
  return t;
}

inline constexpr auto RowOffsetTable = MakeRowOffsetTable();  // entry y = 80 * y
inline constexpr auto LeftMaskTable = MakeMaskTable(0);       // pixels n..7 of a byte
inline constexpr auto RightMaskTable = MakeMaskTable(1);      // pixels 0..n of a byte
inline constexpr auto BitMaskTable = MakeMaskTable(2);        // pixel n alone

static_assert(RowOffsetTable[399] == 31920 && RowOffsetTable[479] == 38320);
static_assert(LeftMaskTable[3] == 0x1F && RightMaskTable[5] == 0xFC && BitMaskTable[7] == 0x01);

// Byte offset of screen pixel (x, y) within a plane. The row index is taken modulo the table so
// that a caller outside its contract still reads the table, never past it.
constexpr u16 RowAddress(i16 x, i16 y) {
  return static_cast<u16>(RowOffsetTable[static_cast<u16>(y) % RowOffsetTable.size()] +
                          (static_cast<u16>(x) >> 3));
}

// The text layer's 16 KB window at A000h: character words from offset 0, attribute words from
// offset 2000h (segment A200h).
inline constexpr u32 kTextWindow = 0x4000;
inline constexpr u16 kTextAttrOffset = 0x2000;
static_assert(((kTextAttrSegment - kTextCharSegment) << 4) == kTextAttrOffset);
static_assert(2u * kTextCells <= kTextAttrOffset &&
              kTextAttrOffset + 2u * kTextCells <= kTextWindow);

// Bytes that the driver reaches by an offset from where they start: a host pointer, or in the
// real-mode build a segment, reached through the far accessors (machine/far_memory.h). This is
// the one thing that differs in how the two builds reach video memory and the work buffer; the
// writers are written once over it. `read` and `write` take a value of 1, 2, 4 or 8 bytes at the
// offset as given (little-endian, as both processors store it): their callers keep it inside
// the memory, and the views below wrap what their callers do not promise. `at(n)` is the bytes
// from offset n on.
class FarBytes {
 public:
  constexpr FarBytes() = default;
#if PC98DRV_REAL_MODE
  constexpr explicit FarBytes(u16 segment, u16 start = 0) : segment_(segment), start_(start) {}
  template <class T>
  T read(int offset) const {
    return FarLoad<T>(segment_, static_cast<u16>(start_ + offset));
  }
  template <class T>
  void write(int offset, T v) const {
    FarStore<T>(segment_, static_cast<u16>(start_ + offset), v);
  }
  FarBytes at(int offset) const {
    return FarBytes(segment_, static_cast<u16>(start_ + offset));
  }
  template <class Combine>
  void combineApart(const u8* from, int n, Combine combine) const {
    for (int j = 0; j < n; ++j) write<u8>(j, combine(read<u8>(j), from[j]));
  }
  constexpr bool present() const {
    return segment_ != 0;
  }

 private:
  u16 segment_ = 0;
  u16 start_ = 0;  // the offset of the first byte
#else
  explicit FarBytes(u8* base) : base_(base) {}
  FarBytes at(int offset) const {
    return FarBytes(base_ + offset);
  }
  // Byte j of the first `n` becomes combine(byte j, from[j]); `from` lies apart from these
  // bytes, so the compiler may move whole vectors.
  template <class Combine>
  void combineApart(const u8* __restrict from, int n, Combine combine) const {
    u8* __restrict to = base_;
    for (int j = 0; j < n; ++j) to[j] = combine(to[j], from[j]);
  }
  template <class T>
  T read(int offset) const {
    T v;
    std::memcpy(&v, base_ + offset, sizeof v);
    return v;
  }
  template <class T>
  void write(int offset, T v) const {
    std::memcpy(base_ + offset, &v, sizeof v);
  }
  bool present() const {
    return base_ != nullptr;
  }
  u8* base() const {
    return base_;
  }

 private:
  u8* base_ = nullptr;
#endif

 public:
  friend bool operator==(const FarBytes&, const FarBytes&) = default;
};

// One video window of `Size` bytes. `load` and `store` wrap their offset inside the window, so
// no argument reaches other memory; `read` and `write` are for offsets a writer's clip has put
// in it.
#if PC98DRV_REAL_MODE
// A video window's bytes from offset 0 of its segment: FarBytes without a start of its own, the
// cheaper access for the writers' every byte.
class WindowBytes {
 public:
  constexpr WindowBytes() = default;
  constexpr explicit WindowBytes(u16 segment) : segment_(segment) {}
  template <class T>
  T read(int offset) const {
    return FarLoad<T>(segment_, static_cast<u16>(offset));
  }
  template <class T>
  void write(int offset, T v) const {
    FarStore<T>(segment_, static_cast<u16>(offset), v);
  }
  FarBytes at(int offset) const { return FarBytes(segment_, static_cast<u16>(offset)); }
  operator FarBytes() const { return FarBytes(segment_); }
  friend bool operator==(const WindowBytes&, const WindowBytes&) = default;

 private:
  u16 segment_ = 0;
};
#else
using WindowBytes = FarBytes;
#endif

template <u32 Size>
class VideoWindow : public WindowBytes {
 public:
  using WindowBytes::WindowBytes;
  u8 load(u16 offset) const { return read<u8>(offset & (Size - 1)); }
  void store(u16 offset, u8 v) const { write<u8>(offset & (Size - 1), v); }
#if !PC98DRV_REAL_MODE
  u8& operator[](u16 offset) const {
    return base()[offset & (Size - 1)];
  }  // for host tools
#endif
  friend bool operator==(const VideoWindow&, const VideoWindow&) = default;
};
using PlaneView = VideoWindow<kPlaneWindow>;  // one plane's 32 KB
using TextView = VideoWindow<kTextWindow>;    // the text layer's 16 KB

#if PC98DRV_REAL_MODE

// In real mode the driver runs in the machine's own address space: the planes and the text
// layer at their segments, guest data at its own segment:offset, all through the far accessors.
class VideoMemory {
 public:
  constexpr VideoMemory() = default;
  static constexpr PlaneView plane(int k) { return PlaneView(kPlaneSegments[k & 3]); }
  static constexpr TextView textLayer() { return TextView(kTextCharSegment); }
};

// Guest data (parameter blocks, strings, point lists, images, output cells, the driver's DOS
// blocks): every byte through the far accessors, offsets wrapping within their segment.
class GuestMemory : public SegmentedWords<GuestMemory> {
 public:
  constexpr GuestMemory() = default;
  using SegmentedWords::load8;
  using SegmentedWords::store8;
  u8 load8(u16 seg, u16 off) const { return FarLoad8(seg, off); }
  void store8(u16 seg, u16 off, u8 v) { FarStore8(seg, off, v); }
  // No guest bytes are near to the driver: the runs that the host build takes as host bytes
  // are read byte by byte here.
  static constexpr u8* run(u16, u16, u32) { return nullptr; }
  static constexpr const u8* runApartFromPlanes(u16, u16, u32) { return nullptr; }
  // A block that DOS gave (the work buffer): its bytes from its segment on.
  static constexpr FarBytes block(u16 segment, u32) { return FarBytes(segment); }
};

#else

// The video memory the driver draws into: the four plane windows, indexed by HardwareColorCode
// bit, and the text layer. Either the 1 MiB's own windows (A0000h for the text layer, A8000h,
// B0000h, B8000h, E0000h for the planes), or buffers of an emulator that keeps video memory
// apart from its RAM; every plane and text access of the driver goes to these. It also knows
// the 1 MiB, for the guest addresses that lie outside the windows (LocateGuestAddress).
class VideoMemory {
 public:
  // The windows inside the 1 MiB.
  explicit VideoMemory(Memory& memory) : flat_(memory.data()) {
    for (int k = 0; k < 4; ++k) planes_[k] = PlaneView(flat_ + (u32{kPlaneSegments[k]} << 4));
    text_ = flat_ + (u32{kTextCharSegment} << 4);
  }
  // The caller's buffers: each plane 8000h bytes, the text layer 4000h bytes; a null `text`
  // keeps the text layer in the 1 MiB. The caller keeps the buffers alive while they are used
  // and passes no null plane.
  VideoMemory(Memory& memory, const std::array<u8*, 4>& planes, u8* text) : VideoMemory(memory) {
    for (int k = 0; k < 4; ++k) {
      separate_ = separate_ || planes[k] != planes_[k].base();
      planes_[k] = PlaneView(planes[k]);
    }
    if (text != nullptr) {
      separate_ = separate_ || text != text_;
      text_ = text;
    }
  }

  const PlaneView& plane(int k) const { return planes_[k & 3]; }
  TextView textLayer() const { return TextView(text_); }
  u8* text() const { return text_; }
  u8* flat() const { return flat_; }  // the 1 MiB
  // True when a plane or the text layer lies outside the 1 MiB.
  bool separate() const { return separate_; }
  // True when any of the `n` bytes from `p` lies in a plane window.
  bool overlapsPlanes(const u8* p, std::size_t n) const {
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    for (const PlaneView& v : planes_) {
      const auto base = reinterpret_cast<std::uintptr_t>(v.base());
      if (at < base + kPlaneWindow && base < at + n) return true;
    }
    return false;
  }
  friend bool operator==(const VideoMemory&, const VideoMemory&) = default;

 private:
  u8* flat_;
  std::array<PlaneView, 4> planes_;
  u8* text_;
  bool separate_ = false;
};

// Where a guest byte lies: its host byte and how many bytes follow it, itself included, up to
// the end of its piece of memory (a plane window, the text window, or a stretch of the 1 MiB
// between them). A run of guest bytes is one run of host bytes only within that count.
struct GuestPlace {
  u8* bytes;
  u32 left;
};

// The one map from the guest's real-mode addresses to host bytes. A0000h..A3FFFh reach the text
// window, A8000h..BFFFFh the planes of bits 0..2, E0000h..E7FFFh the plane of bit 3, every
// other address the 1 MiB. The linear address wraps at 1 MiB as on the 8086. Each byte is
// mapped for itself, so guest data that straddles a window's edge is read and written as the
// processor would, part in the window and part beside it, and nothing outside the windows and
// the 1 MiB is ever reached.
inline GuestPlace LocateGuestAddress(const VideoMemory& video, u32 linear) {
  constexpr u32 kText = u32{kTextCharSegment} << 4;
  constexpr u32 kLowPlanes = u32{kPlaneSegments[0]} << 4;
  constexpr u32 kLowPlanesEnd = kLowPlanes + 3 * kPlaneWindow;
  constexpr u32 kHighPlane = u32{kPlaneSegments[3]} << 4;
  static_assert(kLowPlanesEnd == (u32{kPlaneSegments[2]} << 4) + kPlaneWindow);
  const u32 at = linear & (kMemorySize - 1);
  auto flat = [&](u32 end) { return GuestPlace{video.flat() + at, end - at}; };
  auto window = [&](u8* base, u32 start, u32 size) {
    return GuestPlace{base + (at - start), start + size - at};
  };
  if (at < kText) return flat(kText);
  if (at < kText + kTextWindow) return window(video.text(), kText, kTextWindow);
  if (at < kLowPlanes) return flat(kLowPlanes);
  if (at < kLowPlanesEnd) {
    const u32 k = (at - kLowPlanes) / kPlaneWindow;
    return window(video.plane(int(k)).base(), kLowPlanes + k * kPlaneWindow, kPlaneWindow);
  }
  if (at < kHighPlane) return flat(kHighPlane);
  if (at < kHighPlane + kPlaneWindow)
    return window(video.plane(3).base(), kHighPlane, kPlaneWindow);
  return flat(kMemorySize);
}
inline GuestPlace LocateGuestAddress(const VideoMemory& video, u16 segment, u16 offset) {
  return LocateGuestAddress(video, (u32{segment} << 4) + offset);
}

// Guest data (parameter blocks, strings, point lists, images, output cells, the driver's DOS
// blocks) read and written through LocateGuestAddress, with the segment wrap of 16-bit offsets:
// the load/store helpers of Memory, for an address space whose video memory may lie elsewhere.
class GuestMemory : public SegmentedWords<GuestMemory> {
 public:
  explicit GuestMemory(const VideoMemory& video) : video_(&video) {}

  using SegmentedWords::load8;
  using SegmentedWords::store8;
  u8 load8(u16 seg, u16 off) const { return *LocateGuestAddress(*video_, seg, off).bytes; }
  void store8(u16 seg, u16 off, u8 v) { *LocateGuestAddress(*video_, seg, off).bytes = v; }
  // The `n` bytes from seg:off as one run of host bytes, or nullptr when they wrap their segment
  // or leave the piece of memory they start in; such bytes are reached one by one.
  u8* run(u16 seg, u16 off, u32 n) const {
    if (u32{off} + n > 0x10000) return nullptr;
    const GuestPlace p = LocateGuestAddress(*video_, seg, off);
    return p.left >= n ? p.bytes : nullptr;
  }
  // The same, and nullptr also when a byte of the run lies in a plane: a run that no plane write
  // can change.
  const u8* runApartFromPlanes(u16 seg, u16 off, u32 n) const {
    const u8* r = run(seg, off, n);
    return r != nullptr && !video_->overlapsPlanes(r, n) ? r : nullptr;
  }
  // A block of `n` bytes from seg:0 (the work buffer) as one run, absent when it is not one.
  FarBytes block(u16 seg, u32 n) const { return FarBytes(run(seg, 0, n)); }
  const VideoMemory& video() const { return *video_; }

 private:
  const VideoMemory* video_;
};

#endif

// Plane bit order that the rectangle and line fast paths walk: B800h, B000h, A800h, E000h.
inline constexpr std::array<int, 4> kFastPlaneOrder = {2, 1, 0, 3};
// Plane bit order of the shifted image rows and of clearing: E000h, A800h, B000h, B800h.
inline constexpr std::array<int, 4> kShiftedPlaneOrder = {3, 0, 1, 2};

}  // namespace pc98drv::internal
