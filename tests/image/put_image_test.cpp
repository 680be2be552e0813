#include "image/put_image.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "display/buffers.h"
#include "raster/image_rows.h"
#include "raster/write_mode.h"
#include "support/screen.h"
#include "support/separate_video.h"

namespace pc98drv::internal::test {
namespace {

// Draws `bytes` as stored (orientation 0) from the current position moved by (dx, dy).
void Put(Screen& sc, std::vector<u8> bytes, i16 rows, i16 bytesPerRow, i16 dx, i16 dy) {
  PutImageRel(sc.d, sc.bytes(std::move(bytes)), rows, bytesPerRow, dx, dy, 0, 0, 0);
}

TEST(PutImageRel, two_row_image_at_dx_8_and_dx_9) {
  struct Case {
    i16 dx;
    std::string picture;  // columns 8..23, rows 5..6
    std::vector<int> offsets;
  };
  const Case cases[] = {
      {8, "5000000000000000\n0000000500000000\n", {5 * 80 + 1, 6 * 80 + 1}},
      // One column to the right each row spans two screen bytes: (16, 6) lies in the second.
      {9, "0500000000000000\n0000000050000000\n", {5 * 80 + 1, 6 * 80 + 2}},
  };
  for (const Case& c : cases) {
    Screen sc;
    SetColor(sc.d, 3);  // code 05h: planes A800h and B800h
    const Planes before = SnapshotPlanes(sc.d);
    Put(sc, {0x80, 0x01}, 2, 1, c.dx, 5);
    EXPECT_EQ(sc.d.state.curX, c.dx);
    EXPECT_EQ(sc.d.state.curY, 5);
    EXPECT_EQ(ColorPicture(sc.d, 8, 5, 16, 2), c.picture) << "dx " << c.dx;
    EXPECT_EQ(ChangedBytes(before, SnapshotPlanes(sc.d)), InPlanes(0x05, c.offsets))
        << "dx " << c.dx;
  }
}

TEST(PutImageRel, through_the_entry_table_with_the_calling_convention) {
  Screen sc;
  SetColor(sc.d, 3);
  const FarPtr image = sc.bytes({0x80, 0x01});
  ASSERT_TRUE(sc.call("PutImageRel", {FarArg(image), WordArg(2), WordArg(1), WordArg(9), WordArg(5),
                                      WordArg(0), WordArg(0), WordArg(0)})
                  .ok());
  EXPECT_EQ(ColorPicture(sc.d, 8, 5, 16, 2), "0500000000000000\n0000000050000000\n");
  EXPECT_EQ(sc.d.state.curX, 9);
}

TEST(PutImageRel, source_in_video_memory_is_read_as_the_planes_are_written) {
  Screen sc;
  FillPlanesWithPattern(sc.d);
  const Planes before = SnapshotPlanes(sc.d);
  // Row 0 of plane A800h drawn in colour 4 (plane B000h) onto row 10.
  SetColor(sc.d, 4);
  PutImageRel(sc.d, FarPtr{0xA800, 0}, 1, 2, 0, 10, 0, 0, 0);
  EXPECT_EQ(sc.d.video.plane(1)[800], before[1][800] | before[0][0]);
  EXPECT_EQ(sc.d.video.plane(1)[801], before[1][801] | before[0][1]);
  // Plane A800h XORed with itself in place: each byte is read just before it is written.
  SetXorMode(sc.d);
  SetColor(sc.d, 1);
  MoveTo(sc.d, 0, 0);
  PutImageRel(sc.d, FarPtr{0xA800, 0}, 2, 80, 0, 0, 0, 0, 0);
  for (u16 i = 0; i < 160; ++i) ASSERT_EQ(sc.d.video.plane(0)[i], 0) << i;
  EXPECT_EQ(sc.d.video.plane(0)[160], before[0][160]);
}

// An image read from plane B800h and drawn in XOR into planes B000h and B800h of its own row,
// over the 1 MiB's windows and over separate buffers alike. Byte-aligned, the planes take the
// image in the order B800h, B000h, each reading it from its start again, byte by byte; shifted,
// each source byte is read after the screen byte before it went to every plane. So B800h's own
// changes reach what is read after them.
TEST(PutImageRel, image_in_video_memory_is_read_in_the_order_the_planes_are_written) {
  struct Case {
    i16 x;                         // 8: byte 1, aligned; 12: byte 1 shifted by 4
    std::array<u8, 4> green, red;  // bytes 0..3 of row 0 of planes B800h and B000h afterwards
  };
  const Case cases[] = {
      {8, {0xF0, 0x3C ^ 0xF0, 0x55 ^ 0x3C ^ 0xF0, 0x00}, {0x00, 0xF0, 0x3C ^ 0xF0, 0x00}},
      // v0 = F0h >> 4; v1 = F0h << 4 | (3Ch ^ 0Fh) >> 4; v2 = 33h << 4.
      {12, {0xF0, 0x3C ^ 0x0F, 0x55 ^ 0x03, 0x30}, {0x00, 0x0F, 0x03, 0x30}},
  };
  for (bool separate : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (separate ? "separate " : "flat ") << "x " << c.x);
      Screen sc;
      SeparateVideo buffers;
      if (separate) {
        MarkFlatVideo(sc.session->memory());
        sc.d.setVideoMemory(buffers.over(sc.session->memory()));
      }
      const std::array<u8, 4> start = {0xF0, 0x3C, 0x55, 0x00};
      for (u16 i = 0; i < 4; ++i) sc.d.video.plane(2)[i] = start[i];
      SetXorMode(sc.d);
      SetColor(sc.d, 6);  // code 06h: planes B000h and B800h
      MoveTo(sc.d, 0, 0);
      PutImageRel(sc.d, FarPtr{0xB800, 0}, 1, 2, c.x, 0, 0, 0, 0);
      for (u16 i = 0; i < 4; ++i) {
        EXPECT_EQ(sc.d.video.plane(2)[i], c.green[i]) << i;
        EXPECT_EQ(sc.d.video.plane(1)[i], c.red[i]) << i;
        EXPECT_EQ(sc.d.video.plane(0)[i], 0) << i;
      }
      if (separate) {
        EXPECT_EQ(sc.d.video.plane(2).base(), buffers.plane(2).data());
        EXPECT_TRUE(FlatVideoMarked(sc.session->memory()));
        EXPECT_TRUE(buffers.guardsIntact());
      }
    }
  }
}

TEST(PutImageRel, colour_7_writes_plane_E000_alone_aligned_and_unaligned) {
  for (i16 dx : {16, 19}) {
    Screen sc;
    SetColor(sc.d, 7);
    const Planes before = SnapshotPlanes(sc.d);
    Put(sc, {0xFF, 0xFF}, 1, 2, dx, 0);
    for (const PlaneByte& at : ChangedBytes(before, SnapshotPlanes(sc.d)))
      EXPECT_EQ(at.plane, 3) << at;
    EXPECT_EQ(PlanePicture(sc.d, 3, 16, 0, 20, 1),
              dx == 16 ? "################....\n" : "...################.\n");
  }
}

TEST(PutImageRel, xor_twice_restores_and_zero_bits_never_change) {
  Screen sc;
  FillPlanesWithPattern(sc.d);
  const Planes before = SnapshotPlanes(sc.d);
  SetXorMode(sc.d);
  for (i16 dx : {3, 0}) {
    MoveTo(sc.d, 40, 40);
    Put(sc, {0xA5, 0x0F, 0x3C, 0x81}, 2, 2, dx, 0);
    MoveTo(sc.d, 40, 40);
    Put(sc, {0xA5, 0x0F, 0x3C, 0x81}, 2, 2, dx, 0);
    EXPECT_EQ(SnapshotPlanes(sc.d), before) << "dx " << dx;
  }
  SetNormalMode(sc.d);
  Put(sc, {0x00, 0x00, 0x00}, 3, 1, 5, 5);
  EXPECT_EQ(SnapshotPlanes(sc.d), before);
}

TEST(PutImageRel, horizontal_cuts_remove_whole_image_bytes) {
  Screen sc;
  SetColor(sc.d, 15);
  // The left edge lies one pixel left of clipXMin: the whole first byte goes, so drawing starts
  // 8 pixels right of the left edge (screen 9).
  SetClipWindow(sc.d, 1, 0, 600, 399);
  SetOrigin(sc.d, 10, 0);
  Put(sc, {0xFF, 0xFF, 0xFF}, 1, 3, 0, 0);
  EXPECT_EQ(ColorPicture(sc.d, 8, 0, 34, 1), "000000000FFFFFFFFFFFFFFFF000000000\n");
  // Four pixels past clipXMax take the last byte with them.
  ClearPlanes(sc.d);
  SetClipWindow(sc.d, 0, 0, 19, 399);
  SetOrigin(sc.d, 0, 0);
  MoveTo(sc.d, 0, 0);
  Put(sc, {0xFF, 0xFF, 0xFF}, 1, 3, 0, 0);
  EXPECT_EQ(PlanePicture(sc.d, 0, 0, 0, 26, 1), "################..........\n");
}

TEST(PutImageRel, vertical_cuts_remove_whole_rows) {
  Screen sc;
  SetColor(sc.d, 1);
  SetClipWindow(sc.d, 0, 2, 639, 4);
  // Rows 0 and 1 lie above the window, row 5 below it; the origin maps logical row 2 to screen 0.
  Put(sc, {0x80, 0x40, 0x20, 0x10, 0x08, 0x04}, 6, 1, 0, 0);
  EXPECT_EQ(PlanePicture(sc.d, 0, 0, 0, 8, 4), "..#.....\n...#....\n....#...\n........\n");
}

TEST(PutImageRel, edges_exactly_at_the_window_minimum_draw_nothing_but_move) {
  Screen sc;
  SetClipWindow(sc.d, 16, 16, 600, 300);
  const Planes before = SnapshotPlanes(sc.d);
  Put(sc, {0xFF, 0xFF}, 2, 1, 8, 20);   // x + w = 16
  Put(sc, {0xFF, 0xFF}, 2, 1, 12, -6);  // now (20, 14): y + h = 16
  EXPECT_EQ(SnapshotPlanes(sc.d), before);
  EXPECT_EQ(sc.d.state.curX, 20);
  EXPECT_EQ(sc.d.state.curY, 14);
}

TEST(PutImageRel, scale_2_draws_at_screen_resolution_with_a_doubled_caller_extent) {
  Screen sc({.maxScale = 2});
  SetScale(sc.d, 2);
  SetColor(sc.d, 15);
  SetClipWindow(sc.d, 0, 0, 100, 100);
  const std::vector<u8> square(32, 0xFF);  // 16 x 16 pixels
  Put(sc, square, 16, 2, 0, 0);
  EXPECT_EQ(ColorPicture(sc.d, 0, 15, 17, 2), "FFFFFFFFFFFFFFFF0\n00000000000000000\n");
  // At logical x 70 the extent of 32 reaches 101, one unit past clipXMax: the right byte goes. The
  // left edge maps to pixel 35.
  ClearPlanes(sc.d);
  MoveTo(sc.d, 70, 0);
  Put(sc, square, 16, 2, 0, 0);
  EXPECT_EQ(PlanePicture(sc.d, 0, 34, 0, 18, 1), ".########.........\n");
  // Clip minimum (40, 40), image at logical (24, 40): the 16 units left of the window are 8 pixels,
  // one whole byte; what is left starts where the window starts.
  ClearPlanes(sc.d);
  SetClipWindow(sc.d, 40, 40, 100, 100);
  MoveTo(sc.d, 24, 40);
  Put(sc, square, 16, 2, 0, 0);
  EXPECT_EQ(PlanePicture(sc.d, 0, 0, 0, 10, 1), "########..\n");
  EXPECT_EQ(PlanePicture(sc.d, 0, 0, 15, 10, 2), "########..\n..........\n");
}

// Source of lastColumn 10, lastRow 4: two bytes a row, with the five bits past column 10 set so
// that only the orientations that copy whole bytes show them.
struct Source {
  static constexpr int W = 11, H = 5, Bs = 2;
  std::vector<u8> bytes;
  Source() {
    const char* rows[H] = {"#.#.....##.", "##.......#.", "...#.#....#", "#..........",
                           ".#########."};
    for (const char* r : rows) {
      u16 bits = 0x1F;  // the padding
      for (int c = 0; c < W; ++c) bits |= r[c] == '#' ? 0x8000 >> c : 0;
      bytes.push_back(static_cast<u8>(bits >> 8));
      bytes.push_back(static_cast<u8>(bits));
    }
  }
  bool at(int r, int c) const { return bytes[r * Bs + c / 8] & (0x80 >> (c % 8)); }
};

// The pixels an orientation draws, from the table of results: source (r, c) to result (row, col).
std::set<std::pair<int, int>> Oriented(const Source& s, int o, int& rows, int& bytesPerRow) {
  std::set<std::pair<int, int>> out;
  const int W = Source::W, H = Source::H;
  const bool turn = o == 1 || o == 3 || o == 5 || o == 7;
  rows = turn ? W : H;
  bytesPerRow = turn ? (H - 1) / 8 + 1 : Source::Bs;
  for (int r = 0; r < H; ++r) {
    // The whole-byte copies keep the padding bits.
    const int columns = (o == 0 || o == 6) ? 8 * Source::Bs : W;
    for (int c = 0; c < columns; ++c) {
      if (!s.at(r, c)) continue;
      const std::pair<int, int> to[8] = {
          {r, c},         {W - 1 - c, r}, {H - 1 - r, W - 1 - c}, {c, H - 1 - r},
          {r, W - 1 - c}, {c, r},         {H - 1 - r, c},         {W - 1 - c, H - 1 - r}};
      out.insert(to[o]);
    }
  }
  return out;
}

TEST(PutImageRel, every_orientation_and_the_rule_for_other_low_bytes) {
  const Source source;
  // Orientation argument, and the orientation of the table it draws.
  const std::pair<u16, int> cases[] = {{0, 0},     {1, 1},    {2, 2},     {3, 3},    {4, 4},
                                       {5, 5},     {6, 6},    {7, 7},     {8, 2},    {9, 2},
                                       {0x0B, 2},  {0x0C, 4}, {0x0D, 5},  {0x0E, 6}, {0x0F, 7},
                                       {0x101, 1}, {0xFF, 7}, {0x4400, 0}};
  for (auto [argument, o] : cases) {
    for (i16 x : {48, 53}) {
      Screen sc;
      SetColor(sc.d, 15);
      int rows = 0, bytesPerRow = 0;
      const auto expected = Oriented(source, o, rows, bytesPerRow);
      MoveTo(sc.d, x, 20);
      PutImageRel(sc.d, sc.bytes(source.bytes), static_cast<i16>(rows),
                  static_cast<i16>(bytesPerRow), 0, 0, Source::W - 1, Source::H - 1, argument);
      std::string want, got;
      for (int r = -1; r <= 16; ++r) {
        for (int c = -1; c <= 17; ++c) {
          want += expected.count({r, c}) ? '#' : '.';
          got += PixelCode(sc.d, x + c, 20 + r) == 15  ? '#'
                 : PixelCode(sc.d, x + c, 20 + r) == 0 ? '.'
                                                       : '?';
        }
        want += '\n', got += '\n';
      }
      EXPECT_EQ(got, want) << "orientation " << argument << " at x " << x;
    }
  }
}

TEST(PutImageRel, orientations_4_5_6_and_8_as_pictures) {
  struct Case {
    u16 orientation;
    std::vector<u8> source;
    i16 lastColumn, lastRow, rows, bytesPerRow;
    std::string picture;  // plane A800h, 8 x 4 from the drawing position
  };
  const Case cases[] = {
      // 6: a 3-row image drawn bottom to top.
      {6, {0xC0, 0x30, 0x0F}, 7, 2, 3, 1, "....####\n..##....\n##......\n........\n"},
      // 4: each row of an 8-pixel image reversed.
      {4, {0xC0, 0x30, 0x0F}, 7, 2, 3, 1, "......##\n....##..\n####....\n........\n"},
      // 5: the transpose of a 3 x 2 image has 3 rows.
      {5, {0xC0, 0x80}, 2, 1, 3, 1, "##......\n#.......\n........\n........\n"},
      // 8: the half turn.
      {8, {0xC0, 0x30, 0x0F}, 7, 2, 3, 1, "####....\n....##..\n......##\n........\n"},
  };
  for (const Case& c : cases) {
    Screen sc;
    SetColor(sc.d, 1);
    MoveTo(sc.d, 24, 8);
    PutImageRel(sc.d, sc.bytes(c.source), c.rows, c.bytesPerRow, 0, 0, c.lastColumn, c.lastRow,
                c.orientation);
    EXPECT_EQ(PlanePicture(sc.d, 0, 24, 8, 8, 4), c.picture) << "orientation " << c.orientation;
  }
}

TEST(OrientImage, builds_a_turn_at_offset_0_and_a_mirror_at_8192) {
  Screen sc;
  for (u16 i = 0; i < kWorkBufferBytes; ++i) sc.d.memory.store8(sc.workBuffer(), i, 0xEE);
  const std::vector<u8> source = {0xC0, 0x30, 0x0F};  // 8 x 3
  FarPtr image = sc.bytes(source);
  // Mirror only: the rows reversed at 8192, nothing at 0.
  ASSERT_TRUE(OrientImage(sc.d, image, 7, 2, 6));
  EXPECT_EQ(image, (FarPtr{sc.workBuffer(), kImageMirrorOffset}));
  EXPECT_EQ(sc.wb(0x2000), 0x0F);
  EXPECT_EQ(sc.wb(0x2001), 0x30);
  EXPECT_EQ(sc.wb(0x2002), 0xC0);
  EXPECT_EQ(sc.wb(0x2003), 0xEE);
  EXPECT_EQ(sc.wb(0), 0xEE);
  // Half turn: (7 + 9) x (2 + 9) = 176 gives 12 cleared words, the result in the first three bytes.
  image = sc.bytes(source);
  ASSERT_TRUE(OrientImage(sc.d, image, 7, 2, 2));
  EXPECT_EQ(image, (FarPtr{sc.workBuffer(), kImageTurnOffset}));
  EXPECT_EQ(sc.wb(0), 0xF0);
  EXPECT_EQ(sc.wb(1), 0x0C);
  EXPECT_EQ(sc.wb(2), 0x03);
  for (u16 i = 3; i < 24; ++i) EXPECT_EQ(sc.wb(i), 0) << i;
  EXPECT_EQ(sc.wb(24), 0xEE);
}

TEST(OrientImage, refuses_past_the_limit_and_without_a_work_buffer) {
  Screen sc;
  const FarPtr caller = sc.bytes({0xFF});
  FarPtr image = caller;
  // (lastColumn + 9) x (lastRow + 9): 65,527 is the largest allowed.
  EXPECT_TRUE(OrientImage(sc.d, image, 65527 / 9 - 9, 0, 1));
  image = caller;
  EXPECT_FALSE(OrientImage(sc.d, image, 65527 / 9 - 8, 0, 1));
  EXPECT_FALSE(OrientImage(sc.d, image, -1, 0, 1));
  EXPECT_EQ(image, caller);

  Screen closed({.open = false});
  image = closed.bytes({0xFF});
  const FarPtr before = image;
  EXPECT_FALSE(OrientImage(closed.d, image, 7, 0, 2));
  EXPECT_EQ(image, before);
}

TEST(PutImageRel, oriented_image_clips_with_the_result_rows) {
  Screen sc;
  SetColor(sc.d, 1);
  SetClipWindow(sc.d, 0, 1, 639, 399);
  // Orientation 6 of three rows: result rows C0h... reversed; the first result row (0Fh) is cut.
  PutImageRel(sc.d, sc.bytes({0xC0, 0x30, 0x0F}), 3, 1, 0, 0, 7, 2, 6);
  EXPECT_EQ(PlanePicture(sc.d, 0, 0, 0, 8, 3), "..##....\n##......\n........\n");
}

TEST(PutImageRel, extreme_values_stay_inside_the_planes_buffer_and_image) {
  for (bool open : {true, false}) {
    Screen sc({.open = open, .maxScale = static_cast<u16>(open ? 2 : 1)});
    std::mt19937 random(32);
    auto pick = [&] { return kExtremes[random() % kExtremes.size()]; };
    const FarPtr image = sc.bytes(std::vector<u8>(64, 0xFF));
    MemoryGuard guard(sc.d.memory, open ? sc.workBuffer() : 0);
    for (int i = 0; i < 1500; ++i) {
      SetClipWindow(sc.d, pick(), pick(), pick(), pick());
      SetOrigin(sc.d, pick(), pick());
      sc.d.state.scale = open && i % 3 == 0 ? 2 : 1;
      SetColor(sc.d, static_cast<u16>(i & 15));
      i % 2 ? SetXorMode(sc.d) : SetNormalMode(sc.d);
      const FarPtr at = i % 5 == 0 ? FarPtr{0xFFFF, 0xFFF0} : image;
      PutImageRel(sc.d, at, pick(), pick(), pick(), pick(), pick(), pick(),
                  static_cast<u16>(random()));
      WriteImageRows(sc.d, at, pick(), pick(), pick(), pick());
      ASSERT_EQ(guard.firstStray(), -1) << "call " << i;
    }
  }
}

}  // namespace
}  // namespace pc98drv::internal::test
