// The cost of the real-processor route: entry calls through the emulated CPU against the native
// far-call walk, and the CPU route against a bare far call and RETF on the same emulator.
#include <benchmark/benchmark.h>

#include "cpu/cpu_call_path.h"
#include "entries/init_driver.h"

namespace pc98drv::internal {
namespace {

constexpr int kMoveRel = 31;
constexpr int kLineRel = 29;
constexpr u16 kBareReturn = 0x0004;  // a retf 4 in the caller block, below its parameter block

PushedArg Word(int v) {
  return {static_cast<u16>(v), false};
}
PushedArg Far(FarPtr p) {
  return {u32{p.segment} << 16 | p.offset, true};
}

// A session with graphics open, the whole screen as clip window and colour 15, and a CPU path.
struct Bench {
  std::unique_ptr<Session> session = Session::CreateBuiltIn();
  std::unique_ptr<CpuCallPath> cpu = std::move(CpuCallPath::Create(*session).value());

  Bench() {
    session->init(kMagicQuiet);
    cpu->init(kMagicQuiet);
    const FarPtr segment = session->callerAlloc(2);
    const FarPtr status = session->callerAlloc(2);
    session->call(0, {Far(segment), Word(1), Far(status)});
    session->call(11, {Word(0), Word(0), Word(639), Word(399)});
    session->call(8, {Word(15)});
    session->call(30, {Word(100), Word(100)});
    const u8 retf4[] = {0xCA, 0x04, 0x00};
    for (u16 i = 0; i < 3; ++i)
      session->memory().store8(session->callerSegment(), kBareReturn + i, retf4[i]);
  }
};

void Check(benchmark::State& state, bool ok) {
  if (!ok) state.SkipWithError("call failed");
}

void BM_NativeMoveRel(benchmark::State& state) {
  Bench b;
  const PushedArg args[] = {Word(1), Word(0)};
  for (auto _ : state) Check(state, b.session->call(kMoveRel, args).ok());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NativeMoveRel);

void BM_CpuMoveRel(benchmark::State& state) {
  Bench b;
  const PushedArg args[] = {Word(1), Word(0)};
  for (auto _ : state) Check(state, b.cpu->call(kMoveRel, args).ok());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CpuMoveRel);

// A short sloped line, there and back so that the position stays on the screen.
void BM_NativeLineRel(benchmark::State& state) {
  Bench b;
  const PushedArg there[] = {Word(12), Word(5)};
  const PushedArg back[] = {Word(-12), Word(-5)};
  for (auto _ : state) {
    Check(state, b.session->call(kLineRel, there).ok());
    Check(state, b.session->call(kLineRel, back).ok());
  }
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_NativeLineRel);

void BM_CpuLineRel(benchmark::State& state) {
  Bench b;
  const PushedArg there[] = {Word(12), Word(5)};
  const PushedArg back[] = {Word(-12), Word(-5)};
  for (auto _ : state) {
    Check(state, b.cpu->call(kLineRel, there).ok());
    Check(state, b.cpu->call(kLineRel, back).ok());
  }
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_CpuLineRel);

// The floor of the CPU route: the same caller routine and arguments, far-calling a bare RETF 4
// instead of an entry, so no trap and no dispatch.
void BM_CpuBareFarCall(benchmark::State& state) {
  Bench b;
  const PushedArg args[] = {Word(1), Word(0)};
  const FarPtr target{b.session->callerSegment(), kBareReturn};
  for (auto _ : state) Check(state, b.cpu->callFar(target, args).ok());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CpuBareFarCall);

}  // namespace
}  // namespace pc98drv::internal
