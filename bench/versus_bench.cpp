// The driver against the libraries a program would otherwise rasterise the same figures with, in
// the same run, and against our own minimal kernels. Each workload is drawn by every canvas that
// can draw it; the passes are timed alternately, each after an untimed pass of its own, and the
// fastest pass of each is kept, so a loaded machine slows all alike. Counters (microseconds per
// pass):
//
//   driver_us          the driver through its entries (Line, FillRect, DrawOval): clip, map, four
//                      planes, colour 15, normal mode, divisor 1, clip window the whole screen
//   c_api_us, cpp_us   the same calls through the public interfaces: pc98drv_call with the
//                      argument words, as an emulator's hook passes them, and the C++ interface's
//                      typed entries; c_api_ns, cpp_ns what each adds to a call (the difference to
//                      driver_us per figure); their pictures must equal the driver's
//   pixman_a1_us, pixman_a8_us   pixman_fill on a 1-bit and an 8-bit picture (rectangles, and a
//                      disc's rows from the same midpoint walk as the driver's); pixman has no line
//   sdl2_gfx_us        SDL2_gfx on a software renderer over an 8-bit surface, flushed each pass
//   cairo_a1_us, cairo_a8_us     cairo without antialiasing on A1 and A8 image surfaces
//   own_us             a hand-written kernel doing the driver's pixel work into four planes laid
//                      out as the machine's windows, without clipping or mapping (segments are
//                      pre-clipped outside the timing); its stores are byte ORs of a mask the
//                      compiler cannot see as constant, so it never becomes a memset
//   floor_us           the memory work alone on the driver's planes: the bytes its line walks
//                      combine ORed in from a list made before the timing, or whole rows filled by
//                      memset (lines and whole-row fills only); what no four-plane writer beats
//   ratio              driver_us / the fastest library; own_ratio = driver_us / own_us;
//                      floor_ratio = floor_us / the fastest library, the least ratio possible
//   goal               the ratio the driver is to stay within (0 where none is set)
//   *_px, *_diff       pixels set by the driver after one pass from a clear screen, and per
//                      library the pixels where its picture differs from the driver's
//
// The libraries write one plane of 1 or 8 bits a pixel; the driver writes four. Libraries that
// the build did not find are left out; main.cpp prints the collected table at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#if PC98DRV_HAVE_PIXMAN
#include <pixman.h>
#endif
#if PC98DRV_HAVE_SDL2_GFX
#include <SDL.h>
#include <SDL2_gfxPrimitives.h>
#endif
#if PC98DRV_HAVE_CAIRO
#include <cairo.h>
#endif

#include <pc98drv/pc98drv.hpp>

#include "public_driver.h"
#include "raster/pixels.h"
#include "shapes/line.h"
#include "shapes/oval.h"
#include "shapes/rect.h"
#include "yardstick.h"

namespace pc98drv::internal {
namespace {

constexpr int kWidth = 640, kHeight = 400;

enum class Kind { Lines, Rects, Discs };

struct Figure {
  int a, b, c, d;  // a segment x1 y1 x2 y2, a rectangle x1 y1 x2 y2 (inclusive), a disc x y r
};

struct Workload {
  Kind kind;
  std::vector<Figure> figures;
};

// ---------------------------------------------------------------------------------------------
// Workloads, each from a fixed seed.

// Segments with ends in -100..739 x -100..499: most cross the screen's edges.
Workload RandomLines() {
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> x(-100, 739), y(-100, 499);
  Workload w{Kind::Lines, std::vector<Figure>(10000)};
  for (Figure& f : w.figures) f = {x(rng), y(rng), x(rng), y(rng)};
  return w;
}

// Segments of 1 to 15 pixels along their longer axis, in every direction, on the screen.
Workload ShortLines() {
  std::mt19937 rng(777);
  std::uniform_int_distribution<int> x(16, 623), y(16, 383), d(-7, 7);
  Workload w{Kind::Lines, std::vector<Figure>(10000)};
  for (Figure& f : w.figures) {
    const int x1 = x(rng), y1 = y(rng);
    f = {x1, y1, x1 + d(rng), y1 + d(rng)};
  }
  return w;
}

// 1,000 segments of exactly `n` pixels along the longer axis, random slope and direction.
Workload LinesOfLength(int n) {
  std::mt19937 rng(static_cast<unsigned>(n) * 31u);
  Workload w{Kind::Lines, std::vector<Figure>(1000)};
  for (Figure& f : w.figures) {
    const int major = n - 1;
    const bool yMajor = major < kHeight && (rng() & 1) != 0;
    const int minor = std::uniform_int_distribution<int>(0, std::min(major, kHeight - 1))(rng);
    int dx = yMajor ? minor : major, dy = yMajor ? major : minor;
    if (!yMajor && dy > kHeight - 1) dy = kHeight - 1;
    if (rng() & 1) dx = -dx;
    if (rng() & 1) dy = -dy;
    const int x1 =
        std::uniform_int_distribution<int>(std::max(0, -dx), kWidth - 1 - std::max(0, dx))(rng);
    const int y1 =
        std::uniform_int_distribution<int>(std::max(0, -dy), kHeight - 1 - std::max(0, dy))(rng);
    f = {x1, y1, x1 + dx, y1 + dy};
  }
  return w;
}

Workload FullScreen() {
  return {Kind::Rects, {{0, 0, kWidth - 1, kHeight - 1}}};
}

// 1,000 rectangles with sides 1..64 on the screen.
Workload Rectangles() {
  std::mt19937 rng(54321);
  std::uniform_int_distribution<int> side(1, 64);
  Workload w{Kind::Rects, std::vector<Figure>(1000)};
  for (Figure& f : w.figures) {
    const int sw = side(rng), sh = side(rng);
    const int x = std::uniform_int_distribution<int>(0, kWidth - sw)(rng);
    const int y = std::uniform_int_distribution<int>(0, kHeight - sh)(rng);
    f = {x, y, x + sw - 1, y + sh - 1};
  }
  return w;
}

// 1,000 squares of one side on the screen.
Workload Squares(int side) {
  std::mt19937 rng(static_cast<unsigned>(side) * 7u + 1u);
  Workload w{Kind::Rects, std::vector<Figure>(1000)};
  for (Figure& f : w.figures) {
    const int x = std::uniform_int_distribution<int>(0, kWidth - side)(rng);
    const int y = std::uniform_int_distribution<int>(0, kHeight - side)(rng);
    f = {x, y, x + side - 1, y + side - 1};
  }
  return w;
}

// 1,000 discs of radius 1..50, wholly on the screen.
Workload Discs() {
  std::mt19937 rng(1000);
  Workload w{Kind::Discs, {}};
  for (int i = 0; i < 1000; ++i) {
    const int r = 1 + i % 50;
    std::uniform_int_distribution<int> x(r, kWidth - 1 - r), y(r, kHeight - 1 - r);
    const int cx = x(rng), cy = y(rng);
    w.figures.push_back({cx, cy, r, 0});
  }
  return w;
}

// The rows of a filled circle as the driver's midpoint walk forms them, each row once: what a
// program using a span filler computes for itself.
template <class Row>
void DiscRows(const Figure& c, Row&& row) {
  int x = 0, y = c.c, e = 1 - c.c;
  while (x <= y) {
    row(c.a - y, c.a + y, c.b + x);
    if (x != 0) row(c.a - y, c.a + y, c.b - x);
    if (e >= 0) {
      if (x != y) {
        row(c.a - x, c.a + x, c.b + y);
        row(c.a - x, c.a + x, c.b - y);
      }
      e += 2 * (x - y) + 5;
      --y;
    } else {
      e += 2 * x + 3;
    }
    ++x;
  }
}

// ---------------------------------------------------------------------------------------------
// Canvases: one drawing target each, with the picture it leaves.

class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual std::string name() const = 0;
  virtual bool draws(Kind) const { return true; }
  virtual void prepare(const Workload&) {}  // untimed set-up for one workload
  virtual void clear() = 0;
  virtual void draw(const Workload& w) = 0;  // one timed pass
  virtual bool pixel(int x, int y) const = 0;
};

class DriverCanvas : public Canvas {
 public:
  std::string name() const override { return "driver"; }
  void clear() override { EraseRectPixels(d_, 0, 0, kWidth - 1, kHeight - 1); }
  void draw(const Workload& w) override {
    switch (w.kind) {
      case Kind::Lines:
        for (const Figure& f : w.figures) {
          Line(d_, static_cast<i16>(f.a), static_cast<i16>(f.b), static_cast<i16>(f.c),
               static_cast<i16>(f.d));
        }
        break;
      case Kind::Rects:
        for (const Figure& f : w.figures) {
          FillRect(d_, static_cast<i16>(f.a), static_cast<i16>(f.b), static_cast<i16>(f.c),
                   static_cast<i16>(f.d));
        }
        break;
      case Kind::Discs:
        for (const Figure& f : w.figures) {
          DrawOval(d_, static_cast<i16>(f.a), static_cast<i16>(f.b), static_cast<i16>(f.c),
                   static_cast<i16>(f.c), 1);
        }
        break;
    }
  }
  // Colour 15 writes all four planes alike; the picture is plane A800h.
  bool pixel(int x, int y) const override {
    return (d_.video.plane(0)[static_cast<u16>(y * 80 + x / 8)] >> (7 - x % 8) & 1) != 0;
  }
  u8* planeBase(int k) const { return d_.video.plane(k).base(); }
  bool planesAgree() const {
    for (int k = 1; k < 4; ++k) {
      if (std::memcmp(d_.video.plane(0).base(), d_.video.plane(k).base(), 32000) != 0) return false;
    }
    return true;
  }

 private:
  std::unique_ptr<Session> session_ = bench::OpenSession();
  Driver& d_ = session_->driver();
};

// The driver through its public interfaces, set up as an embedding program sets it up
// (bench::PublicDriver).
class PublicCanvas : public Canvas {
 public:
  void clear() override { std::memset(plane(), 0, 32000); }
  bool pixel(int x, int y) const override {
    return (plane()[y * 80 + x / 8] >> (7 - x % 8) & 1) != 0;
  }

 protected:
  std::uint8_t* plane() const { return driver_.memory().data() + 0xA8000; }
  bench::PublicDriver public_;
  pc98drv::Driver& driver_ = public_.driver;
};

class CApiCanvas : public PublicCanvas {
 public:
  std::string name() const override { return "c_api"; }
  void draw(const Workload& w) override {
    pc98drv_driver* const h = driver_.handle();
    const int entry = w.kind == Kind::Lines   ? PC98DRV_ENTRY_LINE
                      : w.kind == Kind::Rects ? PC98DRV_ENTRY_FILL_RECT
                                              : PC98DRV_ENTRY_DRAW_OVAL;
    const std::size_t count = w.kind == Kind::Discs ? 5 : 4;
    for (const Figure& f : w.figures) {
      const std::uint16_t words[5] = {
          static_cast<std::uint16_t>(f.a), static_cast<std::uint16_t>(f.b),
          static_cast<std::uint16_t>(f.c),
          static_cast<std::uint16_t>(w.kind == Kind::Discs ? f.c : f.d), 1};
      pc98drv_call(h, entry, words, count, nullptr);
    }
  }
};

class CppCanvas : public PublicCanvas {
 public:
  std::string name() const override { return "cpp"; }
  void draw(const Workload& w) override {
    for (const Figure& f : w.figures) {
      const auto a = static_cast<std::int16_t>(f.a), b = static_cast<std::int16_t>(f.b),
                 c = static_cast<std::int16_t>(f.c), d = static_cast<std::int16_t>(f.d);
      switch (w.kind) {
        case Kind::Lines:
          driver_.Line(a, b, c, d);
          break;
        case Kind::Rects:
          driver_.FillRect(a, b, c, d);
          break;
        case Kind::Discs:
          driver_.DrawOval(a, b, c, c, 1);
          break;
      }
    }
  }
};

// The hand-written kernels: four planes laid out as the machine lays them out (32 KB windows
// back to back, so that stores 32 KB apart meet the same store-buffer aliasing as the driver's).
class OwnCanvas : public Canvas {
 public:
  OwnCanvas() {
    for (int k = 0; k < 4; ++k) planes_[k] = windows_.data() + k * 0x8000;
  }
  std::string name() const override { return "own"; }
  void prepare(const Workload& w) override {
    visible_.clear();
    if (w.kind != Kind::Lines) return;
    for (Figure f : w.figures) {
      if (ClipToScreen(f)) visible_.push_back(f);
    }
  }
  void clear() override { std::fill(windows_.begin(), windows_.end(), u8{0}); }
  void draw(const Workload& w) override {
    // The whole-byte value hidden from the optimiser: an OR of an unknown byte stays a
    // read-modify-write loop and never becomes a call to memset.
    u8 full = 0xFF;
    benchmark::DoNotOptimize(full);
    switch (w.kind) {
      case Kind::Lines:
        for (const Figure& f : visible_) BresenhamLine(f);
        break;
      case Kind::Rects:
        for (const Figure& f : w.figures) {
          for (u8* p : planes_) {
            for (int y = f.b; y <= f.d; ++y) Span(p + y * 80, f.a, f.c, full);
          }
        }
        break;
      case Kind::Discs:
        for (const Figure& f : w.figures) {
          DiscRows(f, [&](int x1, int x2, int y) {
            for (u8* p : planes_) Span(p + y * 80, x1, x2, full);
          });
        }
        break;
    }
    benchmark::DoNotOptimize(windows_.data());
  }
  bool pixel(int x, int y) const override {
    return (planes_[0][y * 80 + x / 8] >> (7 - x % 8) & 1) != 0;
  }

 private:
  static void Span(u8* row, int x1, int x2, u8 full) {
    const u8 left = static_cast<u8>(0xFF >> (x1 & 7)), right = static_cast<u8>(0xFF80 >> (x2 & 7));
    const int b1 = x1 >> 3, b2 = x2 >> 3;
    if (b1 == b2) {
      row[b1] |= static_cast<u8>(left & right);
      return;
    }
    row[b1] |= left;
    for (int b = b1 + 1; b < b2; ++b) row[b] |= full;
    row[b2] |= right;
  }

  // A major-axis Bresenham ORing each pixel into the four planes, the plane pointers in locals.
  void BresenhamLine(const Figure& s) const {
    u8* const p0 = planes_[0];
    u8* const p1 = planes_[1];
    u8* const p2 = planes_[2];
    u8* const p3 = planes_[3];
    Walk(s, [&](int x, int y) {
      const std::size_t off = static_cast<std::size_t>(y) * 80 + (x >> 3);
      const u8 m = static_cast<u8>(0x80 >> (x & 7));
      p0[off] |= m;
      p1[off] |= m;
      p2[off] |= m;
      p3[off] |= m;
    });
  }

 public:
  // The pixels of a segment on the screen, in the driver's order: along the major axis in
  // increasing order, so that ties fall alike.
  template <class Plot>
  static void Walk(const Figure& s, Plot&& plot) {
    const int dx = std::abs(s.c - s.a), dy = std::abs(s.d - s.b);
    const bool swap = dx >= dy ? s.c < s.a : s.d < s.b;
    const Figure o = swap ? Figure{s.c, s.d, s.a, s.b} : s;
    const int sx = o.c >= o.a ? 1 : -1, sy = o.d >= o.b ? 1 : -1;
    int x = o.a, y = o.b;
    if (dx >= dy) {
      int err = 2 * dy - dx;
      for (int i = 0; i <= dx; ++i, x += sx) {
        plot(x, y);
        if (err > 0) y += sy, err -= 2 * dx;
        err += 2 * dy;
      }
    } else {
      int err = 2 * dx - dy;
      for (int i = 0; i <= dy; ++i, y += sy) {
        plot(x, y);
        if (err > 0) x += sx, err -= 2 * dy;
        err += 2 * dx;
      }
    }
  }

  // The visible part of a segment against the screen, by region codes with truncating
  // interpolation, so that the kernel does the driver's pixel work.
  static bool ClipToScreen(Figure& s) {
    const auto code = [](int x, int y) {
      return (x < 0 ? 1 : x > 639 ? 2 : 0) | (y < 0 ? 4 : y > 399 ? 8 : 0);
    };
    for (int guard = 0; guard < 8; ++guard) {
      const int c1 = code(s.a, s.b), c2 = code(s.c, s.d);
      if ((c1 | c2) == 0) return true;
      if (c1 & c2) return false;
      const bool first = c1 != 0;
      const int c = first ? c1 : c2;
      int& x = first ? s.a : s.c;
      int& y = first ? s.b : s.d;
      const int ox = first ? s.c : s.a, oy = first ? s.d : s.b;
      if (c & 8) {
        x += (ox - x) * (399 - y) / (oy - y), y = 399;
      } else if (c & 4) {
        x += (ox - x) * (0 - y) / (oy - y), y = 0;
      } else if (c & 2) {
        y += (oy - y) * (639 - x) / (ox - x), x = 639;
      } else {
        y += (oy - y) * (0 - x) / (ox - x), x = 0;
      }
    }
    return false;
  }

 private:
  std::vector<u8> windows_ = std::vector<u8>(4 * 0x8000);
  std::array<u8*, 4> planes_{};
  std::vector<Figure> visible_;
};

// The memory work alone, on the driver's own four plane windows: the bytes its walks combine
// (each byte once per row, as the driver gathers them) ORed in from a list made before the timing,
// with no walk, clip or mask to find; and a fill of whole rows as one `memset` a plane. No
// four-plane writer on this memory can go below it. Only for lines and whole-row fills.
class FloorCanvas {
 public:
  explicit FloorCanvas(const DriverCanvas& driver) {
    for (int k = 0; k < 4; ++k) planes_[k] = driver.planeBase(k);
  }
  bool prepare(const Workload& w) {
    bytes_.clear();
    fills_.clear();
    if (w.kind == Kind::Lines) {
      for (Figure f : w.figures) {
        if (!OwnCanvas::ClipToScreen(f)) continue;
        OwnCanvas::Walk(f, [&](int x, int y) {
          const auto off = static_cast<std::uint16_t>(y * 80 + (x >> 3));
          const auto bit = static_cast<u8>(0x80 >> (x & 7));
          if (!bytes_.empty() && bytes_.back().off == off) {
            bytes_.back().bits |= bit;
          } else {
            bytes_.push_back({off, bit});
          }
        });
      }
      return true;
    }
    if (w.kind != Kind::Rects) return false;
    for (const Figure& f : w.figures) {
      if (f.a != 0 || f.c != kWidth - 1) return false;
      fills_.push_back({f.b * 80, (f.d - f.b + 1) * 80});
    }
    return true;
  }
  void draw() const {
    u8* const p0 = planes_[0];
    u8* const p1 = planes_[1];
    u8* const p2 = planes_[2];
    u8* const p3 = planes_[3];
    for (const Byte& b : bytes_) {
      p0[b.off] |= b.bits;
      p1[b.off] |= b.bits;
      p2[b.off] |= b.bits;
      p3[b.off] |= b.bits;
    }
    for (const Fill& f : fills_) {
      for (u8* p : planes_) std::memset(p + f.begin, 0xFF, static_cast<std::size_t>(f.bytes));
    }
    benchmark::ClobberMemory();
  }

 private:
  struct Byte {
    std::uint16_t off;
    u8 bits;
  };
  struct Fill {
    int begin, bytes;
  };
  std::array<u8*, 4> planes_{};
  std::vector<Byte> bytes_;
  std::vector<Fill> fills_;
};

#if PC98DRV_HAVE_PIXMAN
// pixman_fill on a picture of 1 or 8 bits a pixel; pixman draws no lines.
class PixmanCanvas : public Canvas {
 public:
  explicit PixmanCanvas(int bpp) : bpp_(bpp), strideWords_(kWidth * bpp / 32) {
    bits_.resize(static_cast<std::size_t>(strideWords_) * kHeight);
  }
  std::string name() const override { return bpp_ == 1 ? "pixman_a1" : "pixman_a8"; }
  bool draws(Kind k) const override { return k != Kind::Lines; }
  void clear() override { std::fill(bits_.begin(), bits_.end(), 0u); }
  void draw(const Workload& w) override {
    uint32_t* const bits = bits_.data();
    if (w.kind == Kind::Rects) {
      for (const Figure& f : w.figures) {
        pixman_fill(bits, strideWords_, bpp_, f.a, f.b, f.c - f.a + 1, f.d - f.b + 1, ~0u);
      }
    } else {
      for (const Figure& f : w.figures) {
        DiscRows(f, [&](int x1, int x2, int y) {
          pixman_fill(bits, strideWords_, bpp_, x1, y, x2 - x1 + 1, 1, ~0u);
        });
      }
    }
    benchmark::DoNotOptimize(bits);
  }
  // pixman's 1-bit pictures hold the leftmost pixel in the lowest bit of a 32-bit word.
  bool pixel(int x, int y) const override {
    const uint32_t* row = bits_.data() + static_cast<std::size_t>(y) * strideWords_;
    if (bpp_ == 1) return (row[x / 32] >> (x % 32) & 1) != 0;
    return reinterpret_cast<const uint8_t*>(row)[x] != 0;
  }

 private:
  int bpp_, strideWords_;
  std::vector<uint32_t> bits_;
};
#endif

#if PC98DRV_HAVE_SDL2_GFX
// SDL2_gfx on a software renderer over an 8-bit surface (index 0 black, the others white).
class SdlGfxCanvas : public Canvas {
 public:
  SdlGfxCanvas() {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 8, SDL_PIXELFORMAT_INDEX8);
    std::array<SDL_Color, 256> colors;
    colors.fill(SDL_Color{255, 255, 255, 255});
    colors[0] = SDL_Color{0, 0, 0, 255};
    SDL_SetPaletteColors(surface_->format->palette, colors.data(), 0, 256);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
  }
  ~SdlGfxCanvas() override {
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
  std::string name() const override { return "sdl2_gfx"; }
  void clear() override { SDL_FillRect(surface_, nullptr, 0); }
  void draw(const Workload& w) override {
    constexpr Uint32 kWhite = 0xFFFFFFFF;
    for (const Figure& f : w.figures) {
      const auto a = static_cast<Sint16>(f.a), b = static_cast<Sint16>(f.b),
                 c = static_cast<Sint16>(f.c), d = static_cast<Sint16>(f.d);
      switch (w.kind) {
        case Kind::Lines:
          lineColor(renderer_, a, b, c, d, kWhite);
          break;
        case Kind::Rects:
          boxColor(renderer_, a, b, c, d, kWhite);
          break;
        case Kind::Discs:
          filledCircleColor(renderer_, a, b, c, kWhite);
          break;
      }
    }
    SDL_RenderFlush(renderer_);
    benchmark::DoNotOptimize(surface_->pixels);
  }
  bool pixel(int x, int y) const override {
    return static_cast<const uint8_t*>(surface_->pixels)[y * surface_->pitch + x] != 0;
  }

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};
#endif

#if PC98DRV_HAVE_CAIRO
// cairo without antialiasing on an A1 or A8 image surface. Lines run between pixel centres
// with square caps, so both end pixels are covered; discs are filled arcs of radius r + 1/2.
class CairoCanvas : public Canvas {
 public:
  explicit CairoCanvas(cairo_format_t format) : format_(format) {
    surface_ = cairo_image_surface_create(format, kWidth, kHeight);
    cr_ = cairo_create(surface_);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgba(cr_, 0, 0, 0, 1);
    cairo_set_line_width(cr_, 1.0);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE);
  }
  ~CairoCanvas() override {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  std::string name() const override { return format_ == CAIRO_FORMAT_A1 ? "cairo_a1" : "cairo_a8"; }
  void clear() override {
    cairo_surface_flush(surface_);
    std::memset(cairo_image_surface_get_data(surface_), 0,
                static_cast<std::size_t>(cairo_image_surface_get_stride(surface_)) * kHeight);
    cairo_surface_mark_dirty(surface_);
  }
  void draw(const Workload& w) override {
    for (const Figure& f : w.figures) {
      switch (w.kind) {
        case Kind::Lines:
          cairo_move_to(cr_, f.a + 0.5, f.b + 0.5);
          cairo_line_to(cr_, f.c + 0.5, f.d + 0.5);
          cairo_stroke(cr_);
          break;
        case Kind::Rects:
          cairo_rectangle(cr_, f.a, f.b, f.c - f.a + 1, f.d - f.b + 1);
          cairo_fill(cr_);
          break;
        case Kind::Discs:
          cairo_arc(cr_, f.a + 0.5, f.b + 0.5, f.c + 0.5, 0, 2 * M_PI);
          cairo_fill(cr_);
          break;
      }
    }
    cairo_surface_flush(surface_);
  }
  bool pixel(int x, int y) const override {
    const unsigned char* row =
        cairo_image_surface_get_data(surface_) +
        static_cast<std::size_t>(y) * cairo_image_surface_get_stride(surface_);
    if (format_ == CAIRO_FORMAT_A1) {
      return (reinterpret_cast<const uint32_t*>(row)[x / 32] >> (x % 32) & 1) != 0;
    }
    return row[x] != 0;
  }

 private:
  cairo_format_t format_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
};
#endif

std::vector<std::unique_ptr<Canvas>> Libraries() {
  std::vector<std::unique_ptr<Canvas>> out;
#if PC98DRV_HAVE_PIXMAN
  out.push_back(std::make_unique<PixmanCanvas>(1));
  out.push_back(std::make_unique<PixmanCanvas>(8));
#endif
#if PC98DRV_HAVE_SDL2_GFX
  out.push_back(std::make_unique<SdlGfxCanvas>());
#endif
#if PC98DRV_HAVE_CAIRO
  out.push_back(std::make_unique<CairoCanvas>(CAIRO_FORMAT_A1));
  out.push_back(std::make_unique<CairoCanvas>(CAIRO_FORMAT_A8));
#endif
  return out;
}

// ---------------------------------------------------------------------------------------------
// The comparison.

struct Box {
  int x1, y1, x2, y2;
};

// The screen pixels a figure can touch, with a pixel's margin for the other libraries' rules.
Box BoxOf(Kind kind, const Figure& f) {
  Box b = kind == Kind::Discs ? Box{f.a - f.c - 1, f.b - f.c - 1, f.a + f.c + 1, f.b + f.c + 1}
                              : Box{std::min(f.a, f.c) - 1, std::min(f.b, f.d) - 1,
                                    std::max(f.a, f.c) + 1, std::max(f.b, f.d) + 1};
  return {std::max(b.x1, 0), std::max(b.y1, 0), std::min(b.x2, kWidth - 1),
          std::min(b.y2, kHeight - 1)};
}

void Versus(benchmark::State& state, const Workload& w, double goal) {
  DriverCanvas driver;
  CApiCanvas cApi;
  CppCanvas cpp;
  const std::array<Canvas*, 2> publics = {&cApi, &cpp};
  OwnCanvas own;
  std::vector<std::unique_ptr<Canvas>> libraries = Libraries();
  std::erase_if(libraries, [&](const auto& c) { return !c->draws(w.kind); });

  // Pictures first, figure by figure for the first 200 figures (the whole workload soon covers
  // the screen and would hide differences): each canvas draws the figure alone on a clear
  // screen, and its picture is compared with the driver's over the figure's box.
  std::vector<Canvas*> all = {&own};
  for (auto& c : libraries) all.push_back(c.get());
  long driverPixels = 0;
  std::vector<long> diffs(all.size(), 0);
  const std::size_t checked = std::min<std::size_t>(w.figures.size(), 200);
  for (std::size_t i = 0; i < checked; ++i) {
    const Workload one{w.kind, {w.figures[i]}};
    const Box box = BoxOf(w.kind, w.figures[i]);
    driver.clear();
    driver.draw(one);
    for (int y = box.y1; y <= box.y2; ++y) {
      for (int x = box.x1; x <= box.x2; ++x) driverPixels += driver.pixel(x, y);
    }
    for (Canvas* p : publics) {
      p->clear();
      p->draw(one);
      for (int y = box.y1; y <= box.y2; ++y) {
        for (int x = box.x1; x <= box.x2; ++x) {
          if (driver.pixel(x, y) != p->pixel(x, y))
            state.SkipWithError("a public interface drew another picture");
        }
      }
    }
    for (std::size_t k = 0; k < all.size(); ++k) {
      all[k]->prepare(one);
      all[k]->clear();
      all[k]->draw(one);
      for (int y = box.y1; y <= box.y2; ++y) {
        for (int x = box.x1; x <= box.x2; ++x)
          diffs[k] += driver.pixel(x, y) != all[k]->pixel(x, y);
      }
    }
    if (!driver.planesAgree()) state.SkipWithError("the driver's four planes differ");
  }
  state.counters["driver_px"] = static_cast<double>(driverPixels);
  state.counters["checked"] = static_cast<double>(checked);
  for (std::size_t k = 0; k < all.size(); ++k) {
    state.counters[all[k]->name() + "_diff"] = static_cast<double>(diffs[k]);
    all[k]->prepare(w);
  }
  FloorCanvas floor(driver);
  const bool hasFloor = floor.prepare(w);
  double bestFloor = 1e9;

  double bestDriver = 1e9;
  std::array<double, 2> bestPublic = {1e9, 1e9};
  std::vector<double> best(all.size(), 1e9);
  // Each timed pass follows an untimed one of the same canvas, so that every canvas is timed
  // with its own picture in the caches, as in a program that draws with it alone, and not after
  // the others have pushed it out.
  for (auto _ : state) {
    for (std::size_t i = 0; i < all.size(); ++i) {
      all[i]->draw(w);
      best[i] = std::min(best[i], bench::Seconds([&] { all[i]->draw(w); }));
    }
    driver.draw(w);
    const double t = bench::Seconds([&] { driver.draw(w); });
    bestDriver = std::min(bestDriver, t);
    state.SetIterationTime(t);
    for (std::size_t i = 0; i < publics.size(); ++i) {
      publics[i]->draw(w);
      bestPublic[i] = std::min(bestPublic[i], bench::Seconds([&] { publics[i]->draw(w); }));
    }
    if (hasFloor) {
      floor.draw();
      bestFloor = std::min(bestFloor, bench::Seconds([&] { floor.draw(); }));
    }
  }
  double bestLibrary = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    state.counters[all[i]->name() + "_us"] = best[i] * 1e6;
    if (i > 0 && (bestLibrary == 0 || best[i] < bestLibrary)) bestLibrary = best[i];
  }
  state.counters["driver_us"] = bestDriver * 1e6;
  const double figures = static_cast<double>(w.figures.size());
  for (std::size_t i = 0; i < publics.size(); ++i) {
    state.counters[publics[i]->name() + "_us"] = bestPublic[i] * 1e6;
    state.counters[publics[i]->name() + "_ns"] = (bestPublic[i] - bestDriver) * 1e9 / figures;
  }
  if (bestLibrary > 0) state.counters["ratio"] = bestDriver / bestLibrary;
  state.counters["own_ratio"] = bestDriver / best[0];
  if (hasFloor) {
    state.counters["floor_us"] = bestFloor * 1e6;
    if (bestLibrary > 0) state.counters["floor_ratio"] = bestFloor / bestLibrary;
  }
  state.counters["goal"] = goal;
  state.counters["figures"] = static_cast<double>(w.figures.size());
}

void BM_VersusRandomLines(benchmark::State& s) {
  Versus(s, RandomLines(), 1.1);
}
void BM_VersusShortLines(benchmark::State& s) {
  Versus(s, ShortLines(), 0.4);
}
void BM_VersusFullScreenFill(benchmark::State& s) {
  Versus(s, FullScreen(), 1.0);
}
void BM_VersusRectangles(benchmark::State& s) {
  Versus(s, Rectangles(), 1.0);
}
void BM_VersusFilledCircles(benchmark::State& s) {
  Versus(s, Discs(), 1.0);
}
void BM_VersusLinesOfLength(benchmark::State& s, int length) {
  Versus(s, LinesOfLength(length), 0);
}
void BM_VersusSquares(benchmark::State& s, int side) {
  Versus(s, Squares(side), 0);
}

// Fixed pass counts, a few seconds of every canvas's passes each: the slowest libraries take a
// thousand times the driver's time on some workloads, so a minimum time of the driver's would
// either starve the fast workloads of passes or run the slow ones for minutes.
#define PC98DRV_VERSUS(...) __VA_ARGS__->UseManualTime()->Unit(benchmark::kMicrosecond)
PC98DRV_VERSUS(BENCHMARK(BM_VersusRandomLines)->Iterations(15));
PC98DRV_VERSUS(BENCHMARK(BM_VersusShortLines)->Iterations(100));
PC98DRV_VERSUS(BENCHMARK(BM_VersusFullScreenFill)->Iterations(10000));
PC98DRV_VERSUS(BENCHMARK(BM_VersusRectangles)->Iterations(1000));
PC98DRV_VERSUS(BENCHMARK(BM_VersusFilledCircles)->Iterations(100));
PC98DRV_VERSUS(BENCHMARK_CAPTURE(BM_VersusLinesOfLength, 1, 1)->Iterations(2000));
PC98DRV_VERSUS(BENCHMARK_CAPTURE(BM_VersusLinesOfLength, 8, 8)->Iterations(500));
PC98DRV_VERSUS(BENCHMARK_CAPTURE(BM_VersusLinesOfLength, 64, 64)->Iterations(200));
PC98DRV_VERSUS(BENCHMARK_CAPTURE(BM_VersusLinesOfLength, 512, 512)->Iterations(60));
PC98DRV_VERSUS(BENCHMARK_CAPTURE(BM_VersusSquares, 1, 1)->Iterations(2000));
PC98DRV_VERSUS(BENCHMARK_CAPTURE(BM_VersusSquares, 4, 4)->Iterations(2000));
PC98DRV_VERSUS(BENCHMARK_CAPTURE(BM_VersusSquares, 16, 16)->Iterations(1000));
PC98DRV_VERSUS(BENCHMARK_CAPTURE(BM_VersusSquares, 64, 64)->Iterations(300));
PC98DRV_VERSUS(BENCHMARK_CAPTURE(BM_VersusSquares, 256, 256)->Iterations(20));

}  // namespace
}  // namespace pc98drv::internal
