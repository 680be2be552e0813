// What the benchmarks share: a session in graphics mode drawing in colour 15 over the whole
// screen, and the comparison of a driver pass with its hand-written yardstick. Both passes are
// timed alternately in the same run and the fastest of each is kept, so a loaded machine slows
// both alike; the counters give the ratio and the target it must meet.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "caller/session.h"
#include "display/mode_switch.h"
#include "raster/color.h"
#include "state/state_entries.h"

namespace pc98drv::internal::bench {

inline std::unique_ptr<Session> OpenSession() {
  auto s = Session::CreateBuiltIn();
  s->init(0xA55A);
  Driver& d = s->driver();
  const FarPtr word = s->callerAlloc(2);
  const FarPtr status = s->callerAlloc(2);
  OpenGraphics(d, word, 1, status);
  SetClipWindow(d, 0, 0, 639, 399);
  SetOrigin(d, 0, 0);
  SetColor(d, 15);
  return s;
}

template <class F>
double Seconds(F&& f) {
  using Clock = std::chrono::steady_clock;
  const auto t0 = Clock::now();
  f();
  benchmark::ClobberMemory();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Alternates driver and yardstick passes; the iteration time is the driver's.
template <class DriverPass, class YardstickPass>
void Compare(benchmark::State& state, double target, DriverPass&& driver,
             YardstickPass&& yardstick) {
  double bestDriver = 1e9, bestYardstick = 1e9;
  for (auto _ : state) {
    const double y = Seconds(yardstick);
    const double d = Seconds(driver);
    bestYardstick = std::min(bestYardstick, y);
    bestDriver = std::min(bestDriver, d);
    state.SetIterationTime(d);
  }
  state.counters["driver_us"] = bestDriver * 1e6;
  state.counters["yardstick_us"] = bestYardstick * 1e6;
  state.counters["ratio"] = bestDriver / bestYardstick;
  state.counters["target"] = target;
}

}  // namespace pc98drv::internal::bench
