// Pictures made from a run's screen for people to look at: enlarged, one plane at a time, or
// read back from a planes dump, and a region as rows of colour codes for a terminal.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "display/screen.h"
#include "result/result.h"

namespace pc98drv::internal {

inline constexpr int kMaxPngZoom = 8;
inline constexpr std::size_t kPlanesDumpBytes = 4u * kPlaneWindow;  // as `run --planes` writes

// Each pixel as a zoom x zoom square (nearest neighbour); zoom 1 gives the picture unchanged.
IndexedImage Enlarged(const IndexedImage& image, int zoom);

// The 640 x 400 screen held in a planes dump, as ScreenImage reads it from memory.
Result<IndexedImage> ScreenFromPlanes(std::span<const u8> dump,
                                      const Palette& palette = kPowerOnPalette);

// Pixels whose codes differ, and the smallest rectangle holding them (empty when none).
struct ScreenDifference {
  long pixels = 0;
  ScreenRect box = {};
};
ScreenDifference CompareScreens(const IndexedImage& a, const IndexedImage& b);

// Plane k (0 A800h, 1 B000h, 2 B800h, 3 E000h) of the screen: black where its bit is clear, white
// where it is set.
IndexedImage PlanePicture(const IndexedImage& screen, int plane);
// The names `--png-planes PREFIX` gives the four pictures: PREFIX-a800.png and so on.
std::string PlanePictureName(const std::string& prefix, int plane);

// A region of a picture of codes 0..15, one line per row and one character 0-9, a-f per pixel.
// The region is cut to the picture.
struct Region {
  int x = 0, y = 0, width = 80, height = 25;
};
std::string CodeRows(const IndexedImage& image, const Region& region);
// Reads "X,Y,W,H" with W and H at least 1; nullopt when the text is no such region.
std::optional<Region> ParseRegion(std::string_view text);

}  // namespace pc98drv::internal
