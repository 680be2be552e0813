/*
 * Feeds the same random bitmap to WriteImageRows and to a reference writer and compares the
 * outcome for each pass, colour, width and position.
 */
#include "raster/image_rows.h"

#include <gtest/gtest.h>

#include <random>

#include "raster/color.h"
#include "raster/write_mode.h"
#include "support/reference_writer.h"
#include "support/screen.h"

namespace pc98drv::internal::test {
namespace {

TEST(WriteImageRows, matches_the_reference_writer_at_every_alignment) {
  Screen sc;
  std::mt19937 random(6);
  for (const ComparisonPass& pass : kComparisonPasses) {
    StartPass(sc.d, pass);
    const Planes start = SnapshotPlanes(sc.d);
    for (int color : {1, 7, 8, 15}) {
      SetColor(sc.d, static_cast<u16>(color));
      for (int bytes : {1, 3}) {
        // The last position is 631 for one byte and 615 for three, so the row's final pixel falls
        // on column 638.
        for (int x : {0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 600, 615, 639 - 8 * bytes}) {
          const int rows = 3;
          std::vector<u8> src(rows * bytes);
          for (u8& b : src) b = static_cast<u8>(random());
          // StartPass runs once per pass, so the planes are put back here; otherwise each case
          // would draw over the pixels of the one before.
          RestorePlanes(sc.d, start);
          ReferenceWriter expected(sc.d);
          expected.imageRows(src, rows, bytes, x, 396);
          WriteImageRows(sc.d, sc.bytes(src), rows, static_cast<i16>(bytes), static_cast<i16>(x),
                         396);
          ASSERT_EQ(expected.differenceFrom(sc.d), "")
              << "x " << x << " bytes " << bytes << " colour " << color << " " << pass;
        }
      }
    }
  }
}

}  // namespace
}  // namespace pc98drv::internal::test
