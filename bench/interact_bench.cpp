// Image blits, rectangle save and restore and the band dump, each beside the minimal loop it is
// measured against: a byte copy combined into the selected planes, memcpy of the same bytes, and
// a loop that ORs the three planes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "caller/session.h"
#include "display/buffers.h"
#include "display/mode_switch.h"
#include "image/put_image.h"
#include "interact/band_dump.h"
#include "interact/save_rect.h"
#include "raster/color.h"
#include "state/state_entries.h"

namespace pc98drv::internal {
namespace {

constexpr i16 kImageBytes = 16;  // 128 pixels wide
constexpr i16 kImageRows = 128;

struct Bench {
  Bench() {
    (void)s->init(0xA55A);
    const FarPtr word = s->callerAlloc(2), status = s->callerAlloc(2);
    OpenGraphics(d, word, 1, status);
    SetClipWindow(d, 0, 0, 639, 399);
    SetOrigin(d, 0, 0);
    SetColor(d, 15);  // all four planes
    std::vector<u8> bytes(kImageBytes * kImageRows);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<u8>(i * 37 + 11);
    image = s->callerBytes(bytes);
    descriptor = s->callerAlloc(6);
  }
  u8* plane(int k) { return d.video.plane(k).base(); }
  u8* workBuffer() { return d.memory.window(d.limits.workBuffer.segment, kWorkBufferBytes).data(); }
  const u8* caller(FarPtr p) { return d.memory.data() + Memory::Linear(p.segment, p.offset); }

  std::unique_ptr<Session> s = Session::CreateBuiltIn();
  Driver& d = s->driver();
  FarPtr image, descriptor;
};

void ImageBlit(benchmark::State& state, i16 x) {
  Bench b;
  for (auto _ : state) {
    MoveTo(b.d, x, 64);
    PutImageRel(b.d, b.image, kImageRows, kImageBytes, 0, 0, 0, 0, 0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kImageBytes * kImageRows * 4);
}
void BM_ImageAligned(benchmark::State& state) {
  ImageBlit(state, 64);
}
void BM_ImageUnaligned(benchmark::State& state) {
  ImageBlit(state, 67);
}

// The yardstick: every image byte ORed into each of the four planes, row after row. Its size
// comes at run time, as the driver's does.
void ImageYardstick(Bench& b, int bytes, int rows) {
  const u8* src = b.caller(b.image);
  for (int k = 0; k < 4; ++k) {
    u8* to = b.plane(k) + 64 * 80 + 8;
    const u8* from = src;
    for (int r = 0; r < rows; ++r, to += 80, from += bytes) {
      for (int j = 0; j < bytes; ++j) to[j] |= from[j];
    }
  }
}

void BM_ImageByteCopyYardstick(benchmark::State& state) {
  Bench b;
  int bytes = kImageBytes, rows = kImageRows;
  benchmark::DoNotOptimize(bytes);
  benchmark::DoNotOptimize(rows);
  for (auto _ : state) {
    ImageYardstick(b, bytes, rows);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kImageBytes * kImageRows * 4);
}

void BM_SaveRectFullWidth(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    SaveRect(b.d, 0, 100, 639, 167);
    benchmark::ClobberMemory();
  }
}

void BM_SaveRestoreFullWidth(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    SaveRect(b.d, 0, 100, 639, 167);
    RestoreRect(b.d);
    benchmark::ClobberMemory();
  }
}

// The yardstick: memcpy of the three planes' 68 rows into the buffer (and back).
void SaveCopies(Bench& b, u8* wb, std::size_t n, bool back) {
  for (int k = 0; k < 3; ++k) std::memcpy(wb + k * n, b.plane(2 - k) + 8000, n);
  if (back) {
    for (int k = 0; k < 3; ++k) std::memcpy(b.plane(2 - k) + 8000, wb + k * n, n);
  }
}

void SaveYardstick(benchmark::State& state, bool back) {
  Bench b;
  u8* wb = b.workBuffer();
  std::size_t n = 68 * 80;  // a size known at run time, as the driver's is
  benchmark::DoNotOptimize(n);
  for (auto _ : state) {
    SaveCopies(b, wb, n, back);
    benchmark::ClobberMemory();
  }
}
void BM_SaveMemcpyYardstick(benchmark::State& state) {
  SaveYardstick(state, false);
}
void BM_SaveRestoreMemcpyYardstick(benchmark::State& state) {
  SaveYardstick(state, true);
}

void BM_DumpBand204(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    DumpBand(b.d, 0, 204, b.descriptor);
    benchmark::ClobberMemory();
  }
}

// The yardstick: the OR of the three planes over the band's bytes.
void OrYardstick(Bench& b, u8* wb, int n) {
  const u8* p0 = b.plane(0);
  const u8* p1 = b.plane(1);
  const u8* p2 = b.plane(2);
  for (int i = 0; i < n; ++i) wb[i] = static_cast<u8>(p0[i] | p1[i] | p2[i]);
}

void BM_DumpBandOrYardstick(benchmark::State& state) {
  Bench b;
  u8* wb = b.workBuffer();
  int n = 204 * 80;
  benchmark::DoNotOptimize(n);
  for (auto _ : state) {
    OrYardstick(b, wb, n);
    benchmark::ClobberMemory();
  }
}

// The ratios to the yardsticks, with the two kernels timed in alternation so that a busy machine
// slows both alike. Counter "ratio" is the driver's time over the yardstick's.
template <class Driver, class Yardstick>
void Ratio(benchmark::State& state, Driver&& driver, Yardstick&& yardstick) {
  using Clock = std::chrono::steady_clock;
  Clock::duration mine{}, theirs{};
  constexpr int kBatch = 16;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (int i = 0; i < kBatch; ++i) driver(), benchmark::ClobberMemory();
    auto t1 = Clock::now();
    for (int i = 0; i < kBatch; ++i) yardstick(), benchmark::ClobberMemory();
    auto t2 = Clock::now();
    mine += t1 - t0;
    theirs += t2 - t1;
  }
  state.counters["ratio"] = static_cast<double>(mine.count()) / static_cast<double>(theirs.count());
}

void RatioImage(benchmark::State& state, i16 x) {
  Bench b;
  int bytes = kImageBytes, rows = kImageRows;
  benchmark::DoNotOptimize(bytes);
  benchmark::DoNotOptimize(rows);
  Ratio(
      state,
      [&] {
        MoveTo(b.d, x, 64);
        PutImageRel(b.d, b.image, kImageRows, kImageBytes, 0, 0, 0, 0, 0);
      },
      [&] { ImageYardstick(b, bytes, rows); });
}

void BM_RatioImageAligned(benchmark::State& state) {
  RatioImage(state, 64);
}
// No yardstick of its own: shown beside the aligned copy for comparison.
void BM_RatioImageUnaligned(benchmark::State& state) {
  RatioImage(state, 67);
}

void BM_RatioSaveRestore(benchmark::State& state) {
  Bench b;
  u8* wb = b.workBuffer();
  std::size_t n = 68 * 80;
  benchmark::DoNotOptimize(n);
  Ratio(
      state,
      [&] {
        SaveRect(b.d, 0, 100, 639, 167);
        RestoreRect(b.d);
      },
      [&] { SaveCopies(b, wb, n, true); });
}

void BM_RatioDumpBand(benchmark::State& state) {
  Bench b;
  u8* wb = b.workBuffer();
  int n = 204 * 80;
  benchmark::DoNotOptimize(n);
  Ratio(
      state, [&] { DumpBand(b.d, 0, 204, b.descriptor); }, [&] { OrYardstick(b, wb, n); });
}

BENCHMARK(BM_ImageAligned);
BENCHMARK(BM_ImageUnaligned);
BENCHMARK(BM_ImageByteCopyYardstick);
BENCHMARK(BM_SaveRectFullWidth);
BENCHMARK(BM_SaveMemcpyYardstick);
BENCHMARK(BM_SaveRestoreFullWidth);
BENCHMARK(BM_SaveRestoreMemcpyYardstick);
BENCHMARK(BM_DumpBand204);
BENCHMARK(BM_DumpBandOrYardstick);
BENCHMARK(BM_RatioImageAligned);
BENCHMARK(BM_RatioImageUnaligned);
BENCHMARK(BM_RatioSaveRestore);
BENCHMARK(BM_RatioDumpBand);

}  // namespace
}  // namespace pc98drv::internal
