// What the trap route adds to a call: a one-pixel Line and MoveRel entered as an emulator's int F1h
// hook enters them, through pc98drv_trap with the registers of the trap (CS:IP at the index byte,
// SS:SP at the far return address with the arguments above it), against the entry function
// called directly. The guest's stack frames are written once; each trap gets a fresh copy of the
// same registers, as a hook builds them from the CPU's.
#include <benchmark/benchmark.h>

#include <pc98drv/pc98drv.hpp>

#include "public_driver.h"
#include "shapes/line.h"
#include "state/state_entries.h"
#include "yardstick.h"

namespace pc98drv::internal {
namespace {

// A public driver in graphics mode, and the register sets of two traps whose frames lie on a
// stack in a block of the driver's DOS.
struct TrapDriver {
  bench::PublicDriver p;
  pc98drv::Driver& driver = p.driver;
  std::uint16_t caller = p.caller;
  std::uint16_t stack = driver.allocateBlock(0x100);

  TrapDriver() { driver.MoveTo(100, 100); }

  void poke(std::uint16_t sp, std::uint16_t offset, std::uint16_t word) {
    std::uint8_t* const at = driver.memory().data() + stack * 16u + std::uint16_t(sp + offset);
    at[0] = static_cast<std::uint8_t>(word);
    at[1] = static_cast<std::uint8_t>(word >> 8);
  }

  // The registers of entry `index`'s trap with `words` pushed first to last at SS:sp.
  pc98drv_registers trap(int index, std::uint16_t sp, std::initializer_list<std::uint16_t> words) {
    const pc98drv::FarPtr entry = driver.entryAddress(index);
    poke(sp, 0, 0x1234);  // the far return address into the caller
    poke(sp, 2, caller);
    std::uint16_t at = static_cast<std::uint16_t>(2 + 2 * words.size());
    for (const std::uint16_t w : words) {  // the last pushed lies next to the return address
      poke(sp, at, w);
      at = static_cast<std::uint16_t>(at - 2);
    }
    pc98drv_registers r = {};
    r.cs = entry.segment;
    r.ip = static_cast<std::uint16_t>(entry.offset + 2);  // past `int F1h`, at the index byte
    r.ss = stack;
    r.sp = sp;
    r.ds = r.es = caller;
    r.flags = 0x0202;
    return r;
  }
};

void BM_TrapLine1pxInternal(benchmark::State& state) {
  auto s = bench::OpenSession();
  Driver& d = s->driver();
  for (auto _ : state) {
    Line(d, 100, 100, 100, 100);
    benchmark::ClobberMemory();
  }
}
void BM_TrapLine1pxTrap(benchmark::State& state) {
  TrapDriver t;
  const pc98drv_registers line = t.trap(PC98DRV_ENTRY_LINE, 0x100, {100, 100, 100, 100});
  pc98drv_driver* const h = t.driver.handle();
  for (auto _ : state) {
    pc98drv_registers r = line;
    pc98drv_trap(h, &r);
    benchmark::DoNotOptimize(r);
    benchmark::ClobberMemory();
  }
}

void BM_TrapMoveRelInternal(benchmark::State& state) {
  auto s = bench::OpenSession();
  Driver& d = s->driver();
  unsigned i = 0;
  for (auto _ : state) {
    MoveRel(d, (i & 1) != 0 ? -3 : 3, (i & 1) != 0 ? -1 : 1);
    ++i;
    benchmark::ClobberMemory();
  }
}
void BM_TrapMoveRelTrap(benchmark::State& state) {
  TrapDriver t;
  // There and back, so that the position stays where it is.
  const pc98drv_registers moves[2] = {t.trap(PC98DRV_ENTRY_MOVE_REL, 0x100, {3, 1}),
                                      t.trap(PC98DRV_ENTRY_MOVE_REL, 0x180, {0xFFFD, 0xFFFF})};
  pc98drv_driver* const h = t.driver.handle();
  unsigned i = 0;
  for (auto _ : state) {
    pc98drv_registers r = moves[i & 1];
    pc98drv_trap(h, &r);
    ++i;
    benchmark::DoNotOptimize(r);
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_TrapLine1pxInternal);
BENCHMARK(BM_TrapLine1pxTrap);
BENCHMARK(BM_TrapMoveRelInternal);
BENCHMARK(BM_TrapMoveRelTrap);

}  // namespace
}  // namespace pc98drv::internal
