// Small pictures of video memory for test expectations: rows of '.' and '#' for one plane, or
// one hexadecimal colour code per pixel.
#pragma once

#include <string>

#include "core/driver.h"

namespace pc98drv::internal::test {

// Rows y0..y0+h-1, columns x0..x0+w-1 of plane k, each row ended by '\n'.
std::string PlanePicture(const Driver& d, int k, int x0, int y0, int w, int h);
// The same area as colour codes 0-F (plane A800h bit 0 ... E000h bit 3).
std::string ColorPicture(const Driver& d, int x0, int y0, int w, int h);
int PixelCode(const Driver& d, int x, int y);
// Fills all four 32 KB windows with a pattern that no drawing produces by accident.
void FillPlanesWithPattern(Driver& d);

}  // namespace pc98drv::internal::test
