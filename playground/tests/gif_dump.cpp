// gif_dump FILE: decodes an animated GIF with giflib and writes to standard output a line
// `WIDTH HEIGHT COLOURS FRAMES LOOPS` (LOOPS from the NETSCAPE2.0 block, -1 without one), a line of
// each frame's delay in hundredths of a second, then the global palette as COLOURS r g b bytes,
// then each frame as the whole picture then shows it, one code per pixel, rows top to bottom: a
// frame is drawn over what the one before left, as its disposal says. The browser tests read the
// page's animation so, and that of `pc98drv run --gif`.
#include <gif_lib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Frame {
  int delay = 0;         // hundredths of a second
  int disposal = 0;      // what becomes of the frame before the next one is drawn
  int transparent = -1;  // the code that leaves the pixel under it, or -1
};

Frame FrameControl(const SavedImage& image) {
  Frame f;
  GraphicsControlBlock gcb;
  for (int k = 0; k < image.ExtensionBlockCount; ++k) {
    const ExtensionBlock& e = image.ExtensionBlocks[k];
    if (e.Function != GRAPHICS_EXT_FUNC_CODE) continue;
    if (DGifExtensionToGCB(e.ByteCount, e.Bytes, &gcb) != GIF_OK) continue;
    f.delay = gcb.DelayTime;
    f.disposal = gcb.DisposalMode;
    f.transparent = gcb.TransparentColor;
  }
  return f;
}

int Loops(const GifFileType& gif) {
  if (gif.ImageCount == 0) return -1;
  const SavedImage& first = gif.SavedImages[0];
  for (int k = 0; k + 1 < first.ExtensionBlockCount; ++k) {
    const ExtensionBlock& e = first.ExtensionBlocks[k];
    const ExtensionBlock& data = first.ExtensionBlocks[k + 1];
    if (e.Function == APPLICATION_EXT_FUNC_CODE && e.ByteCount == 11 &&
        std::memcmp(e.Bytes, "NETSCAPE2.0", 11) == 0 && data.ByteCount == 3 && data.Bytes[0] == 1) {
      return data.Bytes[1] | data.Bytes[2] << 8;
    }
  }
  return -1;
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "gif_dump: %s\n", what.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return std::fprintf(stderr, "usage: gif_dump FILE\n"), 1;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(argv[1], &error);
  if (gif == nullptr) return Fail(GifErrorString(error));
  if (DGifSlurp(gif) != GIF_OK) return Fail(GifErrorString(gif->Error));
  if (gif->SColorMap == nullptr) return Fail("no global colour table");
  const int width = gif->SWidth, height = gif->SHeight;
  std::vector<Frame> frames;
  std::printf("%d %d %d %d %d\n", width, height, gif->SColorMap->ColorCount, gif->ImageCount,
              Loops(*gif));
  for (int i = 0; i < gif->ImageCount; ++i) {
    frames.push_back(FrameControl(gif->SavedImages[i]));
    std::printf(i ? " %d" : "%d", frames.back().delay);
  }
  std::printf("\n");
  for (int c = 0; c < gif->SColorMap->ColorCount; ++c) {
    const GifColorType& rgb = gif->SColorMap->Colors[c];
    const unsigned char bytes[3] = {rgb.Red, rgb.Green, rgb.Blue};
    std::fwrite(bytes, 1, 3, stdout);
  }
  std::vector<unsigned char> screen(static_cast<std::size_t>(width) * height,
                                    static_cast<unsigned char>(gif->SBackGroundColor));
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& d = image.ImageDesc;
    if (d.ColorMap != nullptr)
      return Fail("frame " + std::to_string(i) + " has a colour table of its own");
    if (d.Left < 0 || d.Top < 0 || d.Left + d.Width > width || d.Top + d.Height > height)
      return Fail("frame " + std::to_string(i) + " lies outside the picture");
    const std::vector<unsigned char> before = screen;
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        const int code = image.RasterBits[static_cast<std::size_t>(y) * d.Width + x];
        if (code != frames[i].transparent)
          screen[static_cast<std::size_t>(d.Top + y) * width + d.Left + x] =
              static_cast<unsigned char>(code);
      }
    }
    std::fwrite(screen.data(), 1, screen.size(), stdout);
    if (frames[i].disposal == DISPOSE_BACKGROUND) {
      for (int y = 0; y < d.Height; ++y)
        std::memset(&screen[static_cast<std::size_t>(d.Top + y) * width + d.Left],
                    gif->SBackGroundColor, d.Width);
    } else if (frames[i].disposal == DISPOSE_PREVIOUS) {
      screen = before;
    }
  }
  DGifCloseFile(gif, &error);
  return std::fflush(stdout) == 0 ? 0 : 2;
}
