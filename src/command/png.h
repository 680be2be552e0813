// Palette-indexed PNG pictures through libpng: the codes are kept and the palette attached, so a
// screenshot can be read back code for code.
#pragma once

#include <string>
#include <vector>

#include "display/screen.h"
#include "result/result.h"

namespace pc98drv::internal {

// Writes `image` with a bit depth of 4 for up to 16 palette entries, otherwise 8.
Result<Ok> WritePng(const std::string& path, const IndexedImage& image);
// The same PNG as bytes, for a file written later or for standard output.
Result<std::vector<u8>> EncodePng(const IndexedImage& image);
// Reads a palette-indexed PNG of any bit depth into one code per pixel with its palette.
Result<IndexedImage> ReadPng(const std::string& path);

}  // namespace pc98drv::internal
