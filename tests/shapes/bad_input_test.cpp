// Extreme arguments and states outside the contracts at every shape entry: they may draw
// nonsense, but memory outside the four plane windows and the WorkBuffer (or the scale table
// for SetScale) stays as it was, and every call returns.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <string>

#include "display/buffers.h"
#include "display/scale.h"
#include "raster/color.h"
#include "raster/write_mode.h"
#include "shapes/arc.h"
#include "shapes/bold_line.h"
#include "shapes/dashed_line.h"
#include "shapes/dot_grid.h"
#include "shapes/line.h"
#include "shapes/oval.h"
#include "shapes/points.h"
#include "shapes/rect.h"
#include "shapes/thick_line.h"
#include "state/state_entries.h"
#include "support/screen.h"

namespace pc98drv::internal {
namespace {

using test::kExtremes;
using test::MemoryGuard;
using test::Screen;

// Each round a random window, origin and divisor, then one rectangle or line entry. SetScale may
// write its table and nothing else; the drawing entries only the planes' 32 KB windows.
TEST(ShapesBadInput, extreme_rectangles_lines_windows_and_divisors_stay_in_the_planes) {
  Screen screen({.maxScale = 2, .window = false});
  Driver& d = screen.d;
  const u32 tableStart = u32{d.state.scaleTableSeg} * 16, tableBytes = 161u * 16;
  MemoryGuard guard(d.memory, 0, kPlaneWindow);
  std::mt19937 random(1991);
  auto pick = [&] { return kExtremes[random() % kExtremes.size()]; };
  for (int round = 0; round < 400; ++round) {
    SetClipWindow(d, pick(), pick(), pick(), pick());
    SetOrigin(d, pick(), pick());
    const u16 divisors[] = {1, 2, 3, 0, 0x8000, 0xFFFF};
    SetScale(d, divisors[random() % std::size(divisors)]);
    ASSERT_EQ(guard.firstStray({{tableStart, tableBytes}}), -1) << "SetScale in round " << round;
    guard.rearm(tableStart, tableBytes);  // what SetScale built must now stay
    SetColor(d, static_cast<u16>(random()));
    if (random() % 2)
      SetXorMode(d);
    else
      SetNormalMode(d);
    const i16 a = pick(), b = pick(), c = pick(), e = pick();
    switch (round % 6) {
      case 0:
        FillRect(d, a, b, c, e);
        break;
      case 1:
        EraseRect(d, a, b, c, e);
        break;
      case 2:
        InvertRect(d, a, b, c, e);
        break;
      case 3:
        Line(d, a, b, c, e);
        break;
      case 4:
        MoveTo(d, a, b);
        LineRel(d, c, e);
        break;
      default:
        Line(d, a, b, static_cast<i16>(a + 1), e);
        break;
    }
    ASSERT_EQ(guard.firstStray(), -1) << "drawing entry in round " << round;
  }
}

using Args = std::array<i16, 8>;
struct Entry {
  const char* name;
  int arity;
  std::function<void(Screen&, const Args&)> call;
};

std::vector<Entry> Entries() {
  return {
      {"DashedLine", 4, [](Screen& c, const Args& a) { DashedLine(c.d, a[0], a[1], a[2], a[3]); }},
      {"DashedLineRel", 2, [](Screen& c, const Args& a) { DashedLineRel(c.d, a[0], a[1]); }},
      {"BoldLine", 4, [](Screen& c, const Args& a) { BoldLine(c.d, a[0], a[1], a[2], a[3]); }},
      {"BoldLineRel", 2, [](Screen& c, const Args& a) { BoldLineRel(c.d, a[0], a[1]); }},
      {"ThickLine", 6,
       [](Screen& c, const Args& a) {
         ThickLine(c.d, a[0], a[1], a[2], a[3], a[4], static_cast<u16>(a[5] & 3));
       }},
      {"ThickLineRel", 4,
       [](Screen& c, const Args& a) {
         ThickLineRel(c.d, a[0], a[1], a[2], static_cast<u16>(a[3] & 3));
       }},
      {"DrawOval", 5,
       [](Screen& c, const Args& a) {
         DrawOval(c.d, a[0], a[1], a[2], a[3], static_cast<u16>(a[4] & 1));
       }},
      {"DrawOvalRel", 5,
       [](Screen& c, const Args& a) {
         DrawOvalRel(c.d, a[0], a[1], a[2], a[3], static_cast<u16>(a[4] & 1));
       }},
      {"DrawArc", 8,
       [](Screen& c, const Args& a) {
         DrawArc(c.d, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
       }},
      {"DotGrid", 1, [](Screen& c, const Args& a) { DotGrid(c.d, a[0]); }},
      {"DotGridAt", 3, [](Screen& c, const Args& a) { DotGridAt(c.d, a[0], a[1], a[2]); }},
      {"PlotPoints", 2,
       [](Screen& c, const Args& a) {
         // The list's address itself is extreme: any segment, any offset.
         PlotPoints(c.d, a[0], FarPtr{static_cast<u16>(a[1] * 7), static_cast<u16>(a[1])});
       }},
  };
}

// The argument rows: each position alone at each extreme around a modest figure, then rows
// drawn at random from the extremes.
std::vector<Args> ArgumentRows(int arity, std::mt19937& rng) {
  const Args modest = {100, 80, 160, 120, 9, 2, 30, 5};
  std::vector<Args> rows;
  for (int k = 0; k < arity; ++k) {
    for (i16 v : kExtremes) {
      Args a = modest;
      a[k] = v;
      rows.push_back(a);
    }
  }
  std::uniform_int_distribution<int> pick(0, int(kExtremes.size()) - 1);
  for (int n = 0; n < 16; ++n) {
    Args a = modest;
    for (int k = 0; k < arity; ++k) a[k] = kExtremes[pick(rng)];
    rows.push_back(a);
  }
  return rows;
}

struct BadState {
  const char* name;
  std::function<void(Driver&)> set;
};

TEST(ShapesBadInput, extreme_arguments_stay_inside_planes_and_work_buffer) {
  const BadState states[] = {
      {"padding window", [](Driver&) {}},
      {"inverted window", [](Driver& d) { SetClipWindow(d, 500, 300, 100, 50); }},
      {"origin off the screen",
       [](Driver& d) {
         SetClipWindow(d, 0, 0, 639, 399);
         SetOrigin(d, -1000, 30000);
       }},
      {"origin above the screen",
       [](Driver& d) {
         SetClipWindow(d, 0, 0, 639, 399);
         SetOrigin(d, 0, -20000);
       }},
      {"divisor 2, window past the table",
       [](Driver& d) {
         SetClipWindow(d, -100, -100, 2000, 1000);
         SetScale(d, 2);
       }},
  };
  std::mt19937 rng(98);
  for (const BadState& state : states) {
    for (bool xorMode : {false, true}) {
      if (xorMode && &state != &states[0]) continue;  // the write mode changes no address
      Screen c(test::kPadded);
      state.set(c.d);
      if (xorMode) SetXorMode(c.d);
      const MemoryGuard guard(c.d.memory, c.workBuffer(), kPlaneWindow);
      for (const Entry& e : Entries()) {
        for (const Args& a : ArgumentRows(e.arity, rng)) e.call(c, a);
        ASSERT_EQ(guard.firstStray(), -1) << e.name << " under " << state.name;
      }
    }
  }
}

// A window spanning the whole 16-bit range, its logical points 0..639, 0..399 put on the screen by
// an origin of -32768: figures far larger than the screen skip what cannot reach it, and still
// draw all of what does. A disc and a diagonal band covering the screen fill every pixel; a disc
// and a band beside it draw none, and nothing lands in the plane bytes past row 399.
TEST(ShapesBadInput, figures_far_larger_than_the_screen_draw_exactly_their_part_on_it) {
  struct Case {
    const char* name;
    std::function<void(Driver&)> draw;
    bool covers;
  };
  const Case cases[] = {
      {"disc", [](Driver& d) { DrawOval(d, 320, 200, 20000, 20000, 1); }, true},
      {"obround", [](Driver& d) { DrawOval(d, 320, 200, 30000, 12000, 1); }, true},
      {"diagonal band", [](Driver& d) { ThickLine(d, -10000, -10000, 10000, 10000, 5001, 1); },
       true},
      {"disc beside", [](Driver& d) { DrawOval(d, 20000, 200, 10000, 10000, 1); }, false},
      {"band beside", [](Driver& d) { ThickLine(d, -10000, 0, 10000, 20000, 5001, 1); }, false},
      {"circle beside", [](Driver& d) { DrawOval(d, 20000, 200, 10000, 10000, 0); }, false},
  };
  for (const Case& c : cases) {
    test::Screen canvas(test::kPadded);
    Driver& d = canvas.d;
    SetClipWindow(d, -32768, -32768, 32767, 32767);
    SetOrigin(d, -32768, -32768);
    c.draw(d);
    const std::size_t set = canvas.setPixels().size();
    EXPECT_EQ(set, c.covers ? 640u * 400u : 0u) << c.name;
    for (u16 off = kPlaneDisplayed; off < kPlaneWindow; ++off)
      ASSERT_EQ(d.video.plane(0)[off], 0) << c.name;
  }
}

// Without a WorkBuffer the table-building shapes draw nothing of their tables and touch no
// memory at segment 0.
TEST(ShapesBadInput, no_work_buffer_no_table) {
  auto session = Session::CreateBuiltIn();
  (void)session->init(0xA55A);
  Driver& d = session->driver();
  SetClipWindow(d, 0, 0, 639, 399);
  const u8* m = d.memory.data();
  const std::vector<u8> low(m, m + 0x4000);
  ThickLine(d, 10, 10, 200, 90, 21, 1);
  DrawArc(d, 100, 100, 100, 50, 100, 150, 20, 5);
  EXPECT_TRUE(std::equal(low.begin(), low.end(), m));
  EXPECT_EQ(d.state.curX, 200);
}

}  // namespace
}  // namespace pc98drv::internal
