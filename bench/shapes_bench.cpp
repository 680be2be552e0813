// Shape speed through the typed entries, in colour 15 (all four planes), normal mode, divisor 1,
// clip window the whole screen. Filled circles are measured against other libraries in
// versus_bench.cpp.
//
//   Thick*         200 thick lines of each case (horizontal, vertical, diagonal and general
//                  filled, general with disc ends, general outlined), widths 1..40.
//   DashedLines    400 dashed lines of every slope, length 1..300, wholly on the screen.
//   Arcs           200 arcs of radius 5..80 and width 1..20 in both half planes.
//   DotGrid        a dot on every pixel of the full window, and one every 8 pixels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "caller/session.h"
#include "display/mode_switch.h"
#include "raster/color.h"
#include "shapes/arc.h"
#include "shapes/dashed_line.h"
#include "shapes/dot_grid.h"
#include "shapes/oval.h"
#include "shapes/points.h"
#include "shapes/thick_line.h"
#include "state/state_entries.h"
#include "yardstick.h"

namespace pc98drv::internal {
namespace {

struct Screen {
  std::unique_ptr<Session> session = Session::CreateBuiltIn();
  Driver& d = session->driver();
  Screen() {
    (void)session->init(0xA55A);
    OpenGraphics(d, session->callerAlloc(2), 1, session->callerAlloc(2));
    SetClipWindow(d, 0, 0, 639, 399);
    SetOrigin(d, 0, 0);
    SetColor(d, 15);
  }
};

// 200 thick lines of one case, width 1..40 from a fixed seed.
void ThickLines(benchmark::State& state, int kind, u16 endMode) {
  Screen s;
  std::mt19937 rng(41);
  std::uniform_int_distribution<int> px(20, 619), py(20, 379), len(1, 150), width(1, 40);
  struct L {
    i16 x1, y1, x2, y2, w;
  };
  std::vector<L> lines;
  for (int i = 0; i < 200; ++i) {
    const int x = px(rng), y = py(rng), n = len(rng);
    int x2 = x, y2 = y;
    if (kind == 0) x2 = x + n;
    if (kind == 1) y2 = y + n;
    if (kind == 2) x2 = x + n, y2 = y + n;
    if (kind == 3) x2 = x + n, y2 = y + n / 3 + 1;
    lines.push_back({static_cast<i16>(x), static_cast<i16>(y), static_cast<i16>(x2 % 640),
                     static_cast<i16>(y2 % 400), static_cast<i16>(width(rng))});
  }
  for (auto _ : state) {
    for (const L& l : lines) ThickLine(s.d, l.x1, l.y1, l.x2, l.y2, l.w, endMode);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 200);
}
void BM_ThickHorizontal(benchmark::State& s) {
  ThickLines(s, 0, 1);
}
void BM_ThickVertical(benchmark::State& s) {
  ThickLines(s, 1, 1);
}
void BM_ThickDiagonal(benchmark::State& s) {
  ThickLines(s, 2, 1);
}
void BM_ThickGeneral(benchmark::State& s) {
  ThickLines(s, 3, 1);
}
void BM_ThickGeneralDiscEnds(benchmark::State& s) {
  ThickLines(s, 3, 2);
}
void BM_ThickGeneralOutline(benchmark::State& s) {
  ThickLines(s, 3, 0);
}
BENCHMARK(BM_ThickHorizontal);
BENCHMARK(BM_ThickVertical);
BENCHMARK(BM_ThickDiagonal);
BENCHMARK(BM_ThickGeneral);
BENCHMARK(BM_ThickGeneralDiscEnds);
BENCHMARK(BM_ThickGeneralOutline);

// 400 dashed lines of every slope from a fixed seed, length 1..300, wholly on the screen.
void BM_DashedLines(benchmark::State& state) {
  Screen s;
  std::mt19937 rng(23);
  std::uniform_int_distribution<int> px(0, 639), py(0, 399), d(-300, 300);
  std::vector<std::array<i16, 4>> lines;
  for (int i = 0; i < 400; ++i) {
    const int x = px(rng), y = py(rng);
    lines.push_back({static_cast<i16>(x), static_cast<i16>(y),
                     static_cast<i16>(std::clamp(x + d(rng), 0, 639)),
                     static_cast<i16>(std::clamp(y + d(rng), 0, 399))});
  }
  for (auto _ : state) {
    for (const auto& l : lines) DashedLine(s.d, l[0], l[1], l[2], l[3]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 400);
}
BENCHMARK(BM_DashedLines);

// 200 arcs of radius 5..80 and width 1..20 in both half planes.
void BM_Arcs(benchmark::State& state) {
  Screen s;
  std::mt19937 rng(17);
  std::uniform_int_distribution<int> px(100, 539), py(100, 299), rad(5, 80), wid(1, 20),
      dir(-50, 50);
  std::vector<std::array<i16, 8>> arcs;
  for (int i = 0; i < 200; ++i) {
    const int cx = px(rng), cy = py(rng), side = i % 2 ? 1 : -1;
    arcs.push_back({static_cast<i16>(cx), static_cast<i16>(cy), static_cast<i16>(cx + side * 30),
                    static_cast<i16>(cy + dir(rng)), static_cast<i16>(cx + side * 20),
                    static_cast<i16>(cy + dir(rng)), static_cast<i16>(rad(rng)),
                    static_cast<i16>(wid(rng))});
  }
  for (auto _ : state) {
    for (const auto& a : arcs) DrawArc(s.d, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_Arcs);

// A dot on every pixel of the full window, and one every 8 pixels.
void BM_DotGridFullWindow(benchmark::State& state) {
  Screen s;
  const i16 spacing = static_cast<i16>(state.range(0));
  for (auto _ : state) {
    DotGrid(s.d, spacing);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (640 / spacing) * (400 / spacing));
}
BENCHMARK(BM_DotGridFullWindow)->Arg(1)->Arg(8);

}  // namespace
}  // namespace pc98drv::internal
