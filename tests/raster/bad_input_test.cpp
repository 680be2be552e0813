// The raster routines called outside their contract: they may draw nonsense, but every byte they
// change lies in a plane's 32 KB window.
#include <gtest/gtest.h>

#include "raster/line.h"
#include "raster/pixels.h"
#include "support/screen.h"

namespace pc98drv::internal {
namespace {

using test::kExtremes;

TEST(RasterBadInput, raster_routines_outside_their_contract_stay_in_the_planes) {
  test::Screen screen({.maxScale = 2, .window = false});
  Driver& d = screen.d;
  test::MemoryGuard guard(d.memory, 0, kPlaneWindow);
  for (i16 x1 : kExtremes) {
    for (i16 y1 : kExtremes) {
      RasterLine(d, x1, y1, static_cast<i16>(x1 + 3), 399);
      RasterLine(d, x1, y1, x1, static_cast<i16>(y1 - 5));  // a column given bottom to top
      RasterLine(d, x1, y1, static_cast<i16>(x1 - 9), y1);  // a row given right to left
      WritePixel(d, x1, y1);
      FillRectPixels(d, x1, y1, 639, 399);
      EraseRectPixels(d, x1, y1, static_cast<i16>(x1 + 1000), static_cast<i16>(y1 + 2));
    }
  }
  EXPECT_EQ(guard.firstStray(), -1) << "raster routines";
}

}  // namespace
}  // namespace pc98drv::internal
