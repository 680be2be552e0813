// Raster speed through the entries, each against a minimal hand-written yardstick in the same
// run. Every benchmark times the driver and its yardstick alternately, keeps the fastest pass of
// each and reports ratio = driver / yardstick with the target the driver must meet:
//
//   LineSegments  10,000 fixed pseudo-random segments, ends in -100..739 x -100..499, through
//                 Line (clipped); yardstick: the visible parts, pre-clipped outside the timing,
//                 by a major-axis Bresenham that ORs each pixel into four planes.   target 1.0
//   FullScreen    FillRect over the whole screen; yardstick: memset of 4 x 32,000 bytes. 1.5
//   Rectangles    1,000 rectangles with sides 1..64 through FillRect; yardstick: a span kernel
//                 with byte stores (left mask, FFh bytes, right mask) per plane and row. 1.0
//
// All in colour 15 (all four planes), normal mode, divisor 1, clip window the whole screen.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "display/mode_switch.h"
#include "host/session.h"
#include "raster/color.h"
#include "raster/pixels.h"
#include "shapes/line.h"
#include "shapes/rect.h"
#include "state/state_entries.h"
#include "yardstick.h"

namespace pc98drv {
namespace {

using bench::Compare;
using bench::OpenSession;

constexpr std::size_t kPlaneBytes = 32000;

struct Segment {
  int x1, y1, x2, y2;
};

// Four planes of the yardsticks, as separate arrays, and the same four planes laid out as the
// machine lays them out: 32 KB windows back to back. The layout matters to the per-pixel line
// kernels: stores 32 KB apart share their low address bits, which the processor's store buffer
// notices, so the line yardstick writes the machine's layout as the driver must.
struct Planes {
  std::array<std::vector<u8>, 4> p = {std::vector<u8>(kPlaneBytes), std::vector<u8>(kPlaneBytes),
                                      std::vector<u8>(kPlaneBytes), std::vector<u8>(kPlaneBytes)};
  std::vector<u8> windows = std::vector<u8>(4 * 0x8000);
};

std::vector<Segment> RandomSegments() {
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> x(-100, 739), y(-100, 499);
  std::vector<Segment> out(10000);
  for (Segment& s : out) s = {x(rng), y(rng), x(rng), y(rng)};
  return out;
}

// The visible part of a segment against the screen, by region codes with truncating
// interpolation: what the yardstick draws so that it does the same pixel work as the driver.
bool ClipToScreen(Segment& s) {
  const auto code = [](int x, int y) {
    return (x < 0 ? 1 : x > 639 ? 2 : 0) | (y < 0 ? 4 : y > 399 ? 8 : 0);
  };
  for (int guard = 0; guard < 8; ++guard) {
    const int c1 = code(s.x1, s.y1), c2 = code(s.x2, s.y2);
    if ((c1 | c2) == 0) return true;
    if (c1 & c2) return false;
    const bool first = c1 != 0;
    const int c = first ? c1 : c2;
    int& x = first ? s.x1 : s.x2;
    int& y = first ? s.y1 : s.y2;
    const int ox = first ? s.x2 : s.x1, oy = first ? s.y2 : s.y1;
    if (c & 8) {
      x += (ox - x) * (399 - y) / (oy - y), y = 399;
    } else if (c & 4) {
      x += (ox - x) * (0 - y) / (oy - y), y = 0;
    } else if (c & 2) {
      y += (oy - y) * (639 - x) / (ox - x), x = 639;
    } else {
      y += (oy - y) * (0 - x) / (ox - x), x = 0;
    }
  }
  return false;
}

// The four plane pointers in locals: byte stores could alias a pointer held in memory and make
// the compiler reload it for every pixel, which would flatter the driver.
struct PlanePointers {
  u8* p0;
  u8* p1;
  u8* p2;
  u8* p3;
  explicit PlanePointers(Planes& p)
      : p0(p.windows.data()),
        p1(p.windows.data() + 0x8000),
        p2(p.windows.data() + 0x10000),
        p3(p.windows.data() + 0x18000) {}
  void plot(int x, int y) const {
    const std::size_t off = static_cast<std::size_t>(y) * 80 + (x >> 3);
    const u8 m = static_cast<u8>(0x80 >> (x & 7));
    p0[off] |= m;
    p1[off] |= m;
    p2[off] |= m;
    p3[off] |= m;
  }
};

// A major-axis Bresenham, no clipping: the caller gives on-screen ends.
void YardstickLine(Planes& planes, Segment s) {
  const PlanePointers p(planes);
  const int dx = std::abs(s.x2 - s.x1), dy = std::abs(s.y2 - s.y1);
  const int sx = s.x2 >= s.x1 ? 1 : -1, sy = s.y2 >= s.y1 ? 1 : -1;
  int x = s.x1, y = s.y1;
  if (dx >= dy) {
    int err = 2 * dy - dx;
    for (int i = 0; i <= dx; ++i, x += sx) {
      p.plot(x, y);
      if (err > 0) y += sy, err -= 2 * dx;
      err += 2 * dy;
    }
  } else {
    int err = 2 * dx - dy;
    for (int i = 0; i <= dy; ++i, y += sy) {
      p.plot(x, y);
      if (err > 0) x += sx, err -= 2 * dy;
      err += 2 * dx;
    }
  }
}

void YardstickRect(Planes& p, int x1, int y1, int x2, int y2) {
  const u8 left = static_cast<u8>(0xFF >> (x1 & 7));
  const u8 right = static_cast<u8>(0xFF << (7 - (x2 & 7)));
  const int b1 = x1 >> 3, b2 = x2 >> 3;
  for (auto& plane : p.p) {
    for (int y = y1; y <= y2; ++y) {
      u8* row = plane.data() + y * 80;
      if (b1 == b2) {
        row[b1] |= left & right;
        continue;
      }
      row[b1] |= left;
      for (int b = b1 + 1; b < b2; ++b) row[b] = 0xFF;
      row[b2] |= right;
    }
  }
}

void BM_LineSegments(benchmark::State& state) {
  auto s = OpenSession();
  Driver& d = s->driver();
  const std::vector<Segment> segments = RandomSegments();
  std::vector<Segment> visible;
  for (Segment seg : segments) {
    if (ClipToScreen(seg)) visible.push_back(seg);
  }
  Planes planes;
  Compare(
      state, 1.0,
      [&] {
        for (const Segment& g : segments) {
          Line(d, static_cast<i16>(g.x1), static_cast<i16>(g.y1), static_cast<i16>(g.x2),
               static_cast<i16>(g.y2));
        }
      },
      [&] {
        for (const Segment& g : visible) YardstickLine(planes, g);
        benchmark::DoNotOptimize(planes.windows.data());
      });
  state.counters["visible"] = static_cast<double>(visible.size());
}
BENCHMARK(BM_LineSegments)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_FullScreenFillRect(benchmark::State& state) {
  auto s = OpenSession();
  Driver& d = s->driver();
  Planes planes;
  Compare(
      state, 1.5, [&] { FillRect(d, 0, 0, 639, 399); },
      [&] {
        for (auto& p : planes.p) std::memset(p.data(), 0xFF, kPlaneBytes);
        benchmark::DoNotOptimize(planes.p[0].data());
      });
}
BENCHMARK(BM_FullScreenFillRect)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_Rectangles(benchmark::State& state) {
  auto s = OpenSession();
  Driver& d = s->driver();
  struct Rect {
    int x1, y1, x2, y2;
  };
  std::mt19937 rng(54321);
  std::uniform_int_distribution<int> side(1, 64);
  std::vector<Rect> rects(1000);
  for (Rect& r : rects) {
    const int w = side(rng), h = side(rng);
    const int x = std::uniform_int_distribution<int>(0, 640 - w)(rng);
    const int y = std::uniform_int_distribution<int>(0, 400 - h)(rng);
    r = {x, y, x + w - 1, y + h - 1};
  }
  Planes planes;
  Compare(
      state, 1.0,
      [&] {
        for (const Rect& r : rects) {
          FillRect(d, static_cast<i16>(r.x1), static_cast<i16>(r.y1), static_cast<i16>(r.x2),
                   static_cast<i16>(r.y2));
        }
      },
      [&] {
        for (const Rect& r : rects) YardstickRect(planes, r.x1, r.y1, r.x2, r.y2);
        benchmark::DoNotOptimize(planes.p[0].data());
      });
}
BENCHMARK(BM_Rectangles)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pc98drv
