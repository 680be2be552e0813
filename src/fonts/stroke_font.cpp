// The stroke fonts, written as pen paths that a compile-time encoder turns into stroke words.
//
// Path notation: absolute points "x,y" in font units from the glyph's reference point (the left
// end of its baseline), y growing downward. Points separated by spaces form a polyline drawn
// point to point; '|' lifts the pen, and the next polyline starts with a move to its first point
// (no move when the pen is already there). A polyline of one point is a move alone, which is how
// a glyph carries the pen to the next character's reference point.
//
// Printable glyphs (20h..7Fh) sit in a cell 8 units wide: capitals from y -7 to 0, small letters
// from -5, descenders to +2, strokes mostly in columns 0..4; each ends with the pen at (8, 0).
// The graphic symbols end wherever the figure suggests (back at the start, at mid height, or at
// the end of a pulse); the symbol font holds larger versions of them and five more figures.
//
// Sections: the paths; the encoder; the tables.

#include "fonts/stroke_font.h"

#include <string_view>

#include "machine/contract.h"

namespace pc98drv::internal {
namespace {

// ---- The paths -------------------------------------------------------------------------------

constexpr int kSmallSymbols = 0x16;               // StrokeFont codes 00h..15h
constexpr int kLargeSymbols = 0x1B;               // SymbolStrokeFont codes 00h..1Ah
constexpr int kBlankGlyph = kSmallSymbols;        // path index of the shared blank glyph
constexpr int kFirstPrintable = kBlankGlyph + 1;  // path index of code 21h
constexpr int kFirstLargeSymbol = kFirstPrintable + 0x7F - 0x20;  // path index of symbol 00h

// clang-format off
constexpr std::string_view kStrokePaths[] = {
    // StrokeFont 00h..15h: graphic symbols.
    "0,0 8,0 0,-3 0,0",                                     // 00 wedge, left-hand side
    "0,0 8,0 8,-3 0,0",                                     // 01 wedge, right-hand side
    "0,0 8,0 4,-6 0,0 | 8,0",                               // 02 triangle up
    "0,-6 8,-6 4,0 0,-6 | 8,0",                             // 03 triangle down
    "0,0 0,-6 8,-3 0,0 | 8,-3",                             // 04 triangle right
    "8,0 8,-6 0,-3 8,0 | 8,-3",                             // 05 triangle left
    "0,0 8,0 4,-6 0,0 | 1,-1 7,-1 | 6,-2 2,-2 | 2,-3 6,-3 | 5,-4 3,-4 | 8,0",  // 06 solid up
    "0,-6 8,-6 4,0 0,-6 | 1,-5 7,-5 | 6,-4 2,-4 | 2,-3 6,-3 | 5,-2 3,-2 | 8,0",  // 07 solid down
    "0,-3 4,-6 8,-3 4,0 0,-3 | 8,-3",                       // 08 diamond
    // 09 solid diamond
    "0,-3 4,-6 8,-3 4,0 0,-3 8,-3 | 6,-4 2,-4 | 3,-5 5,-5 | 6,-2 2,-2 | 3,-1 5,-1 | 8,-3",
    "2,-3 4,-5 6,-3 4,-1 2,-3 | 8,0",                       // 0A small diamond
    "0,-3 8,-3 5,-6 | 5,0 8,-3",                            // 0B arrow right
    "8,-3 0,-3 3,-6 | 3,0 0,-3 | 8,0",                      // 0C arrow left
    "4,0 4,-7 1,-4 | 7,-4 4,-7 | 8,0",                      // 0D arrow up
    "4,-7 4,0 1,-3 | 7,-3 4,0 | 8,0",                       // 0E arrow down
    "0,-3 8,-3 5,-6 | 5,0 8,-3 | 3,-6 0,-3 3,0 | 8,-3",     // 0F arrow left and right
    "4,0 4,-7 1,-4 | 7,-4 4,-7 | 1,-3 4,0 7,-3 | 8,0",      // 10 arrow up and down
    "0,-3 8,-3 | 4,-7 4,1 | 8,0",                           // 11 cross
    "0,0 7,-7 | 3,-7 7,-7 7,-3 | 8,0",                      // 12 arrow up and right
    "0,0 4,0 4,-6 14,-6 14,0 18,0",                         // 13 square pulse
    "2,-1 6,-1 4,-4 2,-1 | 8,0",                            // 14 small triangle
    "0,-6 8,-3 0,0 | 8,-3",                                 // 15 open arrowhead
    // StrokeFont 16h..20h and SymbolStrokeFont 1Bh..1Fh: the blank.
    "8,0",
    // StrokeFont 21h..2Fh.
    "2,-7 2,-3 | 2,-1 2,0 | 8,0",                           // !
    "1,-7 1,-5 | 3,-7 3,-5 | 8,0",                          // "
    "1,-7 1,0 | 3,-7 3,0 | 0,-5 4,-5 | 4,-2 0,-2 | 8,0",    // #
    "4,-5 3,-6 1,-6 0,-5 1,-4 3,-3 4,-2 3,-1 1,-1 0,-2 | 2,-7 2,0 | 8,0",  // $
    "0,0 4,-7 | 0,-7 1,-7 1,-6 0,-6 0,-7 | 3,-1 4,-1 4,0 3,0 3,-1 | 8,0",  // %
    "4,0 1,-5 1,-6 2,-7 3,-6 3,-5 0,-2 0,-1 1,0 2,0 4,-2 | 8,0",  // &
    "2,-7 2,-5 | 8,0",                                      // '
    "3,-7 1,-5 1,-2 3,0 | 8,0",                             // (
    "1,-7 3,-5 3,-2 1,0 | 8,0",                             // )
    "2,-6 2,-2 | 0,-5 4,-3 | 0,-3 4,-5 | 8,0",              // *
    "2,-6 2,-2 | 0,-4 4,-4 | 8,0",                          // +
    "2,-1 2,0 1,1 | 8,0",                                   // ,
    "0,-4 4,-4 | 8,0",                                      // -
    "2,-1 2,0 | 8,0",                                       // .
    "0,0 4,-7 | 8,0",                                       // /
    // StrokeFont 30h..3Fh.
    "1,-7 3,-7 4,-6 4,-1 3,0 1,0 0,-1 0,-6 1,-7 | 0,-1 4,-6 | 8,0",  // 0
    "1,0 3,0 | 2,0 2,-7 1,-6 | 8,0",                        // 1
    "0,-6 1,-7 3,-7 4,-6 4,-4 0,0 4,0 | 8,0",               // 2
    "0,-6 1,-7 3,-7 4,-6 4,-5 3,-4 4,-3 4,-1 3,0 1,0 0,-1 | 3,-4 2,-4 | 8,0",  // 3
    "3,0 3,-7 0,-2 4,-2 | 8,0",                             // 4
    "4,-7 0,-7 0,-4 3,-4 4,-3 4,-1 3,0 1,0 0,-1 | 8,0",     // 5
    "4,-6 3,-7 1,-7 0,-6 0,-1 1,0 3,0 4,-1 4,-3 3,-4 0,-4 | 8,0",  // 6
    "0,-7 4,-7 4,-6 2,-3 2,0 | 8,0",                        // 7
    "1,-4 0,-5 0,-6 1,-7 3,-7 4,-6 4,-5 3,-4 1,-4 0,-3 0,-1 1,0 3,0 4,-1 4,-3 3,-4 | 8,0",  // 8
    "4,-4 1,-4 0,-5 0,-6 1,-7 3,-7 4,-6 4,-2 2,0 1,0 | 8,0",  // 9
    "2,-5 2,-4 | 2,-1 2,0 | 8,0",                           // :
    "2,-5 2,-4 | 2,-1 2,0 1,1 | 8,0",                       // ;
    "4,-6 0,-3 4,0 | 8,0",                                  // <
    "0,-5 4,-5 | 4,-2 0,-2 | 8,0",                          // =
    "0,-6 4,-3 0,0 | 8,0",                                  // >
    "0,-6 1,-7 3,-7 4,-6 4,-5 2,-3 | 2,-1 2,0 | 8,0",  // ?
    // StrokeFont 40h..4Fh.
    "3,-2 3,-4 2,-5 1,-4 1,-3 2,-2 4,-2 4,-6 3,-7 1,-7 0,-6 0,-1 1,0 4,0 | 8,0",  // @
    "0,0 0,-6 1,-7 3,-7 4,-6 4,0 | 4,-3 0,-3 | 8,0",        // A
    "0,0 0,-7 3,-7 4,-6 4,-5 3,-4 0,-4 | 3,-4 4,-3 4,-1 3,0 0,0 | 8,0",  // B
    "4,-6 3,-7 1,-7 0,-6 0,-1 1,0 3,0 4,-1 | 8,0",          // C
    "0,0 0,-7 2,-7 4,-5 4,-2 2,0 0,0 | 8,0",                // D
    "4,-7 0,-7 0,0 4,0 | 0,-4 3,-4 | 8,0",                  // E
    "4,-7 0,-7 0,0 | 0,-4 3,-4 | 8,0",                      // F
    "4,-6 3,-7 1,-7 0,-6 0,-1 1,0 3,0 4,-1 4,-3 2,-3 | 8,0",  // G
    "0,-7 0,0 | 0,-4 4,-4 | 4,-7 4,0 | 8,0",                // H
    "1,-7 3,-7 | 2,-7 2,0 | 1,0 3,0 | 8,0",                 // I
    "2,-7 4,-7 | 3,-7 3,-1 2,0 1,0 0,-1 | 8,0",             // J
    "0,-7 0,0 | 4,-7 0,-3 | 1,-4 4,0 | 8,0",                // K
    "0,-7 0,0 4,0 | 8,0",                                   // L
    "0,0 0,-7 2,-4 4,-7 4,0 | 8,0",                         // M
    "0,0 0,-7 4,0 4,-7 | 8,0",                              // N
    "1,-7 3,-7 4,-6 4,-1 3,0 1,0 0,-1 0,-6 1,-7 | 8,0",     // O
    // StrokeFont 50h..5Fh.
    "0,0 0,-7 3,-7 4,-6 4,-4 3,-3 0,-3 | 8,0",              // P
    "1,-7 3,-7 4,-6 4,-1 3,0 1,0 0,-1 0,-6 1,-7 | 2,-2 4,0 | 8,0",  // Q
    "0,0 0,-7 3,-7 4,-6 4,-4 3,-3 0,-3 | 2,-3 4,0 | 8,0",   // R
    "4,-6 3,-7 1,-7 0,-6 0,-5 1,-4 3,-4 4,-3 4,-1 3,0 1,0 0,-1 | 8,0",  // S
    "0,-7 4,-7 | 2,-7 2,0 | 8,0",                           // T
    "0,-7 0,-1 1,0 3,0 4,-1 4,-7 | 8,0",                    // U
    "0,-7 2,0 4,-7 | 8,0",                                  // V
    "0,-7 1,0 2,-4 3,0 4,-7 | 8,0",                         // W
    "0,-7 4,0 | 0,0 4,-7 | 8,0",                            // X
    "0,-7 2,-4 4,-7 | 2,-4 2,0 | 8,0",                      // Y
    "0,-7 4,-7 0,0 4,0 | 8,0",                              // Z
    "3,-7 1,-7 1,0 3,0 | 8,0",                              // [
    "0,-7 4,0 | 8,0",                                       // backslash
    "1,-7 3,-7 3,0 1,0 | 8,0",                              // ]
    "0,-5 2,-7 4,-5 | 8,0",                                 // ^
    "0,0 8,0",                                              // _
    // StrokeFont 60h..6Fh.
    "1,-7 3,-5 | 8,0",                                      // `
    "1,-5 3,-5 4,-4 4,0 1,0 0,-1 0,-2 1,-3 4,-3 | 8,0",     // a
    "0,-7 0,0 3,0 4,-1 4,-4 3,-5 0,-5 | 8,0",               // b
    "4,-5 1,-5 0,-4 0,-1 1,0 4,0 | 8,0",                    // c
    "4,-7 4,0 1,0 0,-1 0,-4 1,-5 4,-5 | 8,0",               // d
    "0,-3 4,-3 4,-4 3,-5 1,-5 0,-4 0,-1 1,0 4,0 | 8,0",     // e
    "1,0 1,-6 2,-7 4,-7 | 0,-5 3,-5 | 8,0",                 // f
    "0,1 1,2 3,2 4,1 4,-5 1,-5 0,-4 0,-2 1,-1 4,-1 | 8,0",  // g
    "0,-7 0,0 | 0,-4 1,-5 3,-5 4,-4 4,0 | 8,0",             // h
    "2,-7 2,-6 | 2,-4 2,0 | 8,0",                           // i
    "3,-7 3,-6 | 3,-4 3,1 2,2 1,2 0,1 | 8,0",               // j
    "0,-7 0,0 | 4,-5 0,-2 | 1,-3 4,0 | 8,0",                // k
    "1,-7 2,-7 2,0 | 1,0 3,0 | 8,0",                        // l
    "0,0 0,-5 | 0,-4 1,-5 2,-4 2,0 | 2,-4 3,-5 4,-4 4,0 | 8,0",  // m
    "0,-5 0,0 | 0,-4 1,-5 3,-5 4,-4 4,0 | 8,0",             // n
    "1,-5 3,-5 4,-4 4,-1 3,0 1,0 0,-1 0,-4 1,-5 | 8,0",     // o
    // StrokeFont 70h..7Fh.
    "0,2 0,-5 3,-5 4,-4 4,-1 3,0 0,0 | 8,0",                // p
    "4,2 4,-5 1,-5 0,-4 0,-1 1,0 4,0 | 8,0",                // q
    "0,-5 0,0 | 0,-3 2,-5 4,-5 | 8,0",                      // r
    "4,-5 1,-5 0,-4 1,-3 3,-3 4,-2 4,-1 3,0 0,0 | 8,0",     // s
    "1,-7 1,-1 2,0 3,0 4,-1 | 0,-5 3,-5 | 8,0",             // t
    "0,-5 0,-1 1,0 3,0 4,-1 | 4,-5 4,0 | 8,0",              // u
    "0,-5 2,0 4,-5 | 8,0",                                  // v
    "0,-5 1,0 2,-3 3,0 4,-5 | 8,0",                         // w
    "0,-5 4,0 | 0,0 4,-5 | 8,0",                            // x
    "0,-5 0,-2 1,-1 4,-1 | 4,-5 4,1 3,2 0,2 | 8,0",         // y
    "0,-5 4,-5 0,0 4,0 | 8,0",                              // z
    "3,-7 2,-6 2,-4 1,-3 2,-2 2,-1 3,0 | 8,0",              // {
    "2,-7 2,1 | 8,0",                                       // |
    "1,-7 2,-6 2,-4 3,-3 2,-2 2,-1 1,0 | 8,0",              // }
    "0,-4 1,-5 2,-5 3,-4 4,-4 5,-5 | 8,0",                  // ~
    "0,0 4,0 4,-7 0,-7 0,0 4,-7 | 0,-7 4,0 | 8,0",          // 7F crossed box
    // SymbolStrokeFont 00h..15h: the graphic symbols, larger.
    "0,0 12,0 0,-6 0,0",                                    // 00
    "0,0 12,0 12,-6 0,0",                                   // 01
    "0,0 12,0 6,-12 0,0 | 12,0",                            // 02
    "0,-12 12,-12 6,0 0,-12 | 12,0",                        // 03
    "0,0 0,-12 12,-6 0,0 | 12,-6",                          // 04
    "12,0 12,-12 0,-6 12,0 | 12,-6",                        // 05
    // 06 solid triangle up
    "0,0 12,0 6,-12 0,0 | 1,-2 11,-2 | 10,-4 2,-4 | 3,-6 9,-6 | 8,-8 4,-8 | 5,-10 7,-10 | 12,0",
    // 07 solid triangle down
    "0,-12 12,-12 6,0 0,-12 | 1,-10 11,-10 | 10,-8 2,-8 | 3,-6 9,-6 | 8,-4 4,-4 | 5,-2 7,-2 | 12,0",
    "0,-6 6,-12 12,-6 6,0 0,-6 | 12,-6",                    // 08
    // 09 solid diamond
    "0,-6 6,-12 12,-6 6,0 0,-6 12,-6 | 10,-8 2,-8 | 4,-10 8,-10 | 10,-4 2,-4 | 4,-2 8,-2 | 12,-6",
    "3,-6 6,-10 9,-6 6,-2 3,-6 | 12,0",                     // 0A
    "0,-6 12,-6 8,-10 | 8,-2 12,-6",                        // 0B
    "12,-6 0,-6 4,-10 | 4,-2 0,-6 | 12,0",                  // 0C
    "6,0 6,-12 2,-8 | 10,-8 6,-12 | 12,0",                  // 0D
    "6,-12 6,0 2,-4 | 10,-4 6,0 | 12,0",                    // 0E
    "0,-6 12,-6 8,-10 | 8,-2 12,-6 | 4,-10 0,-6 4,-2 | 12,-6",  // 0F
    "6,0 6,-12 2,-8 | 10,-8 6,-12 | 2,-4 6,0 10,-4 | 12,0",  // 10
    "0,-6 12,-6 | 6,-12 6,0 | 12,0",                        // 11
    "0,0 11,-11 | 5,-11 11,-11 11,-5 | 12,0",               // 12
    "0,0 6,0 6,-12 20,-12 20,0 26,0",                       // 13
    "3,-2 9,-2 6,-8 3,-2 | 12,0",                           // 14
    "0,-12 12,-6 0,0 | 12,-6",                              // 15
    // SymbolStrokeFont 16h..1Ah: square, circle, star, hourglass, tick.
    "0,0 12,0 12,-12 0,-12 0,0 | 12,0",                     // 16
    "4,0 8,0 12,-4 12,-8 8,-12 4,-12 0,-8 0,-4 4,0 | 12,0",  // 17
    "6,-12 6,0 | 0,-9 12,-3 | 0,-3 12,-9 | 12,0",           // 18
    "0,-12 12,-12 0,0 12,0 0,-12 | 12,0",                   // 19
    "0,-6 4,0 12,-12 | 12,0",                               // 1A
};
// clang-format on
static_assert(std::size(kStrokePaths) == kFirstLargeSymbol + kLargeSymbols);
static_assert(std::size(kStrokePaths) == 145);

// Path index of each code of the two fonts.
constexpr int StrokePathOf(int code) {
  if (code < kSmallSymbols) return code;
  if (code <= 0x20) return kBlankGlyph;
  return kFirstPrintable + code - 0x21;
}
constexpr int SymbolPathOf(int code) {
  return code < kLargeSymbols ? kFirstLargeSymbol + code : kBlankGlyph;
}

// ---- The encoder -----------------------------------------------------------------------------

struct PathPoint {
  int x, y;
};

// The helpers run only inside the consteval builders below, so a malformed path fails the build.
// Reads "x,y" at position i of the path, moving i past it.
constexpr PathPoint ReadPoint(std::string_view path, std::size_t& i) {
  int v[2] = {};
  for (int axis = 0; axis < 2; ++axis) {
    bool negative = false;
    if (i < path.size() && path[i] == '-') negative = true, ++i;
    if (i >= path.size() || path[i] < '0' || path[i] > '9')
      TableSourceBroken("stroke path: number expected");
    int n = 0;
    while (i < path.size() && path[i] >= '0' && path[i] <= '9') n = n * 10 + (path[i++] - '0');
    v[axis] = negative ? -n : n;
    if (axis == 0) {
      if (i >= path.size() || path[i] != ',') TableSourceBroken("stroke path: ',' expected");
      ++i;
    }
  }
  return {v[0], v[1]};
}

constexpr u16 StrokeWord(bool pen, int dx, int dy) {
  if (dx < -128 || dx > 127 || dy < -64 || dy > 63)
    TableSourceBroken("stroke path: step beyond its field");
  if (!pen && dx == 0 && dy == 0)
    TableSourceBroken("stroke path: pen-up (0, 0) reads as the end word");
  return static_cast<u16>((pen ? kStrokePen : 0) | (dy & 0x7F) << 8 | (dx & 0xFF));
}

// Calls emit(word) for each stroke word of the path, not counting the end word.
template <class Emit>
constexpr void EncodePath(std::string_view path, Emit emit) {
  PathPoint pen{0, 0};
  std::size_t i = 0;
  while (i < path.size()) {
    bool first = true;
    for (;;) {
      while (i < path.size() && path[i] == ' ') ++i;
      if (i >= path.size() || path[i] == '|') break;
      const PathPoint p = ReadPoint(path, i);
      if (!first) {
        emit(StrokeWord(true, p.x - pen.x, p.y - pen.y));
      } else if (p.x != pen.x || p.y != pen.y) {
        emit(StrokeWord(false, p.x - pen.x, p.y - pen.y));
      }
      pen = p;
      first = false;
    }
    if (first) TableSourceBroken("stroke path: empty polyline");
    if (i < path.size()) ++i;  // the '|'
  }
}

constexpr std::size_t EncodedWords(std::string_view path) {
  std::size_t n = 0;
  EncodePath(path, [&n](u16) { ++n; });
  return n + 1;  // and the end word
}

consteval std::size_t GlyphDataWords() {
  std::size_t n = 0;
  for (std::string_view path : kStrokePaths) n += EncodedWords(path);
  return n;
}

// ---- The tables ------------------------------------------------------------------------------

constexpr std::size_t kGlyphDataWords = GlyphDataWords();

struct StrokeTables {
  std::array<u16, kGlyphDataWords> data;
  std::array<u16, kStrokeCodes> font;
  std::array<u16, kSymbolCodes> symbol;
};

consteval StrokeTables BuildStrokeTables() {
  StrokeTables t{};
  std::array<u16, std::size(kStrokePaths)> start{};  // byte offset of each path's glyph
  std::size_t w = 0;
  for (std::size_t p = 0; p < std::size(kStrokePaths); ++p) {
    start[p] = static_cast<u16>(2 * w);
    EncodePath(kStrokePaths[p], [&](u16 word) { t.data[w++] = word; });
    t.data[w++] = kStrokeEnd;
  }
  for (int c = 0; c < kStrokeCodes; ++c) t.font[c] = start[StrokePathOf(c)];
  for (int c = 0; c < kSymbolCodes; ++c) t.symbol[c] = start[SymbolPathOf(c)];
  return t;
}

constexpr StrokeTables kTables = BuildStrokeTables();

// The glyphs the caller's own drawings assume, word for word, with their end words.
template <std::size_t N>
constexpr bool GlyphIs(u16 byteOffset, const u16 (&words)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    if (kTables.data[byteOffset / 2 + i] != words[i]) return false;
  }
  return true;
}
constexpr u16 kBlank[] = {0x0008, 0x0000};
constexpr u16 kCapitalA[] = {0xFA00, 0xFF01, 0x8002, 0x8101, 0x8600,
                             0x7D00, 0x80FC, 0x0308, 0x0000};
constexpr u16 kCapitalL[] = {0x7900, 0x8700, 0x8004, 0x0004, 0x0000};
constexpr u16 kUnderscore[] = {0x8008, 0x0000};
constexpr u16 kDigitOne[] = {0x0001, 0x8002, 0x00FF, 0xF900, 0x81FF, 0x0607, 0x0000};
constexpr u16 kWedge[] = {0x8008, 0xFDF8, 0x8300, 0x0000};
constexpr u16 kLargeWedge[] = {0x800C, 0xFAF4, 0x8600, 0x0000};
static_assert(GlyphIs(kTables.font[0x20], kBlank));
static_assert(GlyphIs(kTables.font[0x41], kCapitalA));
static_assert(GlyphIs(kTables.font[0x4C], kCapitalL));
static_assert(GlyphIs(kTables.font[0x5F], kUnderscore));
static_assert(GlyphIs(kTables.font[0x31], kDigitOne));
static_assert(GlyphIs(kTables.font[0x00], kWedge));
static_assert(GlyphIs(kTables.symbol[0x00], kLargeWedge));

}  // namespace

constexpr std::array<u16, kStrokeCodes> StrokeFont = kTables.font;
constexpr std::array<u16, kSymbolCodes> SymbolStrokeFont = kTables.symbol;
constexpr std::span<const u16> StrokeGlyphData = kTables.data;

}  // namespace pc98drv::internal
