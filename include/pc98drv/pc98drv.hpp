// SPDX-License-Identifier: MIT
//
// pc98drv.hpp: the C++ interface of pc98drv, the PC-9801 640 x 400 16-colour display driver as
// high-level emulation. C++20; header-only over the C interface (pc98drv.h), so both behave
// alike and the library's binary interface stays the C one. Link with pc98drv::pc98drv
// (find_package(pc98drv CONFIG)) or -lpc98drv.
//
//   Driver       the driver over guest memory: its own 1 MiB and the built-in machine models,
//                or the caller's memory (std::span of at least 1 MiB) and, optionally, the
//                caller's Services; the image, the hand-shake, DispatchTrap for an emulator's
//                int F1h hook, call() by index, the 52 entries as typed member functions, the
//                screen as codes or RGBA and what changed on it, save states (saveState,
//                restoreState) and the call recorder (setRecorder)
//   Services     the platform services an emulator answers with its own code
//   BuildImage   the driver image, ImageParagraphs its load size
//   StateSize    the size of every save state
//
// Errors: what the guest gets wrong is a value (DispatchTrap returns an Error); what the
// program gets wrong (an entry called before an image is bound, memory under 1 MiB, a buffer
// too small, a file that is no image, a save state it cannot restore) throws pc98drv::Failure.
// Threads: one Driver, one thread at a time; Drivers are independent.
#pragma once

#include <pc98drv/pc98drv.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace pc98drv {
// The interface's own namespace, inline: users write pc98drv::Driver.
inline namespace api {

inline constexpr std::size_t kMemorySize = 0x100000;  // the real-mode address space
inline constexpr int kScreenWidth = PC98DRV_SCREEN_WIDTH;
inline constexpr int kScreenHeight = PC98DRV_SCREEN_HEIGHT;
inline constexpr int kEntryCount = PC98DRV_ENTRY_COUNT;
inline constexpr int kInitDriver = PC98DRV_INIT_DRIVER;  // InitDriver where an index is asked

enum class Error : int {
  Ok = PC98DRV_OK,
  Argument = PC98DRV_ERROR_ARGUMENT,
  NoMemory = PC98DRV_ERROR_NO_MEMORY,
  BufferSize = PC98DRV_ERROR_BUFFER_SIZE,
  BadImage = PC98DRV_ERROR_BAD_IMAGE,
  NoImage = PC98DRV_ERROR_NO_IMAGE,
  NotAnEntry = PC98DRV_ERROR_NOT_AN_ENTRY,
  WordCount = PC98DRV_ERROR_WORD_COUNT,
  Dos = PC98DRV_ERROR_DOS,
  State = PC98DRV_ERROR_STATE,                 // short, corrupt or no state at all
  StateVersion = PC98DRV_ERROR_STATE_VERSION,  // a state of another format version
  StateSegment = PC98DRV_ERROR_STATE_SEGMENT,  // a state of an image at another segment
};

inline const char* ErrorText(Error error) {
  return pc98drv_strerror(static_cast<pc98drv_error>(error));
}

class Failure : public std::runtime_error {
 public:
  explicit Failure(Error error) : std::runtime_error(ErrorText(error)), error_(error) {}
  Error error() const { return error_; }

 private:
  Error error_;
};

namespace detail {
inline void Check(pc98drv_error e) {
  if (e != PC98DRV_OK) throw Failure(static_cast<Error>(e));
}
}  // namespace detail

struct Version {
  unsigned major = 0, minor = 0, patch = 0;
};
// The library's version at run time; PC98DRV_VERSION (pc98drv/version.h) is the headers'.
inline Version LibraryVersion() {
  Version v;
  pc98drv_version(&v.major, &v.minor, &v.patch);
  return v;
}

// A far address as it is written, SSSS:OOOO.
struct FarPtr {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  friend bool operator==(const FarPtr&, const FarPtr&) = default;
};

using Registers = pc98drv_registers;  // AX..DI, SP, CS, DS, ES, SS, IP, FLAGS

struct DosResult {
  bool carry = false;    // the function failed
  std::uint16_t ax = 0;  // segment, or the DOS error code
  std::uint16_t bx = 0;  // largest size available, where reported
};

// The platform services of an emulator. Every function has a default that behaves as a
// platform without that service (DOS memory requests fail with error 8, free with 9, the rest
// does nothing), so a subclass overrides what it has. Called only inside the Driver's calls.
class Services {
 public:
  virtual ~Services() = default;
  virtual DosResult dosAllocate(std::uint16_t paragraphs) {  // 48h
    (void)paragraphs;
    return {true, 8, 0};
  }
  virtual DosResult dosFree(std::uint16_t segment) {  // 49h
    (void)segment;
    return {true, 9, 0};
  }
  virtual DosResult dosResize(std::uint16_t segment, std::uint16_t paragraphs) {  // 4Ah
    (void)segment, (void)paragraphs;
    return {true, 8, 0};
  }
  virtual void dosPrint(std::uint16_t ds, std::uint16_t dx) { (void)ds, (void)dx; }  // 09h
  virtual void displayBios(std::uint8_t ah, std::uint16_t bx, std::uint16_t cx,
                           std::uint16_t ds) {  // int 18h
    (void)ah, (void)bx, (void)cx, (void)ds;
  }
  virtual void portOut(std::uint16_t port, std::uint8_t value) { (void)port, (void)value; }
  virtual void interruptFlag(bool enabled) { (void)enabled; }  // cli, sti
};

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;  // screen pixels
  friend bool operator==(const Rect&, const Rect&) = default;
};

enum class PixelFormat { Codes = PC98DRV_PIXELS_CODES, Rgba = PC98DRV_PIXELS_RGBA };

// What changed on the screen (Driver::takeChanges): the bounding rectangle of the changed plane
// bytes (x and width multiples of 8; empty when nothing changed) and a flag for every row.
struct Changes {
  Rect area;
  std::array<std::uint8_t, PC98DRV_SCREEN_HEIGHT> rows = {};
  bool empty() const { return area.width == 0; }
};

// The driver image, a DOS MZ executable.
inline std::vector<std::uint8_t> BuildImage() {
  std::size_t size = 0;
  pc98drv_build_image(nullptr, 0, &size);
  std::vector<std::uint8_t> image(size);
  detail::Check(pc98drv_build_image(image.data(), image.size(), &size));
  return image;
}

// The paragraphs a block needs to load `image`; throws Failure(BadImage) for no such image.
inline std::uint16_t ImageParagraphs(std::span<const std::uint8_t> image) {
  std::uint16_t paragraphs = 0;
  detail::Check(pc98drv_image_paragraphs(image.data(), image.size(), &paragraphs));
  return paragraphs;
}

// The size of every save state (Driver::saveState), in bytes.
inline std::size_t StateSize() {
  return pc98drv_state_size();
}

// One line of a call script, without its line end (Driver::setRecorder).
using LineSink = std::function<void(std::string_view line)>;

class Driver {
 public:
  // Its own 1 MiB and the built-in machine models (DOS arena 0100h..9FFFh).
  Driver() { detail::Check(pc98drv_create(nullptr, 0, nullptr, &handle_)); }
  // The caller's memory, at least 1 MiB, kept alive by it; the built-in models, whose DOS lays
  // its arena into that memory.
  explicit Driver(std::span<std::uint8_t> memory) {
    detail::Check(pc98drv_create(memory.data(), memory.size(), nullptr, &handle_));
  }
  // The caller's memory and services; both outlive the Driver.
  Driver(std::span<std::uint8_t> memory, Services& services) {
    pc98drv_services s = {};
    s.size = sizeof s;
    s.user = &services;
    s.dos_allocate = [](void* u, std::uint16_t n) {
      return ToC(static_cast<Services*>(u)->dosAllocate(n));
    };
    s.dos_free = [](void* u, std::uint16_t seg) {
      return ToC(static_cast<Services*>(u)->dosFree(seg));
    };
    s.dos_resize = [](void* u, std::uint16_t seg, std::uint16_t n) {
      return ToC(static_cast<Services*>(u)->dosResize(seg, n));
    };
    s.dos_print = [](void* u, std::uint16_t ds, std::uint16_t dx) {
      static_cast<Services*>(u)->dosPrint(ds, dx);
    };
    s.display_bios = [](void* u, std::uint8_t ah, std::uint16_t bx, std::uint16_t cx,
                        std::uint16_t ds) {
      static_cast<Services*>(u)->displayBios(ah, bx, cx, ds);
    };
    s.port_out = [](void* u, std::uint16_t port, std::uint8_t value) {
      static_cast<Services*>(u)->portOut(port, value);
    };
    s.interrupt_flag = [](void* u, int on) { static_cast<Services*>(u)->interruptFlag(on != 0); };
    detail::Check(pc98drv_create(memory.data(), memory.size(), &s, &handle_));
  }
  Driver(Driver&& other) noexcept
      : handle_(std::exchange(other.handle_, nullptr)), recorder_(std::move(other.recorder_)) {}
  Driver& operator=(Driver&& other) noexcept {
    std::swap(handle_, other.handle_);
    std::swap(recorder_, other.recorder_);
    return *this;
  }
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;
  ~Driver() { pc98drv_destroy(handle_); }

  pc98drv_driver* handle() const { return handle_; }  // for the C interface

  // ---- guest memory and the image ----

  std::span<std::uint8_t> memory() const {
    std::size_t size = 0;
    std::uint8_t* bytes = pc98drv_memory(handle_, &size);
    return {bytes, size};
  }
  // The planes of A800h, B000h, B800h and E000h (8000h bytes each) and the text layer of A000h
  // (4000h bytes, or none to keep it in the 1 MiB) in the caller's memory instead of the 1 MiB's
  // windows, for every access of the driver from now on (pc98drv_set_video_memory). The caller
  // keeps them alive. Throws Failure(Argument), changing nothing, for a shorter buffer.
  void setVideoMemory(const std::array<std::span<std::uint8_t>, 4>& planes,
                      std::span<std::uint8_t> text = {}) {
    pc98drv_video_memory video = {};
    video.size = sizeof video;
    for (std::size_t k = 0; k < planes.size(); ++k) {
      if (planes[k].size() < 0x8000) throw Failure(Error::Argument);
      video.planes[k] = planes[k].data();
    }
    if (!text.empty() && text.size() < 0x4000) throw Failure(Error::Argument);
    video.text = text.empty() ? nullptr : text.data();
    detail::Check(pc98drv_set_video_memory(handle_, &video));
  }
  // Back to the 1 MiB's own windows.
  void setVideoMemory() { detail::Check(pc98drv_set_video_memory(handle_, nullptr)); }
  // A block from the driver's DOS; throws Failure(Dos) when it refuses.
  std::uint16_t allocateBlock(std::uint16_t paragraphs) {
    std::uint16_t segment = 0;
    detail::Check(pc98drv_allocate_block(handle_, paragraphs, &segment));
    return segment;
  }
  // Places the image at segment:0000, relocated, and binds the driver to it (a fresh state).
  void loadImage(std::span<const std::uint8_t> image, std::uint16_t segment) {
    detail::Check(pc98drv_load_image(handle_, image.data(), image.size(), segment));
  }
  // Binds the driver to an image the guest loaded itself at segment:0000.
  void attachImage(std::uint16_t segment) { detail::Check(pc98drv_attach_image(handle_, segment)); }
  // Where guest code far-calls entry `index`, or InitDriver for kInitDriver.
  FarPtr entryAddress(int index) const {
    FarPtr p;
    detail::Check(pc98drv_entry_address(handle_, index, &p.segment, &p.offset));
    return p;
  }

  // ---- calls ----

  // The hand-shake with the parameter block at `paramBlock` (caller magic at +6); returns the
  // resident size in paragraphs.
  std::uint16_t InitDriver(FarPtr paramBlock) {
    std::uint16_t resident = 0;
    detail::Check(pc98drv_init_driver(handle_, paramBlock.segment, paramBlock.offset, &resident));
    return resident;
  }
  // The emulator's int F1h hook (pc98drv_trap): registers at the trap, IP at the index byte; on
  // return AX, DX, IP and IF are the ones to write back. Error::NotAnEntry: stop the guest.
  Error DispatchTrap(Registers& registers) {
    return static_cast<Error>(pc98drv_trap(handle_, &registers));
  }
  // Entry `index` with its argument words as pushed (a far address: segment, offset); returns
  // DX:AX.
  std::uint32_t call(int index, std::span<const std::uint16_t> words) {
    std::uint32_t result = 0;
    detail::Check(pc98drv_call(handle_, index, words.data(), words.size(), &result));
    return result;
  }

  // ---- save states and recording ----

  // The driver's own state (pc98drv_save_state), StateSize() bytes to keep beside the guest
  // memory's save. Not the SaveState entry, which keeps part of the graphics state inside the
  // driver. Throws Failure(NoImage) before an image is bound.
  std::vector<std::uint8_t> saveState() const {
    std::vector<std::uint8_t> state(StateSize());
    std::size_t written = 0;
    detail::Check(pc98drv_save_state(handle_, state.data(), state.size(), &written));
    state.resize(written);
    return state;
  }
  // Restores a state saveState gave, after the guest memory is back and with the image at the
  // segment it had (attachImage on a fresh Driver). All or nothing: throws Failure(State,
  // StateVersion, StateSegment or NoImage) and the driver keeps its state.
  void restoreState(std::span<const std::uint8_t> state) {
    detail::Check(pc98drv_restore_state(handle_, state.data(), state.size()));
  }
  // Hands every entry call from now on, and the hand-shake, to `sink` as lines of a call script
  // that `pc98drv run` replays (pc98drv_set_recorder); each call starts a new recording, and an
  // empty sink stops it. The sink runs inside the Driver's calls; it must not call this Driver,
  // and an exception leaving it ends the program.
  void setRecorder(LineSink sink) {
    if (!sink) {
      detail::Check(pc98drv_set_recorder(handle_, nullptr, nullptr));
      recorder_.reset();
      return;
    }
    auto held = std::make_unique<LineSink>(std::move(sink));
    detail::Check(pc98drv_set_recorder(
        handle_,
        [](void* user, const char* line, std::size_t length) noexcept {
          (*static_cast<LineSink*>(user))(std::string_view(line, length));
        },
        held.get()));
    recorder_ = std::move(held);
  }

  // ---- the entries, in table order; coordinates are signed words ----

  std::uint16_t OpenGraphics(FarPtr segmentWord, std::uint16_t maxScale, FarPtr status) {
    return static_cast<std::uint16_t>(Entry(0, segmentWord, maxScale, status));
  }
  void CloseGraphics() { Entry(1); }
  std::uint16_t OpenBuffers(FarPtr segmentWord, std::uint16_t maxScale, FarPtr status) {
    return static_cast<std::uint16_t>(Entry(2, segmentWord, maxScale, status));
  }
  void ReleaseBuffers() { Entry(3); }
  FarPtr GetWorkBuffer() {
    const std::uint32_t r = Entry(4);
    return {static_cast<std::uint16_t>(r >> 16), static_cast<std::uint16_t>(r)};
  }
  void ShowSignOn() { Entry(5); }
  void GetScreenLimits(FarPtr lastColumnWord, FarPtr lastRowWord) {
    Entry(6, lastColumnWord, lastRowWord);
  }
  std::uint8_t GetColor() { return static_cast<std::uint8_t>(Entry(7)); }
  void SetColor(std::uint16_t color) { Entry(8, color); }
  std::uint16_t GetScale() { return static_cast<std::uint16_t>(Entry(9)); }
  void SetScale(std::uint16_t divisor) { Entry(10, divisor); }
  void SetClipWindow(std::int16_t xmin, std::int16_t ymin, std::int16_t xmax, std::int16_t ymax) {
    Entry(11, xmin, ymin, xmax, ymax);
  }
  void SetOrigin(std::int16_t x, std::int16_t y) { Entry(12, x, y); }
  void SetCursor(std::uint16_t show, std::int16_t x, std::int16_t y) { Entry(13, show, x, y); }
  void SetCursorStyle(std::uint16_t style, std::int16_t size) { Entry(14, style, size); }
  void SaveState() { Entry(15); }
  void RestoreState() { Entry(16); }
  void DrawArc(std::int16_t cx, std::int16_t cy, std::int16_t sx, std::int16_t sy, std::int16_t ex,
               std::int16_t ey, std::int16_t r, std::int16_t w) {
    Entry(17, cx, cy, sx, sy, ex, ey, r, w);
  }
  void NoOperation(std::uint16_t a, std::uint16_t b, std::uint16_t c) { Entry(18, a, b, c); }
  void BoldLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    Entry(19, x1, y1, x2, y2);
  }
  void BoldLineRel(std::int16_t dx, std::int16_t dy) { Entry(20, dx, dy); }
  void DrawOval(std::int16_t x, std::int16_t y, std::int16_t rx, std::int16_t ry,
                std::uint16_t fill) {
    Entry(21, x, y, rx, ry, fill);
  }
  void DrawOvalRel(std::int16_t dx, std::int16_t dy, std::int16_t rx, std::int16_t ry,
                   std::uint16_t fill) {
    Entry(22, dx, dy, rx, ry, fill);
  }
  void DashedLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    Entry(23, x1, y1, x2, y2);
  }
  void DashedLineRel(std::int16_t dx, std::int16_t dy) { Entry(24, dx, dy); }
  void DotGrid(std::int16_t spacing) { Entry(25, spacing); }
  void DotGridAt(std::int16_t spacing, std::int16_t xOffset, std::int16_t yOffset) {
    Entry(26, spacing, xOffset, yOffset);
  }
  void PlotPoints(std::int16_t count, FarPtr list) { Entry(27, count, list); }
  void Line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    Entry(28, x1, y1, x2, y2);
  }
  void LineRel(std::int16_t dx, std::int16_t dy) { Entry(29, dx, dy); }
  void MoveTo(std::int16_t x, std::int16_t y) { Entry(30, x, y); }
  void MoveRel(std::int16_t dx, std::int16_t dy) { Entry(31, dx, dy); }
  void PutImageRel(FarPtr image, std::int16_t rows, std::int16_t bytesPerRow, std::int16_t dx,
                   std::int16_t dy, std::int16_t lastColumn, std::int16_t lastRow,
                   std::uint16_t orientation) {
    Entry(32, image, rows, bytesPerRow, dx, dy, lastColumn, lastRow, orientation);
  }
  void DrawCText(std::int16_t lengthLimit, FarPtr text, std::int16_t x, std::int16_t y) {
    Entry(33, lengthLimit, text, x, y);
  }
  void DrawCTextRel(std::int16_t lengthLimit, FarPtr text, std::int16_t dx, std::int16_t dy) {
    Entry(34, lengthLimit, text, dx, dy);
  }
  void DrawCTextSized(std::int16_t lengthLimit, FarPtr text, std::int16_t x, std::int16_t y,
                      std::int16_t size) {
    Entry(35, lengthLimit, text, x, y, size);
  }
  void DrawCTextSizedRel(std::int16_t lengthLimit, FarPtr text, std::int16_t dx, std::int16_t dy,
                         std::int16_t size) {
    Entry(36, lengthLimit, text, dx, dy, size);
  }
  void DrawText(FarPtr text, std::int16_t x, std::int16_t y) { Entry(37, text, x, y); }
  void DrawTextRel(FarPtr text, std::int16_t dx, std::int16_t dy) { Entry(38, text, dx, dy); }
  void DrawTextSized(FarPtr text, std::int16_t x, std::int16_t y, std::int16_t size) {
    Entry(39, text, x, y, size);
  }
  void DrawTextSizedRel(FarPtr text, std::int16_t dx, std::int16_t dy, std::int16_t size) {
    Entry(40, text, dx, dy, size);
  }
  void ThickLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                 std::int16_t width, std::uint16_t endMode) {
    Entry(41, x1, y1, x2, y2, width, endMode);
  }
  void ThickLineRel(std::int16_t dx, std::int16_t dy, std::int16_t width, std::uint16_t endMode) {
    Entry(42, dx, dy, width, endMode);
  }
  void EraseRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    Entry(43, x1, y1, x2, y2);
  }
  void FillRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    Entry(44, x1, y1, x2, y2);
  }
  void InvertRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    Entry(45, x1, y1, x2, y2);
  }
  void SetHighlightXorMode() { Entry(46); }
  void SetNormalMode() { Entry(47); }
  void SetXorMode() { Entry(48); }
  void SaveRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    Entry(49, x1, y1, x2, y2);
  }
  void RestoreRect() { Entry(50); }
  void DumpBand(std::int16_t y, std::int16_t rows, FarPtr descriptor) {
    Entry(51, y, rows, descriptor);
  }

  // ---- the screen ----

  // The pixels of `area` (the whole screen when null), row r at out[r * stride]; stride 0 is
  // width times the pixel size.
  void readScreen(PixelFormat format, std::span<std::uint8_t> out, const Rect* area = nullptr,
                  std::size_t stride = 0) const {
    pc98drv_rect r = {};
    if (area != nullptr) r = {area->x, area->y, area->width, area->height};
    detail::Check(pc98drv_read_screen(handle_, static_cast<pc98drv_pixel_format>(format),
                                      area != nullptr ? &r : nullptr, out.data(), out.size(),
                                      stride));
  }
  // The whole screen: 640 x 400 codes, or 640 x 400 RGBA pixels.
  std::vector<std::uint8_t> screen(PixelFormat format) const {
    std::vector<std::uint8_t> out(std::size_t{kScreenWidth} * kScreenHeight *
                                  static_cast<std::size_t>(format));
    readScreen(format, out);
    return out;
  }
  // What changed on the screen since the last takeChanges (pc98drv_take_changes).
  Changes takeChanges() {
    Changes c;
    pc98drv_rect r = {};
    detail::Check(pc98drv_take_changes(handle_, &r, c.rows.data(), c.rows.size()));
    c.area = {r.x, r.y, r.width, r.height};
    return c;
  }

 private:
  static pc98drv_dos_result ToC(const DosResult& r) {
    return {static_cast<std::uint16_t>(r.carry ? 1 : 0), r.ax, r.bx};
  }

  // Argument words as the host pushes them: a far address as segment, then offset.
  struct Words {
    std::array<std::uint16_t, 9> w = {};
    std::size_t n = 0;
    void add(std::int16_t v) { w[n++] = static_cast<std::uint16_t>(v); }
    void add(std::uint16_t v) { w[n++] = v; }
    void add(FarPtr p) {
      w[n++] = p.segment;
      w[n++] = p.offset;
    }
  };
  template <class... A>
  std::uint32_t Entry(int index, A... args) {
    Words words;
    (words.add(args), ...);
    return call(index, std::span<const std::uint16_t>(words.w.data(), words.n));
  }

  pc98drv_driver* handle_ = nullptr;
  std::unique_ptr<LineSink> recorder_;  // the sink the C interface's recorder calls
};

}  // namespace api
}  // namespace pc98drv
