// What the public interfaces add to a call: MoveRel (the shortest entry, two words) and a short
// LineRel, called as the entry function itself, through pc98drv_call with the argument words and
// through the C++ interface's typed entry. The difference is the marshalling alone.
#include <benchmark/benchmark.h>

#include <pc98drv/pc98drv.hpp>

#include "public_driver.h"
#include "shapes/line.h"
#include "state/state_entries.h"
#include "yardstick.h"

namespace pc98drv::internal {
namespace {

// Steps that bring the position back every four calls, so that lines stay short and on screen.
constexpr i16 kSteps[4][2] = {{3, 1}, {-1, 3}, {-3, -1}, {1, -3}};

// Makes `call(dx, dy)` once an iteration with the steps in turn.
template <class Call>
void Steps(benchmark::State& state, Call&& call) {
  unsigned i = 0;
  for (auto _ : state) {
    call(kSteps[i & 3][0], kSteps[i & 3][1]);
    ++i;
    benchmark::ClobberMemory();
  }
}

// The two words of a step as pc98drv_call takes them.
pc98drv_error CallStep(pc98drv_driver* h, int entry, i16 dx, i16 dy) {
  const std::uint16_t words[2] = {static_cast<std::uint16_t>(dx), static_cast<std::uint16_t>(dy)};
  return pc98drv_call(h, entry, words, 2, nullptr);
}

void BM_ApiMoveRelInternal(benchmark::State& state) {
  auto s = bench::OpenSession();
  Driver& d = s->driver();
  Steps(state, [&](i16 dx, i16 dy) { MoveRel(d, dx, dy); });
}
void BM_ApiMoveRelC(benchmark::State& state) {
  bench::PublicDriver p;
  p.driver.MoveTo(100, 100);
  pc98drv_driver* const h = p.driver.handle();
  Steps(state, [&](i16 dx, i16 dy) { CallStep(h, PC98DRV_ENTRY_MOVE_REL, dx, dy); });
}
void BM_ApiMoveRelCpp(benchmark::State& state) {
  bench::PublicDriver p;
  p.driver.MoveTo(100, 100);
  Steps(state, [&](i16 dx, i16 dy) { p.driver.MoveRel(dx, dy); });
}

void BM_ApiLineRelInternal(benchmark::State& state) {
  auto s = bench::OpenSession();
  Driver& d = s->driver();
  MoveTo(d, 100, 100);
  Steps(state, [&](i16 dx, i16 dy) { LineRel(d, dx, dy); });
}
void BM_ApiLineRelC(benchmark::State& state) {
  bench::PublicDriver p;
  p.driver.MoveTo(100, 100);
  pc98drv_driver* const h = p.driver.handle();
  Steps(state, [&](i16 dx, i16 dy) { CallStep(h, PC98DRV_ENTRY_LINE_REL, dx, dy); });
}
void BM_ApiLineRelCpp(benchmark::State& state) {
  bench::PublicDriver p;
  p.driver.MoveTo(100, 100);
  Steps(state, [&](i16 dx, i16 dy) { p.driver.LineRel(dx, dy); });
}

BENCHMARK(BM_ApiMoveRelInternal);
BENCHMARK(BM_ApiMoveRelC);
BENCHMARK(BM_ApiMoveRelCpp);
BENCHMARK(BM_ApiLineRelInternal);
BENCHMARK(BM_ApiLineRelC);
BENCHMARK(BM_ApiLineRelCpp);

}  // namespace
}  // namespace pc98drv::internal
