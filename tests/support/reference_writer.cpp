/*
 * Draws lines, dashes, rectangles, glyphs and images one pixel at a time into a private copy of
 * the four planes, then compares that copy with what the driver holds. Line routines first turn
 * their two ends into a list with WalkPixels, and every shape ends in pixel, which uses the colour
 * code and mode stored by the constructor or reset. CompareLineWriters runs a fast writer and a
 * reference routine from identical planes and stops at the first mismatch.
 */
#include "support/reference_writer.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "fonts/bitmap_font.h"
#include "raster/write_mode.h"
#include "support/pictures.h"

namespace pc98drv::internal::test {
namespace {

// a / b to the nearest integer, a half going down; a >= 0, b > 0.
int NearestHalfDown(int a, int b) {
  // The b - 1 is what sends a half down; adding b would send it up. For 2 / 4 this gives (4 + 3) /
  // 8 = 0, and for 3 / 4 it gives (6 + 3) / 8 = 1.
  return (2 * a + b - 1) / (2 * b);
}

}  // namespace

std::span<const Segment> ReferenceSegments() {
  static constexpr Segment kSegments[] = {
      // Single pixels: the corners and both sides of a byte edge.
      {0, 0, 0, 0},
      {639, 399, 639, 399},
      {7, 100, 7, 100},
      {8, 101, 8, 101},
      // Rows: inside one byte, across one and several byte edges, the whole screen width.
      {3, 5, 5, 5},
      {7, 6, 8, 6},
      {0, 7, 15, 7},
      {6, 8, 17, 8},
      {1, 9, 630, 9},
      {0, 399, 639, 399},
      // Columns: at both sides of a byte edge, two pixels, the whole height.
      {0, 0, 0, 399},
      {7, 10, 7, 20},
      {8, 10, 8, 11},
      {639, 0, 639, 399},
      // Diagonals in the four directions, across byte edges.
      {5, 20, 12, 27},
      {12, 30, 5, 37},
      {100, 60, 93, 53},
      {93, 70, 100, 63},
      {0, 0, 399, 399},
      {639, 0, 240, 399},
      {1, 1, 2, 2},
      // Both majors in all eight octants around one point.
      {320, 200, 337, 205},
      {320, 200, 337, 195},
      {320, 200, 303, 205},
      {320, 200, 303, 195},
      {320, 200, 325, 217},
      {320, 200, 315, 217},
      {320, 200, 325, 183},
      {320, 200, 315, 183},
      // Half-way ties, and the shortest sloped lines.
      {0, 0, 4, 2},
      {0, 0, 2, 4},
      {10, 50, 0, 49},
      {200, 300, 206, 303},
      {206, 310, 200, 313},
      {50, 50, 51, 52},
      {50, 60, 52, 61},
      // Ends beside byte edges.
      {7, 40, 8, 60},
      {15, 40, 16, 41},
      {7, 50, 24, 53},
      {631, 60, 639, 61},
      {632, 70, 639, 77},
      {8, 80, 23, 95},
      // The longest shallow and steep lines, corner to corner.
      {0, 0, 639, 1},
      {0, 398, 639, 399},
      {0, 0, 1, 399},
      {638, 0, 639, 399},
      {0, 0, 639, 399},
      {0, 399, 639, 0},
  };
  return kSegments;
}

// Swapping the ends makes both directions of a segment give the same list. From (10, 50) to (0,
// 49) the walk starts at (0, 49): step 5 is a tie, (10 + 9) / 20 = 0, and stays in row 49, while
// step 6 gives 21 / 20 = 1 and moves to row 50.
std::vector<Pixel> WalkPixels(int x1, int y1, int x2, int y2) {
  const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  std::vector<Pixel> out;
  if (dx >= dy) {
    if (x1 > x2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    // The sign is applied after rounding, because NearestHalfDown takes no negative input and ties
    // must fall towards the start on rising and falling lines alike.
    const int sign = y2 >= y1 ? 1 : -1;
    // A single point has dx 0, which must not reach the division; the loop still runs once and
    // yields it.
    for (int i = 0; i <= dx; ++i)
      out.emplace_back(x1 + i, y1 + sign * (dx == 0 ? 0 : NearestHalfDown(dy * i, dx)));
  } else {
    if (y1 > y2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    const int sign = x2 >= x1 ? 1 : -1;
    for (int j = 0; j <= dy; ++j) out.emplace_back(x1 + sign * NearestHalfDown(dx * j, dy), y1 + j);
  }
  return out;
}

ReferenceWriter::ReferenceWriter(const Driver& d)
    : ReferenceWriter(SnapshotPlanes(d), d.color.hwColor, d.color.writeMode) {}

ReferenceWriter::ReferenceWriter(const Planes& start, u8 code, WriteMode mode)
    : planes_(start), code_(static_cast<u8>(code & 15)), xor_(mode == WriteMode::Xor) {}

void ReferenceWriter::reset(const Driver& d) {
  for (int k = 0; k < 4; ++k)
    planes_[k].assign(d.video.plane(k).base(), d.video.plane(k).base() + kPlaneWindow);
  code_ = static_cast<u8>(d.color.hwColor & 15);
  xor_ = d.color.writeMode == WriteMode::Xor;
}

// Bit k of the code selects plane k, so code 5 changes planes 0 and 2 and code 0 changes nothing.
// Unselected planes keep their bits.
void ReferenceWriter::pixel(int x, int y) {
  const PlaneBit bit = BitOf(x, y);
  for (int k = 0; k < 4; ++k) {
    if ((code_ >> k & 1) == 0) continue;
    u8& b = planes_[k].at(bit.offset);
    b = static_cast<u8>(xor_ ? b ^ bit.mask : b | bit.mask);
  }
}

void ReferenceWriter::rect(int x1, int y1, int x2, int y2) {
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) pixel(x, y);
  }
}

void ReferenceWriter::line(int x1, int y1, int x2, int y2) {
  for (auto [x, y] : WalkPixels(x1, y1, x2, y2)) pixel(x, y);
}

void ReferenceWriter::dashedLine(int x1, int y1, int x2, int y2) {
  const std::vector<Pixel> walk = WalkPixels(x1, y1, x2, y2);
  for (std::size_t i = 0; i < walk.size(); ++i) {
    // The walk has a fixed starting end, so the dashes do not depend on the order of the ends; a
    // walk of seven pixels draws 0, 1, 4 and 5.
    if (i % 4 < 2) pixel(walk[i].first, walk[i].second);
  }
}

void ReferenceWriter::glyph(u8 c, int x, int y) {
  const int k = c & 0x7F;
  // Also keeps the font index from going negative. Returning before the overline means 85h draws
  // nothing at all.
  if (k < 0x20) return;
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) {
      if (BitmapFont8x8[(k - 0x20) * 8 + row] & (0x80 >> column)) pixel(x + column, y - row);
    }
  }
  if (c & 0x80) {
    for (int column = 0; column < 8; ++column) pixel(x + column, y - 9);
  }
}

// The source must hold rows * bytesPerRow bytes, as the index is not checked; c = 10 reads byte 1
// of its row with mask 20h.
void ReferenceWriter::imageRows(const std::vector<u8>& source, int rows, int bytesPerRow, int x,
                                int y) {
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < bytesPerRow * 8; ++c) {
      if (source[r * bytesPerRow + c / 8] & (0x80 >> (c % 8))) pixel(x + c, y + r);
    }
  }
}

std::string ReferenceWriter::differenceFrom(const Driver& d) const {
  // Whole windows are compared, so a write past the displayed rows counts too; the snapshot is
  // made only after a mismatch.
  bool same = true;
  for (int k = 0; k < 4 && same; ++k)
    same = std::memcmp(planes_[k].data(), d.video.plane(k).base(), kPlaneWindow) == 0;
  return same ? "" : FirstDifference(planes_, SnapshotPlanes(d));
}

void StartPass(Driver& d, const ComparisonPass& pass) {
  pass.xorMode ? SetXorMode(d) : SetNormalMode(d);
  pass.patterned ? FillPlanesWithPattern(d) : ClearPlanes(d);
}

std::ostream& operator<<(std::ostream& o, const ComparisonPass& pass) {
  return o << (pass.xorMode ? "xor" : "or")
           << (pass.patterned ? " on the pattern" : " on a clear screen");
}

std::string CompareLineWriters(Driver& d, FastLine fast, ReferenceLine reference,
                               bool axesBothWays) {
  ReferenceWriter expected(d);
  for (const ComparisonPass& pass : kComparisonPasses) {
    StartPass(d, pass);
    const Planes start = SnapshotPlanes(d);
    for (u8 code = 0; code < 16; ++code) {
      d.color.hwColor = code;
      for (const Segment& s : ReferenceSegments()) {
        const bool sloped = s.x1 != s.x2 && s.y1 != s.y2;
        for (int way = 0; way < 2; ++way) {
          if (way == 1 && !sloped && !axesBothWays) break;
          const Segment l = way == 0 ? s : Segment{s.x2, s.y2, s.x1, s.y1};
          RestorePlanes(d, start);
          // The copy has to be taken after the restore and before the fast writer runs; taken
          // later, it would already contain that writer's pixels and, in OR mode, hide the extra
          // ones.
          expected.reset(d);
          fast(d, l.x1, l.y1, l.x2, l.y2);
          (expected.*reference)(l.x1, l.y1, l.x2, l.y2);
          if (const std::string difference = expected.differenceFrom(d); !difference.empty()) {
            std::ostringstream o;
            o << "(" << l.x1 << ", " << l.y1 << ") - (" << l.x2 << ", " << l.y2 << ") code "
              << int{code} << " " << pass << ", reference vs driver at " << difference;
            return o.str();
          }
        }
      }
    }
  }
  return "";
}

}  // namespace pc98drv::internal::test
