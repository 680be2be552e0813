#include "shapes/thick_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "raster/pixels.h"
#include "raster/write_mode.h"
#include "shapes/line.h"
#include "shapes/oval.h"
#include "shapes/rect.h"
#include "support/reference_writer.h"
#include "support/screen.h"

namespace pc98drv::internal {
namespace {

using test::FirstDifference;
using test::kPad;
using test::kPadded;
using test::Screen;

TEST(ThickLine, offset_vectors_and_corners_of_the_four_cases) {
  struct Case {
    i16 x1, y1, x2, y2, width;
    ThickCase kind;
    i16 ox, oy;
    BandPoint sPlus, sMinus, ePlus, eMinus;
  } cases[] = {
      {0, 0, 10, 0, 4, ThickCase::Horizontal, 0, 2, {0, 2}, {0, -2}, {10, 2}, {10, -2}},
      {0, 0, 0, 10, 4, ThickCase::Vertical, -2, 0, {-2, 0}, {2, 0}, {-2, 10}, {2, 10}},
      {0, 0, 10, 10, 5, ThickCase::Diagonal, 2, -2, {2, -2}, {-2, 2}, {12, 8}, {8, 12}},
      {0, 0, 10, 4, 5, ThickCase::General, 1, -2, {1, -2}, {-1, 2}, {11, 2}, {9, 6}},
      {0, 0, 3, 2, 7, ThickCase::General, 2, -3, {2, -3}, {-2, 3}, {5, -1}, {1, 5}},
      {5, 5, 5, 5, 5, ThickCase::Horizontal, 0, 2, {5, 7}, {5, 3}, {5, 7}, {5, 3}},
      {0, 0, 10, 4, 0, ThickCase::General, 0, 0, {0, 0}, {0, 0}, {10, 4}, {10, 4}},
  };
  for (const Case& c : cases) {
    const ThickBand b = MakeThickBand(c.x1, c.y1, c.x2, c.y2, c.width);
    EXPECT_EQ(b.kind, c.kind) << c.x2 << "," << c.y2 << " w " << c.width;
    EXPECT_EQ(b.ox, c.ox) << c.x2 << "," << c.y2 << " w " << c.width;
    EXPECT_EQ(b.oy, c.oy) << c.x2 << "," << c.y2 << " w " << c.width;
    EXPECT_EQ(b.sPlus, c.sPlus);
    EXPECT_EQ(b.sMinus, c.sMinus);
    EXPECT_EQ(b.ePlus, c.ePlus);
    EXPECT_EQ(b.eMinus, c.eMinus);
  }
}

TEST(ThickLine, int_sqrt_rounds_quotients_and_stops_after_eight_steps) {
  EXPECT_EQ(IntSqrt(13, 3), 3);     // (3, 2)
  EXPECT_EQ(IntSqrt(45, 6), 6);     // (6, 3): 7, 6, 7, 6, ... ends on the eighth estimate
  EXPECT_EQ(IntSqrt(116, 10), 11);  // (10, 4): the ceiling, not the nearer 10
}

// The worked band: logical rows -2..6 get these spans in the SpanTable, whose entry i is logical
// row clipYMin + i, and each becomes one row of pixels.
TEST(ThickLine, polygon_fill_span_table_and_rows) {
  Screen c(kPadded);
  ThickLine(c.d, 0, 0, 10, 4, 5, 1);
  const int spans[9][2] = {{1, 2},  {1, 4},  {0, 7},  {0, 9}, {-1, 11},
                           {1, 11}, {3, 10}, {6, 10}, {8, 9}};
  for (int row = -2; row <= 6; ++row) {
    const u16 entry = static_cast<u16>(4 * (row + kPad));
    EXPECT_EQ(c.workWord(entry), spans[row + 2][0]) << row;
    EXPECT_EQ(c.workWord(entry + 2), spans[row + 2][1]) << row;
  }
  EXPECT_GT(c.workWord(4 * (kPad - 3)), c.workWord(4 * (kPad - 3) + 2));  // rows around stay empty
  EXPECT_GT(c.workWord(4 * (kPad + 7)), c.workWord(4 * (kPad + 7) + 2));
  EXPECT_EQ(c.picture(-2, -3, 15, 11),
            "...............\n"
            "...##..........\n"
            "...####........\n"
            "..########.....\n"
            "..##########...\n"
            ".#############.\n"
            "...###########.\n"
            ".....########..\n"
            "........#####..\n"
            "..........##...\n"
            "...............\n");
  EXPECT_EQ(c.d.state.curX, 10);
  EXPECT_EQ(c.d.state.curY, 4);
}

TEST(ThickLine, polygon_rows_above_the_window_top_are_not_filled) {
  Screen c(kPadded);
  SetClipWindow(c.d, -kPad, 0, 639 - kPad, 399 - kPad);
  SetOrigin(c.d, 0, kPad);
  ThickLine(c.d, 0, 0, 10, 4, 5, 1);
  EXPECT_EQ(c.picture(-2, -3, 15, 5),
            "...............\n"
            "...............\n"
            "...............\n"
            "..########.....\n"
            "..##########...\n");
  EXPECT_EQ(c.workWord(0), 0);  // entry 0 is logical row 0 now
  EXPECT_EQ(c.workWord(2), 7);
}

// Rows past fillBottom (the logical row on screen row 399) are not recorded, so nothing reaches
// the bytes past the displayed rows; a band wholly below it is not drawn, not even its discs.
TEST(ThickLine, fill_bottom_limits_rows_and_rejects_bands_below_it) {
  Screen c(kPadded), blank(kPadded);
  SetClipWindow(c.d, 0, 0, 639, 399);
  SetOrigin(c.d, 0, 300);  // fillBottom = 99, on screen row 399
  ThickLine(c.d, 10, 80, 200, 130, 31, 1);
  EXPECT_NE(test::PixelCode(c.d, 80, 399), 0);
  for (int k = 0; k < 4; ++k) {
    for (u16 off = 32000; off < 0x8000; ++off) ASSERT_EQ(c.d.video.plane(k)[off], 0) << off;
  }
  Screen below(kPadded);
  SetClipWindow(below.d, 0, 0, 639, 399);
  SetOrigin(below.d, 0, 300);
  ThickLine(below.d, 10, 120, 50, 140, 9, 2);  // every corner below row 99: no band, no discs
  EXPECT_EQ(FirstDifference(below, blank), "");
  EXPECT_EQ(below.d.state.curX, 50);
  EXPECT_EQ(below.d.state.curY, 140);
}

// Edges reaching far above, below and beside the window are walked over the table's rows only;
// each row gets exactly the ends that the edges' full walks put on it.
TEST(ThickLine, polygon_edges_far_off_the_window_record_their_full_walks_rows) {
  struct Band {
    BandPoint sPlus, sMinus, ePlus, eMinus;
  };
  const Band bands[] = {
      {{-100, -20000}, {-90, -20003}, {300, 20000}, {310, 19997}},  // steep, through all rows
      {{-20000, 90}, {-19998, 95}, {20000, 310}, {20002, 315}},     // shallow, through all rows
      {{15000, -15000}, {15004, -14996}, {-15000, 15000}, {-14996, 15004}},  // a diagonal
      {{0, -5000}, {3, -5004}, {100, 99}, {103, 95}},    // ends just above the top
      {{5, 300}, {9, 297}, {900, 20000}, {904, 19997}},  // starts just below
  };
  for (const Band& band : bands) {
    Screen c;
    SetClipWindow(c.d, 0, 100, 639, 299);  // the table: logical rows 100..299
    SetOrigin(c.d, 0, 100);
    const ThickBand thick{ThickCase::General, 5,           2,          0,          0,
                          band.sPlus,         band.sMinus, band.ePlus, band.eMinus};
    FillBandPolygon(c.d, thick);
    std::vector<int> left(200, 1 << 30), right(200, -(1 << 30));
    const std::pair<BandPoint, BandPoint> edges[] = {{band.sPlus, band.ePlus},
                                                     {band.sPlus, band.sMinus},
                                                     {band.sMinus, band.eMinus},
                                                     {band.ePlus, band.eMinus}};
    for (const auto& [p, q] : edges) {
      for (auto [x, y] : test::WalkPixels(p.x, p.y, q.x, q.y)) {
        if (y < 100 || y > 299) continue;
        left[y - 100] = std::min(left[y - 100], x);
        right[y - 100] = std::max(right[y - 100], x);
      }
    }
    for (int i = 0; i < 200; ++i) {
      SCOPED_TRACE(::testing::Message() << "band from " << band.sPlus.x << "," << band.sPlus.y
                                        << ", logical row " << 100 + i);
      const i16 l = c.workWord(static_cast<u16>(4 * i)),
                r = c.workWord(static_cast<u16>(4 * i + 2));
      if (left[i] > right[i]) {
        EXPECT_GT(l, r);  // no point: the row stays empty
      } else {
        EXPECT_EQ(l, left[i]);
        EXPECT_EQ(r, right[i]);
      }
    }
  }
}

struct Call {
  enum Kind { kLine, kRect, kDisc } kind;
  i16 a, b, c, e;
};

void Draw(Screen& k, const Call& call) {
  if (call.kind == Call::kLine) Line(k.d, call.a, call.b, call.c, call.e);
  if (call.kind == Call::kRect) FillRect(k.d, call.a, call.b, call.c, call.e);
  if (call.kind == Call::kDisc) DrawOval(k.d, call.a, call.b, call.c, call.c, 1);
}

// Each form of band against the primitive calls that make it, compared under XOR so that every
// pixel drawn an even number of times shows.
TEST(ThickLine, bands_are_made_of_their_lines_rectangles_and_discs) {
  struct Case {
    const char* name;
    i16 band[6];  // x1, y1, x2, y2, width, endMode
    std::vector<Call> calls;
  } cases[] = {
      {"outline general",
       {0, 0, 10, 4, 5, 0},
       {{Call::kLine, 1, -2, -1, 2},
        {Call::kLine, 1, -2, 11, 2},
        {Call::kLine, 9, 6, -1, 2},
        {Call::kLine, 9, 6, 11, 2}}},
      {"outline of width 1",
       {0, 0, 10, 4, 1, 0},
       {{Call::kLine, 0, 0, 0, 0},
        {Call::kLine, 0, 0, 10, 4},
        {Call::kLine, 10, 4, 0, 0},
        {Call::kLine, 10, 4, 10, 4}}},
      {"diagonal k = 1",
       {0, 0, 10, 10, 3, 1},
       {{Call::kLine, -1, 0, 10, 11},
        {Call::kLine, -1, 1, 9, 11},
        {Call::kLine, 0, -1, 11, 10},
        {Call::kLine, 1, -1, 11, 9},
        {Call::kLine, 0, 0, 10, 10}}},
      {"diagonal of width 1: the centre five times",
       {0, 0, 7, -7, 1, 1},
       {{Call::kLine, 0, 0, 7, -7}}},
      {"horizontal filled", {0, 0, 10, 0, 4, 1}, {{Call::kRect, 0, -2, 10, 2}}},
      {"vertical from below", {0, 10, 0, 0, 5, 1}, {{Call::kRect, -2, 0, 2, 10}}},
      {"discs at the ends",
       {0, 0, 20, 0, 5, 2},
       {{Call::kRect, 0, -2, 20, 2}, {Call::kDisc, 20, 0, 2, 0}, {Call::kDisc, 0, 0, 2, 0}}},
      {"endMode 0102h is 2",
       {0, 0, 20, 0, 5, 0x0102},
       {{Call::kRect, 0, -2, 20, 2}, {Call::kDisc, 20, 0, 2, 0}, {Call::kDisc, 0, 0, 2, 0}}},
      {"width 3 has no discs", {0, 0, 20, 0, 3, 2}, {{Call::kRect, 0, -1, 20, 1}}},
      {"endMode 0100h is the outline",
       {0, 0, 0, 10, 3, 0x0100},
       {{Call::kLine, -1, 0, 1, 0},
        {Call::kLine, -1, 0, -1, 10},
        {Call::kLine, 1, 10, 1, 0},
        {Call::kLine, 1, 10, -1, 10}}},
      {"zero length: a vertical bar", {5, 5, 5, 5, 5, 1}, {{Call::kRect, 5, 3, 5, 7}}},
      {"zero length with discs",
       {5, 5, 5, 5, 5, 2},
       {{Call::kRect, 5, 3, 5, 7}, {Call::kDisc, 5, 5, 2, 0}, {Call::kDisc, 5, 5, 2, 0}}},
  };
  for (const Case& c : cases) {
    Screen band(kPadded), parts(kPadded);
    SetXorMode(band.d);
    SetXorMode(parts.d);
    const i16* b = c.band;
    ThickLine(band.d, b[0], b[1], b[2], b[3], b[4], static_cast<u16>(b[5]));
    for (const Call& call : c.calls) Draw(parts, call);
    EXPECT_EQ(FirstDifference(band, parts), "") << c.name;
    EXPECT_EQ(band.d.state.curX, b[2]) << c.name;
    EXPECT_EQ(band.d.state.curY, b[3]) << c.name;
  }
}

// A band whose offset rounds exactly at a half: for (1, 2) at width 3, L = 2 and
// B = 3 x 1 / 2 = 1.5 rounds up to 2, so b = 1 and the corners are S+ (101, 99), S- (99, 101),
// E+ (102, 101), E- (100, 103). Rounded down, the outline would be a flat band.
TEST(ThickLine, outline_whose_offset_rounds_at_a_half) {
  Screen c;
  ThickLine(c.d, 100, 100, 101, 102, 3, 0);
  EXPECT_EQ(c.picture(98, 98, 6, 7),
            "......\n"
            "...#..\n"
            "..##..\n"
            ".#..#.\n"
            ".#.#..\n"
            "..#...\n"
            "......\n");
}

TEST(ThickLine, width_one_fills_the_segments_own_pixels) {
  const i16 ends[][2] = {{10, 4}, {3, 10}, {-10, 3}, {-4, -9}, {10, 0}, {7, 7}};
  for (auto [x2, y2] : ends) {
    for (i16 width : {0, 1}) {
      Screen band(kPadded), line(kPadded);
      ThickLine(band.d, 0, 0, x2, y2, width, 1);
      Line(line.d, 0, 0, x2, y2);
      EXPECT_EQ(FirstDifference(band, line), "") << x2 << "," << y2 << " w " << width;
    }
  }
}

// Spans of one filled band never overlap, so XOR over a blank screen sets what OR sets.
TEST(ThickLine, xor_inverts_each_filled_band_pixel_once) {
  const i16 bands[][5] = {{0, 0, 60, 25, 9},  {0, 0, 13, 70, 15}, {50, 0, 0, 40, 21},
                          {0, 0, 40, 40, 11}, {40, 0, 0, 40, 8},  {0, 0, 3, 2, 7}};
  for (const auto& b : bands) {
    Screen orCanvas(kPadded), xorCanvas(kPadded);
    SetXorMode(xorCanvas.d);
    ThickLine(orCanvas.d, b[0], b[1], b[2], b[3], b[4], 1);
    ThickLine(xorCanvas.d, b[0], b[1], b[2], b[3], b[4], 1);
    EXPECT_EQ(FirstDifference(orCanvas, xorCanvas), "") << b[2] << "," << b[3];
    ThickLine(xorCanvas.d, b[0], b[1], b[2], b[3], b[4], 1);
    EXPECT_EQ(FirstDifference(xorCanvas, Screen(kPadded)), "") << b[2] << "," << b[3];
  }
}

TEST(ThickLine, band_outside_the_window_draws_nothing_and_moves_to_the_end) {
  Screen c(kPadded), blank(kPadded);
  SetClipWindow(c.d, 0, 0, 100, 100);
  ThickLine(c.d, 150, 10, 190, 30, 9, 2);
  ThickLine(c.d, 150, 10, 190, 50, 9, 2);
  ThickLine(c.d, 150, 10, 190, 50, 9, 0);
  EXPECT_EQ(FirstDifference(c, blank), "");
  EXPECT_EQ(c.d.state.curX, 190);
  EXPECT_EQ(c.d.state.curY, 50);
  MoveTo(c.d, 7, 8);
  ThickLineRel(c.d, 3, 0, 5, 2);
  EXPECT_EQ(c.d.state.curX, 10);
  EXPECT_EQ(c.d.state.curY, 8);
}

// At divisor 2 the polygon fill follows the mapping like the outline does: one span per screen
// row, cut to the window, covering rows that divisor 1 would have put below the screen.
TEST(ThickLine, polygon_fill_at_a_zoom_follows_the_mapping) {
  Screen filled(kPadded), outline(kPadded);
  for (Screen* k : {&filled, &outline}) {
    SetClipWindow(k->d, 0, 0, 1279, 799);
    SetOrigin(k->d, 0, 0);
    SetScale(k->d, 2);
  }
  SetXorMode(filled.d);
  ThickLine(filled.d, 100, 600, 900, 760, 41, 1);
  ThickLine(outline.d, 100, 600, 900, 760, 41, 0);
  int rows = 0;
  for (int y = 0; y < 400; ++y) {
    int first = -1, last = -1, outFirst = -1, outLast = -1;
    for (int x = 0; x < 640; ++x) {
      if (test::PixelCode(filled.d, x, y) != 0) {
        if (first < 0) first = x;
        last = x;
      }
      if (test::PixelCode(outline.d, x, y) != 0) {
        if (outFirst < 0) outFirst = x;
        outLast = x;
      }
    }
    if (first < 0) {
      EXPECT_LT(outFirst, 0) << "outline row " << y << " has no fill";
      continue;
    }
    ++rows;
    // Each row is one solid span inside the outline's reach on that row.
    for (int x = first; x <= last; ++x)
      ASSERT_NE(test::PixelCode(filled.d, x, y), 0) << x << "," << y;
    EXPECT_GE(first, outFirst - 1) << y;
    EXPECT_LE(last, outLast + 1) << y;
  }
  EXPECT_GT(rows, 80);  // logical rows 580..780 land on screen rows 290..390
}

}  // namespace
}  // namespace pc98drv::internal
