// Bitmap and stroke text. The yardstick for bitmap strings is a minimal loop that ORs the same
// glyph bytes into the four planes with no clipping, no mode and no bounds: the driver's string
// should stay within 1.5 times of it, aligned and unaligned.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "frame/state_entries.h"
#include "host/session.h"
#include "text/bitmap_font.h"
#include "text/bitmap_text.h"
#include "text/stroke_text.h"

namespace pc98drv {
namespace {

constexpr int kStringLength = 80;

std::string Line80() {
  std::string s;
  for (int i = 0; i < kStringLength; ++i) s += static_cast<char>(0x21 + i % 94);
  return s;
}

struct TextBench {
  std::unique_ptr<Session> session = Session::CreateBuiltIn();
  Driver& d = session->driver();
  TextBench() {
    (void)session->init(0xA55A);
    SetClipWindow(d, 0, 0, 639, 399);
    SetOrigin(d, 0, 0);
  }
  FarPtr LString(const std::string& s) {
    std::vector<u8> bytes{static_cast<u8>(s.size())};
    bytes.insert(bytes.end(), s.begin(), s.end());
    return session->hostBytes(bytes);
  }
};

// Cells of an 80-character string that fit the screen from x on (the last must end before 639).
int CellsDrawn(int x) {
  return std::min(kStringLength, (639 - x) / 8);
}

void BM_BitmapString80(benchmark::State& state) {
  TextBench b;
  const FarPtr text = b.LString(Line80());
  const i16 x = static_cast<i16>(state.range(0));
  for (auto _ : state) {
    DrawText(b.d, text, x, 200);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * CellsDrawn(x));
}
BENCHMARK(BM_BitmapString80)->Arg(0)->Arg(3)->ArgName("x");

// The yardstick: the same glyph bytes ORed straight into the four planes.
void BM_MinimalGlyphLoop80(benchmark::State& state) {
  TextBench b;
  const std::string text = Line80();
  const int x0 = static_cast<int>(state.range(0));
  const int cells = CellsDrawn(x0);
  u8* planes[4];
  for (int k = 0; k < 4; ++k) planes[k] = b.d.video.plane(k).base();
  const int y = 200;
  for (auto _ : state) {
    for (int i = 0; i < cells; ++i) {
      const u8* glyph = &BitmapFont8x8[(text[i] - 0x20) * 8];
      const int x = x0 + 8 * i;
      const int s = x & 7;
      for (u8* p : planes) {
        u8* row = p + y * 80 + (x >> 3);
        for (int j = 0; j < 8; ++j, row -= 80) {
          if (s == 0) {
            row[0] |= glyph[j];
          } else {
            row[0] |= static_cast<u8>(glyph[j] >> s);
            row[1] |= static_cast<u8>(glyph[j] << (8 - s));
          }
        }
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * cells);
}
BENCHMARK(BM_MinimalGlyphLoop80)->Arg(0)->Arg(3)->ArgName("x");

void BM_StrokeString(benchmark::State& state) {
  TextBench b;
  const FarPtr text = b.LString("Stroke text, Sized 2");
  const i16 size = static_cast<i16>(state.range(0));
  for (auto _ : state) {
    DrawTextSized(b.d, text, 20, 300, size);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_StrokeString)->Arg(2)->Arg(3)->Arg(-2)->ArgName("size");

}  // namespace
}  // namespace pc98drv
