// The slow, obviously right writers that the fast ones are compared with byte for byte: each
// routine is reduced to its list of pixels, and each pixel is combined, one bit at a time, into
// every plane the colour code selects, with OR or XOR. Nothing here shares code with src/raster.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "support/screen.h"

namespace pc98drv::internal::test {

using Pixel = std::pair<int, int>;  // screen x, y

// The pixels of a line between two screen points in the order of one walk: along x from the
// left end when the line is at least as wide as it is tall (exact diagonals too), else along y
// from the top end. At each step of the major axis the minor coordinate is the one nearest the
// ideal line; a tie, exactly half way, keeps the row (or column) nearer the walk's start.
std::vector<Pixel> WalkPixels(int x1, int y1, int x2, int y2);

// A segment between two screen points, as a line writer takes it.
struct Segment {
  i16 x1, y1, x2, y2;
};
// The fixed table of the line comparisons, every end on the screen: single pixels, rows and
// columns inside a byte and across byte edges, the four diagonal directions, both majors in all
// eight octants, half-way ties, the longest shallow and steep lines, the corners. Each segment is
// given once; the comparisons draw it in both directions where the writer allows.
std::span<const Segment> ReferenceSegments();

class ReferenceWriter {
 public:
  // Starts from the driver's planes, its colour code and its write mode.
  explicit ReferenceWriter(const Driver& d);
  ReferenceWriter(const Planes& start, u8 code, WriteMode mode);
  // Starts again from the driver's planes, colour code and write mode.
  void reset(const Driver& d);

  void pixel(int x, int y);
  void rect(int x1, int y1, int x2, int y2);  // inclusive, x1 <= x2, y1 <= y2
  void line(int x1, int y1, int x2, int y2);  // RasterLine: every pixel of the walk once
  // RasterDashedLine: pattern positions 0 and 1 of every four, counted from the walk's start.
  void dashedLine(int x1, int y1, int x2, int y2);
  // DrawGlyph8x8: (x, y) the left end of the bottom row, font byte 0 the bottom row; codes
  // below 20h (bit 7 aside) draw nothing, bit 7 adds an 8-pixel overline in row y - 9.
  void glyph(u8 c, int x, int y);
  // WriteImageRows: every 1 bit of the rows, bit 7 leftmost, top-left pixel at (x, y).
  void imageRows(const std::vector<u8>& source, int rows, int bytesPerRow, int x, int y);

  const Planes& planes() const { return planes_; }
  // "" when the driver's planes are these byte for byte, else the first differing pixel.
  std::string differenceFrom(const Driver& d) const;

 private:
  Planes planes_;
  u8 code_;
  bool xor_;
};

// The three starts of a comparison: Or on a clear screen, where every pixel a writer draws or
// misses shows; Or on the pattern, where a byte stored instead of combined shows; Xor on the
// pattern, where a pixel written twice shows.
struct ComparisonPass {
  bool xorMode;
  bool patterned;
};
inline constexpr ComparisonPass kComparisonPasses[] = {{false, false}, {false, true}, {true, true}};
// Selects the pass's write mode and clears or patterns the planes.
void StartPass(Driver& d, const ComparisonPass& pass);
std::ostream& operator<<(std::ostream& o, const ComparisonPass& pass);

// Draws every segment of ReferenceSegments with a fast writer on the driver and the matching
// reference routine, each from the same start, in every colour code 0..15 and every pass of
// kComparisonPasses. Sloped segments are drawn in both directions;
// rows and columns too when `axesBothWays`. "" when all agree, else the first disagreement.
using FastLine = void (*)(Driver&, i16, i16, i16, i16);
using ReferenceLine = void (ReferenceWriter::*)(int, int, int, int);
std::string CompareLineWriters(Driver& d, FastLine fast, ReferenceLine reference,
                               bool axesBothWays);

}  // namespace pc98drv::internal::test
