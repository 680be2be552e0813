// Bitmap and stroke text through the entries.
//
//   BitmapString80  16 strings of 80 characters through DrawText, at a byte-aligned x (0) and an
//                   unaligned one (3); yardstick: a minimal loop that ORs the same glyph bytes of
//                   the same cells into four planes, with no clipping, mode or bounds. The driver
//                   and the yardstick run alternately, the fastest pass of each counts, and
//                   ratio = driver / yardstick has the target 1.5.
//   StrokeString    a 20-character string through DrawTextSized at sizes 2, 3 and -2.
//
// All in colour 15 (all four planes), normal mode, divisor 1, clip window the whole screen.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "caller/session.h"
#include "display/mode_switch.h"
#include "fonts/bitmap_font.h"
#include "raster/color.h"
#include "state/state_entries.h"
#include "text/bitmap_text.h"
#include "text/stroke_text.h"
#include "yardstick.h"

namespace pc98drv::internal {
namespace {

using bench::Compare;
using bench::OpenSession;

constexpr int kStringLength = 80;
constexpr int kStrings = 16;
constexpr std::size_t kPlaneBytes = 32000;

FarPtr LString(Session& s, const std::string& text) {
  std::vector<u8> bytes{static_cast<u8>(text.size())};
  bytes.insert(bytes.end(), text.begin(), text.end());
  return s.callerBytes(bytes);
}

std::string Line80() {
  std::string s;
  for (int i = 0; i < kStringLength; ++i) s += static_cast<char>(0x21 + i % 94);
  return s;
}

int StringRow(int r) {
  return 20 + 24 * r;
}  // bottom row of string r

// Cells of the string drawn from x on: each must end a column left of the window's right edge.
int CellsDrawn(int x) {
  return std::min(kStringLength, (639 - x) / 8);
}

void BM_BitmapString80(benchmark::State& state) {
  auto s = OpenSession();
  Driver& d = s->driver();
  const std::string text = Line80();
  const FarPtr string = LString(*s, text);
  const int x0 = static_cast<int>(state.range(0));
  const int cells = CellsDrawn(x0);
  std::array<std::vector<u8>, 4> planes;
  for (auto& p : planes) p.assign(kPlaneBytes, 0);
  Compare(
      state, 1.5,
      [&] {
        for (int r = 0; r < kStrings; ++r) {
          DrawText(d, string, static_cast<i16>(x0), static_cast<i16>(StringRow(r)));
        }
      },
      [&] {
        for (int r = 0; r < kStrings; ++r) {
          const int y = StringRow(r);
          for (int i = 0; i < cells; ++i) {
            const u8* glyph = &BitmapFont8x8[(text[i] - 0x20) * 8];
            const int x = x0 + 8 * i;
            const int shift = x & 7;
            for (auto& p : planes) {
              u8* row = p.data() + y * 80 + (x >> 3);
              for (int j = 0; j < 8; ++j, row -= 80) {
                if (shift == 0) {
                  row[0] |= glyph[j];
                } else {
                  row[0] |= static_cast<u8>(glyph[j] >> shift);
                  row[1] |= static_cast<u8>(glyph[j] << (8 - shift));
                }
              }
            }
          }
        }
        benchmark::DoNotOptimize(planes[0].data());
      });
  state.counters["cells"] = kStrings * cells;
}
BENCHMARK(BM_BitmapString80)->Arg(0)->Arg(3)->ArgName("x")->UseManualTime();

void BM_StrokeString(benchmark::State& state) {
  auto s = OpenSession();
  Driver& d = s->driver();
  const FarPtr text = LString(*s, "Stroke text, Sized 2");
  const i16 size = static_cast<i16>(state.range(0));
  for (auto _ : state) {
    DrawTextSized(d, text, 20, 300, size);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_StrokeString)->Arg(2)->Arg(3)->Arg(-2)->ArgName("size");

}  // namespace
}  // namespace pc98drv::internal
