// Animated GIF pictures of a script's screen through giflib: a frame for each call after which
// the screen differs, each frame only the rectangle that changed (the rest stays from the frames
// before), palette-indexed with the 16 colours and, on request, the changed region outlined.
//
//   ScreenAnimation  the watcher that collects the frames while a script plays
//   EncodeGif        the frames as the bytes of a GIF file
#pragma once

#include <span>
#include <vector>

#include "display/screen.h"
#include "result/result.h"
#include "script/runner.h"

namespace pc98drv::internal {

inline constexpr int kMaxGifDelay = 65535;  // the GIF's delay field: 16 bits of 1/100 s
// The colour code of the outline that marks a frame's changed region: the entry after the
// screen's 16, orange, a colour the power-on palette does not have.
inline constexpr u8 kMarkCode = 16;
inline constexpr Rgb kMarkColor = {0xFF, 0x88, 0x00};

struct GifOptions {
  int delay = 20;     // each frame's time on the screen, in 1/100 s (0 .. kMaxGifDelay)
  bool mark = false;  // outline the region each call changed, just outside it
};

// One frame: the codes of the rectangle `area` of the screen; the rest of the screen stays as
// the frames before left it.
struct GifFrame {
  ScreenRect area;
  std::vector<u8> codes;  // area.width * area.height, rows top to bottom
};

// A GIF of `width` x `height` that loops for ever, each frame shown for `delay` 1/100 s.
// `palette` has at most 256 entries; the first frame covers the whole picture.
Result<std::vector<u8>> EncodeGif(int width, int height, std::span<const Rgb> palette,
                                  std::span<const GifFrame> frames, int delay);

class ScreenAnimation : public CallWatcher {
 public:
  explicit ScreenAnimation(GifOptions options) : options_(options) {}

  // The screen before the first call, which the first call's frame is compared with.
  void start(const VideoMemory& video);
  void before(const Statement&) override {}
  void after(const Statement& call, bool completed) override;

  // The frames, or one frame of the screen as it stands when no call changed it.
  const std::vector<GifFrame>& frames();
  // The GIF of the frames.
  Result<std::vector<u8>> gif();

 private:
  GifOptions options_;
  const VideoMemory* video_ = nullptr;
  std::vector<u8> planes_;  // the four plane windows after the last frame
  IndexedImage screen_;     // the screen after the last frame, without its mark
  IndexedImage shown_;      // what the GIF shows after the last frame; empty before the first
  std::vector<GifFrame> frames_;
};

}  // namespace pc98drv::internal
