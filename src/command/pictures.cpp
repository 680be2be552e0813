/*
 * Derives pictures and text from an indexed screen, working on colour codes and leaving the
 * palette to say how they look. The functions share no state and return new values, so they can be
 * chained, for example PlanePicture and then Enlarged. Regions and zooms out of range are cut to
 * fit, while a dump of the wrong size or a malformed region text is refused.
 */
#include "command/pictures.h"

#include <algorithm>
#include <charconv>

namespace pc98drv::internal {

IndexedImage Enlarged(const IndexedImage& image, int zoom) {
  zoom = std::clamp(zoom, 1, kMaxPngZoom);
  if (zoom == 1) return image;
  IndexedImage out{image.width * zoom, image.height * zoom, {}, image.palette};
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      // Integer division picks the source pixel: at zoom 3, columns 0 to 2 read column 0 and
      // columns 3 to 5 read column 1.
      out.pixels[static_cast<std::size_t>(y) * out.width + x] = image.at(x / zoom, y / zoom);
    }
  }
  return out;
}

Result<IndexedImage> ScreenFromPlanes(std::span<const u8> dump, const Palette& palette) {
  // The windows below are cut from the raw pointer without a further check, so the exact size has
  // to be established first.
  if (dump.size() != kPlanesDumpBytes) {
    return Error{"not a planes dump: " + std::to_string(dump.size()) + " bytes, not " +
                 std::to_string(kPlanesDumpBytes)};
  }
  const auto window = [&](std::size_t k) {
    return std::span<const u8, kPlaneWindow>(dump.data() + k * kPlaneWindow, kPlaneWindow);
  };
  return ScreenImage(PlaneWindows{window(0), window(1), window(2), window(3)}, palette);
}

ScreenDifference CompareScreens(const IndexedImage& a, const IndexedImage& b) {
  ScreenDifference d;
  // The box starts inside out, so the first differing pixel sets all four edges. They are
  // inclusive: differences at (3,5) and (7,5) give the box 3, 5, 5, 1.
  int x0 = b.width, y0 = b.height, x1 = -1, y1 = -1;
  for (int y = 0; y < std::min(a.height, b.height); ++y) {
    for (int x = 0; x < std::min(a.width, b.width); ++x) {
      if (a.at(x, y) == b.at(x, y)) continue;
      ++d.pixels;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  }
  if (d.pixels > 0) d.box = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  return d;
}

IndexedImage PlanePicture(const IndexedImage& screen, int plane) {
  IndexedImage out{screen.width, screen.height, {}, {{0, 0, 0}, {0xFF, 0xFF, 0xFF}}};
  out.pixels.resize(screen.pixels.size());
  for (std::size_t i = 0; i < screen.pixels.size(); ++i) {
    // Code 10 is binary 1010, so its pixel is white in planes 1 and 3 and black in planes 0 and 2.
    out.pixels[i] = static_cast<u8>(screen.pixels[i] >> plane & 1);
  }
  return out;
}

std::string PlanePictureName(const std::string& prefix, int plane) {
  static constexpr const char* kNames[4] = {"a800", "b000", "b800", "e000"};
  return prefix + "-" + kNames[plane & 3] + ".png";
}

std::string CodeRows(const IndexedImage& image, const Region& region) {
  const int x0 = std::clamp(region.x, 0, image.width);
  const int y0 = std::clamp(region.y, 0, image.height);
  // The sum is formed in long long because x + width may exceed an int. In a picture 640 wide, x
  // 630 with width 80 ends at 640 and gives 10 characters a row. The lower bound x0 keeps the end
  // from falling before the start.
  const int x1 = static_cast<int>(
      std::clamp<long long>(static_cast<long long>(region.x) + region.width, x0, image.width));
  const int y1 = static_cast<int>(
      std::clamp<long long>(static_cast<long long>(region.y) + region.height, y0, image.height));
  std::string out;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) out.push_back("0123456789abcdef"[image.at(x, y) & 15]);
    out.push_back('\n');
  }
  return out;
}

std::optional<Region> ParseRegion(std::string_view text) {
  int values[4] = {};
  for (int i = 0; i < 4; ++i) {
    // from_chars skips no spaces and accepts no plus sign, so "10, 20,80,25" is refused; a number
    // too large for an int is reported through ec.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), values[i]);
    if (ec != std::errc{} || values[i] < 0) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    if (i < 3) {
      if (text.empty() || text[0] != ',') return std::nullopt;
      text.remove_prefix(1);
    }
  }
  // Text left after the fourth number, such as a fifth field, makes the whole region invalid.
  if (!text.empty() || values[2] < 1 || values[3] < 1) return std::nullopt;
  return Region{values[0], values[1], values[2], values[3]};
}

}  // namespace pc98drv::internal
