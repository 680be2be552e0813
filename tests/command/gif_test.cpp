// `run --gif`: a frame for each call that changed the screen, each frame the rectangle it
// changed, the 16 colours (and the outline's colour with --gif-mark), the delay asked for; the
// file read back with giflib's decoder.
#include "command/gif.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "command/exit_codes.h"
#include "command/run_command.h"
#include "support/output_dir.h"

namespace pc98drv::internal {
namespace {

struct Frame {
  int x = 0, y = 0, width = 0, height = 0;
  int delay = -1;
  std::vector<u8> codes;
  // Rows of the frame's own codes from (x0, y0) of the frame, w x h: '.' for 0, hex digits,
  // 'm' for the mark.
  std::string rows(int x0, int y0, int w, int h) const {
    std::string out;
    for (int r = y0; r < y0 + h; ++r) {
      for (int c = x0; c < x0 + w; ++c) {
        const u8 code = codes[static_cast<std::size_t>(r) * width + c];
        out.push_back(code == 0 ? '.' : code == kMarkCode ? 'm' : "0123456789abcdef"[code & 15]);
      }
      out.push_back('\n');
    }
    return out;
  }
};

struct Decoded {
  int width = 0, height = 0;
  std::vector<Rgb> colors;
  bool loops = false;
  std::vector<Frame> frames;
};

Decoded ReadGif(const std::string& path) {
  Decoded d;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  EXPECT_NE(gif, nullptr) << GifErrorString(error);
  if (gif == nullptr) return d;
  EXPECT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
  d.width = gif->SWidth;
  d.height = gif->SHeight;
  for (int i = 0; gif->SColorMap != nullptr && i < gif->SColorMap->ColorCount; ++i) {
    const GifColorType c = gif->SColorMap->Colors[i];
    d.colors.push_back({c.Red, c.Green, c.Blue});
  }
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    Frame f{image.ImageDesc.Left,
            image.ImageDesc.Top,
            image.ImageDesc.Width,
            image.ImageDesc.Height,
            -1,
            {}};
    GraphicsControlBlock control{};
    if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) f.delay = control.DelayTime;
    f.codes.assign(image.RasterBits, image.RasterBits + f.width * f.height);
    for (int k = 0; k < image.ExtensionBlockCount; ++k) {
      const ExtensionBlock& b = image.ExtensionBlocks[k];
      if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
          std::string(reinterpret_cast<const char*>(b.Bytes), 11) == "NETSCAPE2.0") {
        d.loops = true;
      }
    }
    d.frames.push_back(std::move(f));
  }
  DGifCloseFile(gif, &error);
  return d;
}

// A white rectangle, a call that draws nothing, then a line in colour 9 across row 0.
constexpr const char* kTwoChanges =
    "OpenGraphics * 1 *\nSetClipWindow 0 0 639 399\nSetColor 15\nFillRect 2 2 4 3\n"
    "SetColor 9\nGetColor\nLine 0 0 3 0\n";

struct GifTest : test::OutputDirTest {
  Decoded Run(const char* text, GifOptions options) {
    RunFiles files{script(text), "", "", "", path("log.txt")};
    files.gif = path("s.gif");
    files.gifOptions = options;
    EXPECT_EQ(RunCommand(files, out, err), kExitOk) << err.str();
    return ReadGif(files.gif);
  }
};

TEST_F(GifTest, a_frame_per_changing_call_each_the_rectangle_it_changed) {
  const Decoded gif = Run(kTwoChanges, {7, false});
  EXPECT_EQ(gif.width, 640);
  EXPECT_EQ(gif.height, 400);
  EXPECT_TRUE(gif.loops);
  ASSERT_EQ(gif.colors.size(), 16u);
  for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(gif.colors[i], kPowerOnPalette[i]) << i;
  ASSERT_EQ(gif.frames.size(), 2u);  // OpenGraphics, SetColor and GetColor change nothing
  const Frame& first = gif.frames[0];
  EXPECT_EQ((std::array{first.x, first.y, first.width, first.height}),
            (std::array{0, 0, 640, 400}));
  EXPECT_EQ(first.delay, 7);
  EXPECT_EQ(first.rows(0, 0, 6, 5),
            "......\n"
            "......\n"
            "..fff.\n"
            "..fff.\n"
            "......\n");
  const Frame& second = gif.frames[1];
  EXPECT_EQ((std::array{second.x, second.y, second.width, second.height}),
            (std::array{0, 0, 4, 1}));
  EXPECT_EQ(second.delay, 7);
  EXPECT_EQ(second.rows(0, 0, 4, 1), "9999\n");
}

// The outline lies just outside what changed and is taken away by the next frame; a side that
// would lie off the screen is left out rather than drawn over the change.
TEST_F(GifTest, marks_outline_the_change_and_the_next_frame_takes_them_away) {
  const Decoded gif = Run(kTwoChanges, {20, true});
  ASSERT_EQ(gif.colors.size(), 32u);
  EXPECT_EQ(gif.colors[kMarkCode], kMarkColor);
  ASSERT_EQ(gif.frames.size(), 2u);
  EXPECT_EQ(gif.frames[0].rows(0, 0, 7, 6),
            ".......\n"
            ".mmmmm.\n"
            ".mfffm.\n"
            ".mfffm.\n"
            ".mmmmm.\n"
            ".......\n");
  const Frame& second = gif.frames[1];
  EXPECT_EQ((std::array{second.x, second.y, second.width, second.height}),
            (std::array{0, 0, 6, 5}));
  EXPECT_EQ(second.rows(0, 0, 6, 5),
            "9999m.\n"
            "mmmmm.\n"
            "..fff.\n"
            "..fff.\n"
            "......\n");
}

TEST_F(GifTest, a_script_that_changes_nothing_gives_one_frame_of_the_screen) {
  const Decoded gif = Run("OpenGraphics * 1 *\nSetColor 3\n", {});
  ASSERT_EQ(gif.frames.size(), 1u);
  EXPECT_EQ(gif.frames[0].width, 640);
  EXPECT_EQ(gif.frames[0].delay, 20);
  EXPECT_EQ(gif.frames[0].rows(0, 0, 3, 1), "...\n");
}

}  // namespace
}  // namespace pc98drv::internal
