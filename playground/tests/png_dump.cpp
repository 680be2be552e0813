// png_dump FILE: decodes a palette-indexed PNG with libpng (through the project's reader) and
// writes to standard output a line `WIDTH HEIGHT COLOURS`, then the palette as COLOURS r g b
// bytes, then one code per pixel, rows top to bottom. The browser tests read pictures so, the
// page's downloads and `pc98drv run --png` alike.
#include <cstdio>

#include "command/png.h"

int main(int argc, char** argv) {
  if (argc != 2) return std::fprintf(stderr, "usage: png_dump FILE\n"), 1;
  const pc98drv::internal::Result<pc98drv::internal::IndexedImage> image =
      pc98drv::internal::ReadPng(argv[1]);
  if (!image) return std::fprintf(stderr, "%s\n", image.error().text().c_str()), 2;
  std::printf("%d %d %zu\n", image->width, image->height, image->palette.size());
  for (const pc98drv::internal::Rgb& c : image->palette) {
    const unsigned char rgb[3] = {c.r, c.g, c.b};
    std::fwrite(rgb, 1, 3, stdout);
  }
  std::fwrite(image->pixels.data(), 1, image->pixels.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 2;
}
