// Extreme arguments for the rectangle, line and scale entries: they may draw nonsense, but every
// byte they change lies in a plane's 32 KB window (or the scale table block for SetScale).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "display/scale.h"
#include "raster/color.h"
#include "raster/line.h"
#include "raster/pixels.h"
#include "raster/write_mode.h"
#include "shapes/line.h"
#include "shapes/rect.h"
#include "support/driver_fixture.h"

namespace pc98drv {
namespace {

class BadInputTest : public test::DriverTest {
 protected:
  BadInputTest() {
    Open(2);
    tableStart = u32{d.state.scaleTableSeg} * 16;
    tableEnd = tableStart + 161u * 16;
    snapshot.assign(session->memory().data(), session->memory().data() + kMemorySize);
  }
  bool allowed(u32 linear, bool tableToo) const {
    for (u16 seg : kPlaneSegments) {
      if (linear >= u32{seg} * 16 && linear < u32{seg} * 16 + 0x8000) return true;
    }
    return tableToo && linear >= tableStart && linear < tableEnd;
  }
  // Fails for the first changed byte outside the allowed places, then takes a new snapshot.
  void checkWrites(const std::string& what, bool tableToo = false) {
    const u8* now = session->memory().data();
    for (u32 i = 0; i < kMemorySize; ++i) {
      if (now[i] != snapshot[i] && !allowed(i, tableToo)) {
        FAIL() << what << " wrote linear " << std::hex << i;
      }
    }
    snapshot.assign(now, now + kMemorySize);
  }
  u32 tableStart = 0, tableEnd = 0;
  std::vector<u8> snapshot;
};

const i16 kExtremes[] = {-32768, -32767, -1000, -1,  0,    1,     7,
                         399,    400,    639,   640, 1000, 32766, 32767};

TEST_F(BadInputTest, extreme_rectangles_lines_windows_and_divisors_stay_in_the_planes) {
  std::mt19937 random(1991);
  auto pick = [&] { return kExtremes[random() % std::size(kExtremes)]; };
  for (int round = 0; round < 400; ++round) {
    SetClipWindow(d, pick(), pick(), pick(), pick());
    SetOrigin(d, pick(), pick());
    const u16 divisors[] = {1, 2, 3, 0, 0x8000, 0xFFFF};
    SetScale(d, divisors[random() % std::size(divisors)]);
    checkWrites("SetScale", true);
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
    checkWrites("drawing entry in round " + std::to_string(round));
  }
}

TEST_F(BadInputTest, raster_routines_outside_their_contract_stay_in_the_planes) {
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
  checkWrites("raster routines");
}

}  // namespace
}  // namespace pc98drv
