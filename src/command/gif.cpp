/*
 * Records a screen as it changes and encodes the steps as a looping GIF through giflib.
 * ScreenAnimation takes a starting state, then compares video memory after each statement and
 * keeps a frame only when a visible pixel changed. Frames after the first hold just the rectangle
 * that differs from what the viewer already sees, so they depend on their order and on earlier
 * frames staying in place. EncodeGif knows nothing of this and writes the frames it is given.
 */
#include "command/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "command/pictures.h"

namespace pc98drv::internal {
namespace {

constexpr std::size_t kPlanesBytes = std::size_t{4} * kPlaneWindow;

std::vector<u8> PlaneCopy(const VideoMemory& video) {
  std::vector<u8> out(kPlanesBytes);
  for (int k = 0; k < 4; ++k) {
    std::memcpy(&out[std::size_t{kPlaneWindow} * k], video.plane(k).base(), kPlaneWindow);
  }
  return out;
}

// Corners of a rectangle, inclusive; empty when x0 > x1.
struct Box {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  bool empty() const { return x0 > x1; }
  void take(int x, int y) {
    if (empty()) {
      *this = {x, y, x, y};
      return;
    }
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  // Two opposite corners are enough to cover a box. An empty one must be skipped, or its default
  // corners would be taken as real points.
  void take(const Box& b) {
    if (b.empty()) return;
    take(b.x0, b.y0);
    take(b.x1, b.y1);
  }
  // The corners are inclusive, hence the + 1: x0 = 3 and x1 = 5 give a width of 3.
  ScreenRect rect() const { return {x0, y0, x1 - x0 + 1, y1 - y0 + 1}; }
};

// The smallest box holding the pixels where `a` and `b` differ.
Box Differences(const IndexedImage& a, const IndexedImage& b) {
  const ScreenRect r = CompareScreens(a, b).box;
  if (r.width == 0) return {};
  return {r.x, r.y, r.x + r.width - 1, r.y + r.height - 1};
}

// The outline one pixel outside `box`; a side that would lie off the picture is left out, so
// that the outline never covers what changed.
void Outline(IndexedImage& image, const Box& box) {
  const auto put = [&](int x, int y) {
    if (x >= 0 && y >= 0 && x < image.width && y < image.height) {
      image.pixels[static_cast<std::size_t>(y) * image.width + x] = kMarkCode;
    }
  };
  // The horizontal sides include the corners, so the loop below only needs the rows of the box
  // itself.
  for (int x = box.x0 - 1; x <= box.x1 + 1; ++x) {
    put(x, box.y0 - 1);
    put(x, box.y1 + 1);
  }
  for (int y = box.y0; y <= box.y1; ++y) {
    put(box.x0 - 1, y);
    put(box.x1 + 1, y);
  }
}

// Codes are stored row by row without padding; EncodeGif finds row y at y * width.
GifFrame FrameOf(const IndexedImage& image, const ScreenRect& area) {
  GifFrame frame{area, {}};
  frame.codes.reserve(static_cast<std::size_t>(area.width) * area.height);
  for (int y = area.y; y < area.y + area.height; ++y) {
    for (int x = area.x; x < area.x + area.width; ++x) frame.codes.push_back(image.at(x, y));
  }
  return frame;
}

// The write callback for giflib, which takes a return value other than `count` as a failed write.
// UserData is the vector given to EGifOpen.
int CollectBytes(GifFileType* gif, const GifByteType* bytes, int count) {
  auto* out = static_cast<std::vector<u8>*>(gif->UserData);
  out->insert(out->end(), bytes, bytes + count);
  return count;
}

Error GifError(int code) {
  const char* text = GifErrorString(code);
  return Error{std::string("cannot write the GIF: ") + (text != nullptr ? text : "giflib error")};
}

}  // namespace

Result<std::vector<u8>> EncodeGif(int width, int height, std::span<const Rgb> palette,
                                  std::span<const GifFrame> frames, int delay) {
  // 16 colours need 16 entries and 17 need 32; the spare ones stay black, and colours past 256 are
  // dropped.
  int entries = 2;  // a colour map holds a power of two, 2 .. 256
  while (entries < static_cast<int>(palette.size()) && entries < 256) entries *= 2;
  std::vector<GifColorType> colors(static_cast<std::size_t>(entries), GifColorType{0, 0, 0});
  for (std::size_t i = 0; i < palette.size() && i < colors.size(); ++i) {
    colors[i] = {palette[i].r, palette[i].g, palette[i].b};
  }
  std::vector<u8> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, CollectBytes, &error);
  if (gif == nullptr) return GifError(error);
  // Closes the file on every path; giflib frees its own state there.
  const auto close = [&](std::optional<Error> failure) -> Result<std::vector<u8>> {
    // Closing writes the GIF's trailer into `out`, so `out` may be moved only afterwards. An
    // earlier failure is reported in preference to one from closing.
    int closeError = 0;
    const bool closed = EGifCloseFile(gif, &closeError) == GIF_OK;
    if (failure) return *failure;
    if (!closed) return GifError(closeError);
    return std::move(out);
  };
  // Selects GIF89a, which the extension blocks below need; it must come before the screen
  // descriptor, as the version is written with it.
  EGifSetGifVersion(gif, true);
  ColorMapObject* map = GifMakeMapObject(entries, colors.data());
  if (map == nullptr) return close(Error{"cannot write the GIF: no memory for its colour map"});
  const int screenDesc = EGifPutScreenDesc(gif, width, height, 8, 0, map);
  // giflib keeps its own copy of the map, so it is freed before the result is checked and neither
  // path leaks it.
  GifFreeMapObject(map);
  if (screenDesc != GIF_OK) return close(GifError(gif->Error));
  // Loop for ever: the application extension browsers and viewers read.
  static constexpr GifByteType kLoop[] = {1, 0, 0};
  if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
      EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") != GIF_OK ||
      EGifPutExtensionBlock(gif, 3, kLoop) != GIF_OK || EGifPutExtensionTrailer(gif) != GIF_OK) {
    return close(GifError(gif->Error));
  }
  for (const GifFrame& f : frames) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;  // each frame draws over the ones before
    control.UserInputFlag = false;
    control.DelayTime = std::clamp(delay, 0, kMaxGifDelay);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) !=
            GIF_OK ||
        EGifPutImageDesc(gif, f.area.x, f.area.y, f.area.width, f.area.height, false, nullptr) !=
            GIF_OK) {
      return close(GifError(gif->Error));
    }
    // EGifPutLine takes a row it may modify, so each one is copied out of the const frame.
    std::vector<GifPixelType> row(static_cast<std::size_t>(f.area.width));
    for (int y = 0; y < f.area.height; ++y) {
      std::copy_n(f.codes.begin() + static_cast<std::ptrdiff_t>(y) * f.area.width, f.area.width,
                  row.begin());
      if (EGifPutLine(gif, row.data(), f.area.width) != GIF_OK) {
        return close(GifError(gif->Error));
      }
    }
  }
  return close(std::nullopt);
}

void ScreenAnimation::start(const VideoMemory& video) {
  // Only the address is kept; the video memory must outlive the calls to after() and frames().
  video_ = &video;
  planes_ = PlaneCopy(video);
  screen_ = ScreenImage(video);
  shown_ = {};
  frames_.clear();
}

void ScreenAnimation::after(const Statement&, bool) {
  if (video_ == nullptr) return;
  std::vector<u8> planes = PlaneCopy(*video_);
  // Comparing raw planes first avoids drawing a screen after statements that left video memory
  // alone.
  if (planes == planes_) return;
  IndexedImage screen = ScreenImage(*video_);
  const Box changed = Differences(screen_, screen);
  if (changed.empty()) return;  // bits outside the 640 x 400 the screen shows
  // The outline goes on a copy. screen_ stays unmarked, so the next comparison sees real changes
  // and not the old outline.
  IndexedImage target = screen;
  if (options_.mark) Outline(target, changed);
  if (shown_.pixels.empty()) {
    frames_.push_back(FrameOf(target, kWholeScreen));
  } else {
    // Compared with what was last shown, outline included, so the frame also erases the previous
    // outline as it draws the new one.
    Box area = Differences(shown_, target);
    area.take(changed);
    frames_.push_back(FrameOf(target, area.rect()));
  }
  planes_ = std::move(planes);
  screen_ = std::move(screen);
  shown_ = std::move(target);
}

const std::vector<GifFrame>& ScreenAnimation::frames() {
  // When nothing visible changed, the GIF still gets one frame of the whole screen; before start()
  // the list stays empty.
  if (frames_.empty() && video_ != nullptr) {
    frames_.push_back(FrameOf(ScreenImage(*video_), kWholeScreen));
  }
  return frames_;
}

Result<std::vector<u8>> ScreenAnimation::gif() {
  std::vector<Rgb> palette(kPowerOnPalette.begin(), kPowerOnPalette.end());
  // Appended last, so its index, the size of the power-on palette, has to equal kMarkCode.
  if (options_.mark) palette.push_back(kMarkColor);
  return EncodeGif(kScreenWidth, kScreenHeight, palette, frames(), options_.delay);
}

}  // namespace pc98drv::internal
