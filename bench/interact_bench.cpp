// Image blits, rectangle save and restore and the band dump, each beside the minimal loop it is
// measured against: a byte copy combined into the selected planes, memcpy of the same bytes, and
// a loop that ORs the three planes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "display/mode_switch.h"
#include "frame/state_entries.h"
#include "host/session.h"
#include "interact/band_dump.h"
#include "interact/save_rect.h"
#include "raster/color.h"
#include "raster/image.h"

namespace pc98drv {
namespace {

constexpr i16 kImageBytes = 16;  // 128 pixels wide
constexpr i16 kImageRows = 128;

struct Bench {
  Bench() {
    (void)s->init(0xA55A);
    const FarPtr word = s->hostAlloc(2), status = s->hostAlloc(2);
    OpenGraphics(d, word, 1, status);
    SetClipWindow(d, 0, 0, 639, 399);
    SetOrigin(d, 0, 0);
    SetColor(d, 15);  // all four planes
    std::vector<u8> bytes(kImageBytes * kImageRows);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<u8>(i * 37 + 11);
    image = s->hostBytes(bytes);
    descriptor = s->hostAlloc(6);
  }
  u8* plane(int k) { return d.video.plane(k).base(); }
  u8* workBuffer() { return d.memory.window(d.limits.workBuffer.segment, kWorkBufferBytes).data(); }
  const u8* host(FarPtr p) { return d.memory.data() + Memory::Linear(p.segment, p.offset); }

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
void BM_ImageByteCopyYardstick(benchmark::State& state) {
  Bench b;
  const u8* src = b.host(b.image);
  int bytes = kImageBytes, rows = kImageRows;
  benchmark::DoNotOptimize(bytes);
  benchmark::DoNotOptimize(rows);
  for (auto _ : state) {
    for (int k = 0; k < 4; ++k) {
      u8* to = b.plane(k) + 64 * 80 + 8;
      const u8* from = src;
      for (int r = 0; r < rows; ++r, to += 80, from += bytes) {
        for (int j = 0; j < bytes; ++j) to[j] |= from[j];
      }
    }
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
void SaveYardstick(benchmark::State& state, bool back) {
  Bench b;
  u8* wb = b.workBuffer();
  constexpr std::size_t n = 68 * 80;
  for (auto _ : state) {
    for (int k = 0; k < 3; ++k) std::memcpy(wb + k * n, b.plane(2 - k) + 8000, n);
    if (back) {
      for (int k = 0; k < 3; ++k) std::memcpy(b.plane(2 - k) + 8000, wb + k * n, n);
    }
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
void BM_DumpBandOrYardstick(benchmark::State& state) {
  Bench b;
  u8* wb = b.workBuffer();
  const u8* p0 = b.plane(0);
  const u8* p1 = b.plane(1);
  const u8* p2 = b.plane(2);
  for (auto _ : state) {
    for (int i = 0; i < 204 * 80; ++i) wb[i] = static_cast<u8>(p0[i] | p1[i] | p2[i]);
    benchmark::ClobberMemory();
  }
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

}  // namespace
}  // namespace pc98drv
