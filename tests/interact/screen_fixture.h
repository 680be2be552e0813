// A session with graphics open, the whole screen as the clip window and the origin at (0, 0), and
// helpers that show exactly which bytes a call changed.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "display/buffers.h"
#include "display/mode_switch.h"
#include "display/scale.h"
#include "host/session.h"
#include "raster/color.h"
#include "state/state_entries.h"

namespace pc98drv::test {

struct Screen {
  explicit Screen(u16 maxScale = 1, bool open = true) {
    EXPECT_TRUE(s->init(0xA55A).ok());
    if (open) {
      const FarPtr word = s->hostAlloc(2);
      const FarPtr status = s->hostAlloc(2);
      OpenGraphics(d, word, maxScale, status);
      EXPECT_EQ(d.memory.load8(status), 0);
    }
    SetClipWindow(d, 0, 0, 639, 399);
    SetOrigin(d, 0, 0);
  }
  FarPtr bytes(std::vector<u8> v) { return s->hostBytes(v); }
  u16 workBuffer() const { return d.limits.workBuffer.segment; }
  u8 wb(u16 off) const { return d.memory.load8(workBuffer(), off); }

  std::unique_ptr<Session> s = Session::CreateBuiltIn();
  Driver& d = s->driver();
};

// The four 32 KB plane windows.
using Planes = std::array<std::vector<u8>, 4>;

inline Planes SnapshotPlanes(const Driver& d) {
  Planes p;
  for (int k = 0; k < 4; ++k)
    p[k].assign(d.video.plane(k).base(), d.video.plane(k).base() + kPlaneWindow);
  return p;
}

inline void RestorePlanes(Driver& d, const Planes& p) {
  for (int k = 0; k < 4; ++k) std::memcpy(d.video.plane(k).base(), p[k].data(), kPlaneWindow);
}

// Every byte that differs, as "plane:offset" in plane order A800h, B000h, B800h, E000h.
inline std::vector<std::string> ChangedBytes(const Planes& before, const Driver& d) {
  std::vector<std::string> out;
  for (int k = 0; k < 4; ++k) {
    for (u32 i = 0; i < kPlaneWindow; ++i) {
      if (before[k][i] != d.video.plane(k)[static_cast<u16>(i)]) {
        out.push_back(std::to_string(k) + ":" + std::to_string(i));
      }
    }
  }
  return out;
}

// The same offsets in each plane whose bit is set in `planes`.
inline std::vector<std::string> InPlanes(int planes, std::vector<int> offsets) {
  std::vector<std::string> out;
  for (int k = 0; k < 4; ++k) {
    if ((planes >> k & 1) == 0) continue;
    for (int o : offsets) out.push_back(std::to_string(k) + ":" + std::to_string(o));
  }
  return out;
}

inline void ClearPlanes(Driver& d) {
  for (int k = 0; k < 4; ++k) {
    for (u32 i = 0; i < kPlaneWindow; ++i) d.video.plane(k)[static_cast<u16>(i)] = 0;
  }
}

// Watches all of memory around a call: only the planes' displayed rows (or their whole 32 KB
// windows), the work buffer (when `workBuffer` is not 0) and the listed host ranges may change.
class MemoryGuard {
 public:
  MemoryGuard(const Memory& m, u16 workBuffer, u32 planeBytes = kPlaneDisplayed)
      : memory_(m), workBuffer_(workBuffer), planeBytes_(planeBytes) {
    rearm();
  }
  void allow(FarPtr p, u16 bytes) {
    allowed_.push_back({Memory::Linear(p.segment, p.offset), bytes});
  }
  void rearm() { copy_.assign(memory_.data(), memory_.data() + kMemorySize); }
  // The first changed linear address that no rule allows, or -1. Only the gaps between the
  // allowed ranges are compared.
  long firstStray() const {
    std::vector<std::pair<u32, u32>> ranges = allowed_;
    for (u16 seg : kPlaneSegments) ranges.push_back({u32{seg} << 4, planeBytes_});
    if (workBuffer_ != 0) ranges.push_back({u32{workBuffer_} << 4, kWorkBufferBytes});
    std::sort(ranges.begin(), ranges.end());
    u32 from = 0;
    auto check = [&](u32 end) -> long {
      if (end <= from || std::memcmp(copy_.data() + from, memory_.data() + from, end - from) == 0)
        return -1;
      for (u32 a = from; a < end; ++a) {
        if (copy_[a] != memory_.data()[a]) return static_cast<long>(a);
      }
      return -1;
    };
    for (auto [start, n] : ranges) {
      if (const long stray = check(std::min(start, kMemorySize)); stray >= 0) return stray;
      from = std::max(from, std::min(start + n, kMemorySize));
    }
    return check(kMemorySize);
  }

 private:
  const Memory& memory_;
  u16 workBuffer_;
  u32 planeBytes_;
  std::vector<std::pair<u32, u32>> allowed_;
  std::vector<u8> copy_;
};

// Extreme and boundary words for bad-input tests.
inline constexpr std::array<i16, 16> kExtremes = {-32768, -32767, -640, -9,  -1,  0,     1,    7, 8,
                                                  9,      399,    400,  639, 640, 16384, 32767};

}  // namespace pc98drv::test
