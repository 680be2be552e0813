// What the public interfaces add to a call: MoveRel (the shortest entry, two words) and a short
// LineRel, called as the entry function itself, through pc98drv_call with the argument words and
// through the C++ interface's typed entry. The difference is the marshalling alone.
#include <benchmark/benchmark.h>

#include <pc98drv/pc98drv.hpp>

#include "shapes/line.h"
#include "state/state_entries.h"
#include "yardstick.h"

namespace pc98drv::internal {
namespace {

// A public driver set up as the internal session of bench::OpenSession.
struct PublicDriver {
  pc98drv::Driver driver;
  PublicDriver() {
    const std::vector<std::uint8_t> image = pc98drv::BuildImage();
    const std::uint16_t host = driver.allocateBlock(0x100);
    driver.loadImage(image, driver.allocateBlock(pc98drv::ImageParagraphs(image)));
    driver.memory()[host * 16u + 6] = 0x5A;
    driver.memory()[host * 16u + 7] = 0xA5;
    driver.InitDriver({host, 0});
    driver.OpenGraphics({host, 0x20}, 1, {host, 0x22});
    driver.SetClipWindow(0, 0, 639, 399);
    driver.SetOrigin(0, 0);
    driver.SetColor(15);
    driver.MoveTo(100, 100);
  }
};

// Steps that bring the position back every four calls, so that lines stay short and on screen.
constexpr i16 kSteps[4][2] = {{3, 1}, {-1, 3}, {-3, -1}, {1, -3}};

void BM_ApiMoveRelInternal(benchmark::State& state) {
  auto s = bench::OpenSession();
  Driver& d = s->driver();
  unsigned i = 0;
  for (auto _ : state) {
    MoveRel(d, kSteps[i & 3][0], kSteps[i & 3][1]);
    ++i;
    benchmark::ClobberMemory();
  }
}
void BM_ApiMoveRelC(benchmark::State& state) {
  PublicDriver p;
  pc98drv_driver* const h = p.driver.handle();
  unsigned i = 0;
  for (auto _ : state) {
    const std::uint16_t words[2] = {static_cast<std::uint16_t>(kSteps[i & 3][0]),
                                    static_cast<std::uint16_t>(kSteps[i & 3][1])};
    pc98drv_call(h, PC98DRV_ENTRY_MOVE_REL, words, 2, nullptr);
    ++i;
    benchmark::ClobberMemory();
  }
}
void BM_ApiMoveRelCpp(benchmark::State& state) {
  PublicDriver p;
  unsigned i = 0;
  for (auto _ : state) {
    p.driver.MoveRel(kSteps[i & 3][0], kSteps[i & 3][1]);
    ++i;
    benchmark::ClobberMemory();
  }
}

void BM_ApiLineRelInternal(benchmark::State& state) {
  auto s = bench::OpenSession();
  Driver& d = s->driver();
  MoveTo(d, 100, 100);
  unsigned i = 0;
  for (auto _ : state) {
    LineRel(d, kSteps[i & 3][0], kSteps[i & 3][1]);
    ++i;
    benchmark::ClobberMemory();
  }
}
void BM_ApiLineRelC(benchmark::State& state) {
  PublicDriver p;
  pc98drv_driver* const h = p.driver.handle();
  unsigned i = 0;
  for (auto _ : state) {
    const std::uint16_t words[2] = {static_cast<std::uint16_t>(kSteps[i & 3][0]),
                                    static_cast<std::uint16_t>(kSteps[i & 3][1])};
    pc98drv_call(h, PC98DRV_ENTRY_LINE_REL, words, 2, nullptr);
    ++i;
    benchmark::ClobberMemory();
  }
}
void BM_ApiLineRelCpp(benchmark::State& state) {
  PublicDriver p;
  unsigned i = 0;
  for (auto _ : state) {
    p.driver.LineRel(kSteps[i & 3][0], kSteps[i & 3][1]);
    ++i;
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_ApiMoveRelInternal);
BENCHMARK(BM_ApiMoveRelC);
BENCHMARK(BM_ApiMoveRelCpp);
BENCHMARK(BM_ApiLineRelInternal);
BENCHMARK(BM_ApiLineRelC);
BENCHMARK(BM_ApiLineRelCpp);

}  // namespace
}  // namespace pc98drv::internal
