// SPDX-License-Identifier: MIT
//
// pc98drv.hpp: the C++ interface of pc98drv, the PC-9801 640 x 400 16-colour display driver as
// high-level emulation. C++20; header-only over the C interface (pc98drv.h), so both behave
// alike and the library's binary interface stays the C one. Link with pc98drv::pc98drv
// (find_package(pc98drv CONFIG)) or -lpc98drv.
//
//   Driver       the driver over guest memory: its own 1 MiB and the built-in machine models,
//                or the caller's memory (std::span of at least 1 MiB) and, optionally, the
//                caller's Services; the image, the hand-shake InitDriver, trap() for an
//                emulator's int F1h hook, call() by index, the 52 entries as typed member
//                functions, the screen in the emulator's pixel format and palette and what
//                changed on it, the driver's save states (saveDriverState, restoreDriverState)
//                and the call recorder (setRecorder)
//   Services     the platform services an emulator answers with its own code
//   Palette      16 colours (pc98drv_palette); PowerOnPalette() the display's at power-on
//   BuildImage   the driver image, ImageParagraphs its load size
//   StateSize    the size of every save state
//
// Names: the driver's own routines keep the names of its entry table, in capitalised words:
// the 52 entries (Line, SaveState, GetScreenLimits) and the hand-shake InitDriver, with the
// arguments named as `pc98drv entries` names them. Every other public call, the library's own
// around them, is in lower camel case (loadImage, trap, saveDriverState) and never takes an
// entry's name in another case. Types and free functions are capitalised words, constants kName.
//
// Errors: what the guest gets wrong is a value (trap returns an Error); what the program gets
// wrong (an entry called before an image is bound, memory under 1 MiB, a buffer too small, a
// file that is no image, a save state it cannot restore) throws pc98drv::Failure.
// Threads: one Driver, one thread at a time; Drivers are independent. Versions, byte order: as
// pc98drv.h says; this header's names may change with a minor version before 1.0.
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
#include <type_traits>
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
  Busy = PC98DRV_ERROR_BUSY,                   // called from a callback of the same driver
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
// The throw is a call of its own, so that a call's success path stays a compare and a branch.
[[noreturn]] inline void Fail(pc98drv_error e) { throw Failure(static_cast<Error>(e)); }
inline void Check(pc98drv_error e) {
  if (e != PC98DRV_OK) [[unlikely]] Fail(e);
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

// How a screen read writes each pixel (pc98drv_pixel_format): packed formats as native words.
enum class PixelFormat {
  Codes = PC98DRV_PIXELS_CODES,        // 1 byte: the 4-bit code
  Rgb565 = PC98DRV_PIXELS_RGB565,      // std::uint16_t rrrrrggggggbbbbb
  Rgba8888 = PC98DRV_PIXELS_RGBA8888,  // bytes R, G, B, FFh
  Rgba = Rgba8888,
  Xrgb8888 = PC98DRV_PIXELS_XRGB8888,  // std::uint32_t 0x00RRGGBB
  Bgra8888 = PC98DRV_PIXELS_BGRA8888,  // bytes B, G, R, FFh
};
constexpr std::size_t PixelBytes(PixelFormat format) {
  return PC98DRV_PIXEL_BYTES(static_cast<int>(format));
}

// 16 colours, 4 bits a gun as the palette registers hold them (gunBits 4) or 8.
using Palette = pc98drv_palette;
// The display's palette at power-on (4 bits a gun).
inline const Palette& PowerOnPalette() {
  return *pc98drv_power_on_palette();
}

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

// The size of every save state (Driver::saveDriverState), in bytes.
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
  Error trap(Registers& registers) {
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
  std::vector<std::uint8_t> saveDriverState() const {
    std::vector<std::uint8_t> state(StateSize());
    std::size_t written = 0;
    detail::Check(pc98drv_save_state(handle_, state.data(), state.size(), &written));
    state.resize(written);
    return state;
  }
  // Restores a state saveDriverState gave, after the guest memory is back and with the image at
  // the segment it had (attachImage on a fresh Driver). All or nothing: throws Failure(State,
  // StateVersion, StateSegment or NoImage) and the driver keeps its state.
  void restoreDriverState(std::span<const std::uint8_t> state) {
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

  // The 52 entries, in table order: a far address is a FarPtr, a word the std::int16_t or
  // std::uint16_t the entry reads it as, a low byte a std::uint16_t of which the entry reads
  // the low 8 bits.
  // ---- the entries, written from the entry table by `make docs`: do not edit ----

  // OpenGraphics (entry 0): allocates the work buffer and scale table, enters 640 x 400 16-colour
  // graphics, clears the screens, sets divisor 1 and the normal mode
  //   segment: receives the work buffer's segment
  //   maxScale: largest zoom divisor to be used; 1 allocates no scale table
  //   status: receives 0, 8 (no memory for the scale table) or the DOS error code
  //   returns: always 0
  std::uint16_t OpenGraphics(FarPtr segment, std::uint16_t maxScale, FarPtr status) {
    return static_cast<std::uint16_t>(EntryResult<PC98DRV_ENTRY_OPEN_GRAPHICS>(segment, maxScale,
        status));
  }

  // CloseGraphics (entry 1): clears the screens, brings the text screen back and frees both blocks
  void CloseGraphics() {
    Entry<PC98DRV_ENTRY_CLOSE_GRAPHICS>();
  }

  // OpenBuffers (entry 2): allocates the work buffer and scale table without touching the display,
  // and selects the normal mode
  //   segment: receives the work buffer's segment
  //   maxScale: largest zoom divisor to be used; 1 allocates no scale table
  //   status: receives 0, 8 (no memory for the scale table) or the DOS error code
  //   returns: always 0
  std::uint16_t OpenBuffers(FarPtr segment, std::uint16_t maxScale, FarPtr status) {
    return static_cast<std::uint16_t>(EntryResult<PC98DRV_ENTRY_OPEN_BUFFERS>(segment, maxScale,
        status));
  }

  // ReleaseBuffers (entry 3): frees the scale table and the work buffer
  void ReleaseBuffers() {
    Entry<PC98DRV_ENTRY_RELEASE_BUFFERS>();
  }

  // GetWorkBuffer (entry 4): returns the address of the 16,384-byte work buffer
  //   returns: the work buffer's far address; 0000:0000 when none is allocated
  FarPtr GetWorkBuffer() {
    return ToFar(EntryResult<PC98DRV_ENTRY_GET_WORK_BUFFER>());
  }

  // ShowSignOn (entry 5): writes the driver's name and version at the top left of the screen,
  // whatever the clip window
  void ShowSignOn() {
    Entry<PC98DRV_ENTRY_SHOW_SIGN_ON>();
  }

  // GetScreenLimits (entry 6): writes the last screen column and row
  //   maxX: receives the last column, 639
  //   maxY: receives the last row, 399
  void GetScreenLimits(FarPtr maxX, FarPtr maxY) {
    Entry<PC98DRV_ENTRY_GET_SCREEN_LIMITS>(maxX, maxY);
  }

  // GetColor (entry 7): returns the current colour index
  //   returns: the colour index, 15 at load (15 for every colour under the highlight map)
  std::uint8_t GetColor() {
    return static_cast<std::uint8_t>(EntryResult<PC98DRV_ENTRY_GET_COLOR>());
  }

  // SetColor (entry 8): selects the drawing colour
  //   color: colour index 0..15 (low byte; 16..255 are ignored); 7 and 8 select codes 8 and 7
  void SetColor(std::uint16_t color) {
    Entry<PC98DRV_ENTRY_SET_COLOR>(color);
  }

  // GetScale (entry 9): returns the zoom divisor
  //   returns: the divisor in force, 1 after OpenGraphics
  std::uint16_t GetScale() {
    return static_cast<std::uint16_t>(EntryResult<PC98DRV_ENTRY_GET_SCALE>());
  }

  // SetScale (entry 10): sets the zoom divisor, logical units per screen pixel
  //   divisor: 1, or one the scale table holds: up to the maxScale given to OpenGraphics
  void SetScale(std::uint16_t divisor) {
    Entry<PC98DRV_ENTRY_SET_SCALE>(divisor);
  }

  // SetClipWindow (entry 11): sets the clip window; at load it is the single point (0, 0)
  //   xmin: left edge, logical units, inclusive
  //   ymin: top edge, logical units, inclusive
  //   xmax: right edge, logical units, inclusive
  //   ymax: bottom edge, logical units, inclusive
  void SetClipWindow(std::int16_t xmin, std::int16_t ymin, std::int16_t xmax, std::int16_t ymax) {
    Entry<PC98DRV_ENTRY_SET_CLIP_WINDOW>(xmin, ymin, xmax, ymax);
  }

  // SetOrigin (entry 12): sets the screen pixel onto which the clip window's top-left corner is
  // mapped
  //   x: screen column of (xmin, ymin), 0..639
  //   y: screen row of (xmin, ymin), 0..399
  void SetOrigin(std::int16_t x, std::int16_t y) {
    Entry<PC98DRV_ENTRY_SET_ORIGIN>(x, y);
  }

  // SetCursor (entry 13): shows the cursor at (x, y), moves it there, or hides it; neither style
  // follows the colour or the write mode
  //   show: 0 hides the cursor, any other value shows it. The crosshair is drawn in XOR, inverting
  //       two bars, and hiding inverts them again. The arrow is stamped over the screen and hidden
  //       by putting back the bytes it covered when shown (its save-under): what was drawn under it
  //       meanwhile is undone there
  //   x: the arrow's tip or the crosshair's centre, logical units
  //   y: the arrow's tip or the crosshair's centre, logical units
  void SetCursor(std::uint16_t show, std::int16_t x, std::int16_t y) {
    Entry<PC98DRV_ENTRY_SET_CURSOR>(show, x, y);
  }

  // SetCursorStyle (entry 14): chooses arrow or crosshair; a visible cursor is removed
  //   style: 0 the 8 x 15 arrow (white, outlined in black; its tip at the position), any other
  //       value the crosshair (two bars inverted in XOR)
  //   size: half-length of the crosshair's bars, logical units
  void SetCursorStyle(std::uint16_t style, std::int16_t size) {
    Entry<PC98DRV_ENTRY_SET_CURSOR_STYLE>(style, size);
  }

  // SaveState (entry 15): copies colour, divisor, current position, clip window and origin aside
  void SaveState() {
    Entry<PC98DRV_ENTRY_SAVE_STATE>();
  }

  // RestoreState (entry 16): brings back what SaveState copied, the colour through SetColor
  void RestoreState() {
    Entry<PC98DRV_ENTRY_RESTORE_STATE>();
  }

  // DrawArc (entry 17): fills the part of a ring between two directions, on the side of the
  // centre's vertical line that both directions point to
  //   cx: x of the centre, logical units
  //   cy: y of the centre, logical units
  //   sx: x of any point in the start direction. Both directions right of the centre (sx and ex at
  //       least cx) draw on the right side, both left (at most cx) on the left; one on each side
  //       draws nothing
  //   sy: y of that point. When both directions are vertical (sx = ex = cx), a start above the end
  //       draws the right half, a start below it the left half
  //   ex: x of any point in the end direction. There is no turning sense: the arc covers the rows
  //       between the two directions, whichever comes first
  //   ey: y of any point in the end direction
  //   r: inner radius, logical units; 0 or less draws nothing
  //   w: line width, made odd; the outer radius is r + w - 1
  void DrawArc(std::int16_t cx, std::int16_t cy, std::int16_t sx, std::int16_t sy, std::int16_t ex,
               std::int16_t ey, std::int16_t r, std::int16_t w) {
    Entry<PC98DRV_ENTRY_DRAW_ARC>(cx, cy, sx, sy, ex, ey, r, w);
  }

  // NoOperation (entry 18): does nothing but remove its three words
  //   ignored1: any word; removed and not used
  //   ignored2: any word; removed and not used
  //   ignored3: any word; removed and not used
  void NoOperation(std::uint16_t ignored1, std::uint16_t ignored2, std::uint16_t ignored3) {
    Entry<PC98DRV_ENTRY_NO_OPERATION>(ignored1, ignored2, ignored3);
  }

  // BoldLine (entry 19): draws a line as three strokes one pixel apart; the position ends at (x2,
  // y2)
  //   x1: x of the start point (or left edge), logical units
  //   y1: y of the start point (or top edge), logical units
  //   x2: x of the end point (or right edge), logical units
  //   y2: y of the end point (or bottom edge), logical units
  void BoldLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    Entry<PC98DRV_ENTRY_BOLD_LINE>(x1, y1, x2, y2);
  }

  // BoldLineRel (entry 20): draws a bold line from the current position and moves it to the end
  //   dx: x of the end point relative to the current position
  //   dy: y of the end point relative to the current position
  void BoldLineRel(std::int16_t dx, std::int16_t dy) {
    Entry<PC98DRV_ENTRY_BOLD_LINE_REL>(dx, dy);
  }

  // DrawOval (entry 21): draws a circle (rx = ry) or two half circles of radius min(rx, ry) joined
  // by straight sides
  //   x: x of the centre, logical units
  //   y: y of the centre, logical units
  //   rx: horizontal radius, logical units
  //   ry: vertical radius, logical units
  //   fill: 0 draws the outline, any other value fills
  void DrawOval(std::int16_t x, std::int16_t y, std::int16_t rx, std::int16_t ry,
                std::uint16_t fill) {
    Entry<PC98DRV_ENTRY_DRAW_OVAL>(x, y, rx, ry, fill);
  }

  // DrawOvalRel (entry 22): DrawOval with the centre given relative to the current position
  //   dx: x of the centre relative to the current position
  //   dy: y of the centre relative to the current position
  //   rx: horizontal radius, logical units
  //   ry: vertical radius, logical units
  //   fill: 0 draws the outline, any other value fills
  void DrawOvalRel(std::int16_t dx, std::int16_t dy, std::int16_t rx, std::int16_t ry,
                   std::uint16_t fill) {
    Entry<PC98DRV_ENTRY_DRAW_OVAL_REL>(dx, dy, rx, ry, fill);
  }

  // DashedLine (entry 23): draws a line of 2-pixel dashes and gaps; the position ends at (x2, y2)
  //   x1: x of the start point (or left edge), logical units
  //   y1: y of the start point (or top edge), logical units
  //   x2: x of the end point (or right edge), logical units
  //   y2: y of the end point (or bottom edge), logical units
  void DashedLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    Entry<PC98DRV_ENTRY_DASHED_LINE>(x1, y1, x2, y2);
  }

  // DashedLineRel (entry 24): draws a dashed line from the current position and moves it to the end
  //   dx: x of the end point relative to the current position
  //   dy: y of the end point relative to the current position
  void DashedLineRel(std::int16_t dx, std::int16_t dy) {
    Entry<PC98DRV_ENTRY_DASHED_LINE_REL>(dx, dy);
  }

  // DotGrid (entry 25): puts a grid of dots over the clip window from its top-left corner
  //   spacing: distance between dots, logical units
  void DotGrid(std::int16_t spacing) {
    Entry<PC98DRV_ENTRY_DOT_GRID>(spacing);
  }

  // DotGridAt (entry 26): puts a grid of dots over the clip window from an offset
  //   spacing: distance between dots, logical units
  //   xOffset: first column's distance from xmin, logical units
  //   yOffset: first row's distance from ymin, logical units
  void DotGridAt(std::int16_t spacing, std::int16_t xOffset, std::int16_t yOffset) {
    Entry<PC98DRV_ENTRY_DOT_GRID_AT>(spacing, xOffset, yOffset);
  }

  // PlotPoints (entry 27): plots a list of points; the current position is kept
  //   count: pairs in the list, the base pair included
  //   list: x, y words: the base point, then offsets from it; (0, 0) ends the list
  void PlotPoints(std::int16_t count, FarPtr list) {
    Entry<PC98DRV_ENTRY_PLOT_POINTS>(count, list);
  }

  // Line (entry 28): draws a solid line; the position ends at (x2, y2)
  //   x1: x of the start point (or left edge), logical units
  //   y1: y of the start point (or top edge), logical units
  //   x2: x of the end point (or right edge), logical units
  //   y2: y of the end point (or bottom edge), logical units
  void Line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    Entry<PC98DRV_ENTRY_LINE>(x1, y1, x2, y2);
  }

  // LineRel (entry 29): draws a solid line from the current position and moves it to the end
  //   dx: x of the end point relative to the current position
  //   dy: y of the end point relative to the current position
  void LineRel(std::int16_t dx, std::int16_t dy) {
    Entry<PC98DRV_ENTRY_LINE_REL>(dx, dy);
  }

  // MoveTo (entry 30): sets the current position
  //   x: logical units
  //   y: logical units
  void MoveTo(std::int16_t x, std::int16_t y) {
    Entry<PC98DRV_ENTRY_MOVE_TO>(x, y);
  }

  // MoveRel (entry 31): moves the current position
  //   dx: added to x, wrapping at 16 bits
  //   dy: added to y, wrapping at 16 bits
  void MoveRel(std::int16_t dx, std::int16_t dy) {
    Entry<PC98DRV_ENTRY_MOVE_REL>(dx, dy);
  }

  // PutImageRel (entry 32): moves the position by (dx, dy) and draws a one-bit image there, one
  // pixel per screen pixel
  //   image: rows top to bottom, 1 bit a pixel, bit 7 leftmost; 1 draws
  //   rows: rows of the image as drawn
  //   bytesPerRow: bytes a row of the image as drawn; it is 8 x that wide
  //   dx: x of the top-left corner relative to the current position
  //   dy: y of the top-left corner relative to the current position
  //   lastColumn: source width - 1 (orientations other than 0)
  //   lastRow: source height - 1 (orientations other than 0)
  //   orientation: 0 as stored, 1 a quarter turn counter-clockwise, 2 a half turn, 3 a quarter turn
  //       clockwise, 4 mirrored left to right, 5 about the main diagonal, 6 top to bottom, 7 about
  //       the other diagonal. A source of two rows ab/cd is drawn as: 0 ab/cd, 1 bd/ac, 2 dc/ba, 3
  //       ca/db, 4 ba/dc, 5 ac/bd, 6 cd/ab, 7 db/ca
  void PutImageRel(FarPtr image, std::int16_t rows, std::int16_t bytesPerRow, std::int16_t dx,
                   std::int16_t dy, std::int16_t lastColumn, std::int16_t lastRow,
                   std::uint16_t orientation) {
    Entry<PC98DRV_ENTRY_PUT_IMAGE_REL>(image, rows, bytesPerRow, dx, dy, lastColumn, lastRow,
        orientation);
  }

  // DrawCText (entry 33): draws a NUL-terminated string in the 8 x 8 font (at divisor 1 only)
  //   lengthLimit: draws at most lengthLimit + 1 characters (255 at most): a limit of 4 draws 5
  //   text: the characters, ended by a 00h byte
  //   x: left end of the first character's bottom row, logical units
  //   y: the characters' bottom row, logical units
  void DrawCText(std::int16_t lengthLimit, FarPtr text, std::int16_t x, std::int16_t y) {
    Entry<PC98DRV_ENTRY_DRAW_C_TEXT>(lengthLimit, text, x, y);
  }

  // DrawCTextRel (entry 34): DrawCText at an offset from the current position
  //   lengthLimit: draws at most lengthLimit + 1 characters (255 at most): a limit of 4 draws 5
  //   text: the characters, ended by a 00h byte
  //   dx: x of the text's start relative to the current position
  //   dy: y of the text's start relative to the current position
  void DrawCTextRel(std::int16_t lengthLimit, FarPtr text, std::int16_t dx, std::int16_t dy) {
    Entry<PC98DRV_ENTRY_DRAW_C_TEXT_REL>(lengthLimit, text, dx, dy);
  }

  // DrawCTextSized (entry 35): draws a NUL-terminated string in the stroke font at any size
  //   lengthLimit: draws at most lengthLimit + 1 characters (255 at most): a limit of 4 draws 5
  //   text: the characters, ended by a 00h byte
  //   x: left end of the first character's bottom row, logical units
  //   y: the characters' bottom row, logical units
  //   size: units per font step (8 x size a character); negative: a column downwards
  void DrawCTextSized(std::int16_t lengthLimit, FarPtr text, std::int16_t x, std::int16_t y,
                      std::int16_t size) {
    Entry<PC98DRV_ENTRY_DRAW_C_TEXT_SIZED>(lengthLimit, text, x, y, size);
  }

  // DrawCTextSizedRel (entry 36): DrawCTextSized at an offset from the current position
  //   lengthLimit: draws at most lengthLimit + 1 characters (255 at most): a limit of 4 draws 5
  //   text: the characters, ended by a 00h byte
  //   dx: x of the text's start relative to the current position
  //   dy: y of the text's start relative to the current position
  //   size: units per font step (8 x size a character); negative: a column downwards
  void DrawCTextSizedRel(std::int16_t lengthLimit, FarPtr text, std::int16_t dx, std::int16_t dy,
                         std::int16_t size) {
    Entry<PC98DRV_ENTRY_DRAW_C_TEXT_SIZED_REL>(lengthLimit, text, dx, dy, size);
  }

  // DrawText (entry 37): draws a length-prefixed string in the 8 x 8 font (at divisor 1 only)
  //   text: a length byte, then the characters; bit 7 of a character overlines it
  //   x: left end of the first character's bottom row, logical units
  //   y: the characters' bottom row, logical units
  void DrawText(FarPtr text, std::int16_t x, std::int16_t y) {
    Entry<PC98DRV_ENTRY_DRAW_TEXT>(text, x, y);
  }

  // DrawTextRel (entry 38): DrawText at an offset from the current position
  //   text: a length byte, then the characters; bit 7 of a character overlines it
  //   dx: x of the text's start relative to the current position
  //   dy: y of the text's start relative to the current position
  void DrawTextRel(FarPtr text, std::int16_t dx, std::int16_t dy) {
    Entry<PC98DRV_ENTRY_DRAW_TEXT_REL>(text, dx, dy);
  }

  // DrawTextSized (entry 39): draws a length-prefixed string in the stroke font at any size
  //   text: a length byte, then the characters; bit 7 of a character overlines it
  //   x: left end of the first character's bottom row, logical units
  //   y: the characters' bottom row, logical units
  //   size: units per font step (8 x size a character); negative: a column downwards
  void DrawTextSized(FarPtr text, std::int16_t x, std::int16_t y, std::int16_t size) {
    Entry<PC98DRV_ENTRY_DRAW_TEXT_SIZED>(text, x, y, size);
  }

  // DrawTextSizedRel (entry 40): DrawTextSized at an offset from the current position
  //   text: a length byte, then the characters; bit 7 of a character overlines it
  //   dx: x of the text's start relative to the current position
  //   dy: y of the text's start relative to the current position
  //   size: units per font step (8 x size a character); negative: a column downwards
  void DrawTextSizedRel(FarPtr text, std::int16_t dx, std::int16_t dy, std::int16_t size) {
    Entry<PC98DRV_ENTRY_DRAW_TEXT_SIZED_REL>(text, dx, dy, size);
  }

  // ThickLine (entry 41): draws a band of the given width around a line, outlined or filled
  //   x1: x of the start point (or left edge), logical units
  //   y1: y of the start point (or top edge), logical units
  //   x2: x of the end point (or right edge), logical units
  //   y2: y of the end point (or bottom edge), logical units
  //   width: the band's width in logical units, made odd
  //   endMode: 0 outline; 2 filled with round ends; any other value filled, square
  void ThickLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                 std::int16_t width, std::uint16_t endMode) {
    Entry<PC98DRV_ENTRY_THICK_LINE>(x1, y1, x2, y2, width, endMode);
  }

  // ThickLineRel (entry 42): ThickLine from the current position
  //   dx: x of the end point relative to the current position
  //   dy: y of the end point relative to the current position
  //   width: the band's width in logical units, made odd
  //   endMode: 0 outline; 2 filled with round ends; any other value filled, square
  void ThickLineRel(std::int16_t dx, std::int16_t dy, std::int16_t width, std::uint16_t endMode) {
    Entry<PC98DRV_ENTRY_THICK_LINE_REL>(dx, dy, width, endMode);
  }

  // EraseRect (entry 43): clears a rectangle to code 0 in all four planes, whatever colour and mode
  //   x1: left edge, logical units, inclusive
  //   y1: top edge, logical units, inclusive
  //   x2: right edge, logical units, inclusive (x1 > x2 draws nothing)
  //   y2: bottom edge, logical units, inclusive (y1 > y2 draws nothing)
  void EraseRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    Entry<PC98DRV_ENTRY_ERASE_RECT>(x1, y1, x2, y2);
  }

  // FillRect (entry 44): fills a rectangle in the current colour and write mode
  //   x1: left edge, logical units, inclusive
  //   y1: top edge, logical units, inclusive
  //   x2: right edge, logical units, inclusive (x1 > x2 draws nothing)
  //   y2: bottom edge, logical units, inclusive (y1 > y2 draws nothing)
  void FillRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    Entry<PC98DRV_ENTRY_FILL_RECT>(x1, y1, x2, y2);
  }

  // InvertRect (entry 45): inverts a rectangle in all four planes, whatever colour and mode
  //   x1: left edge, logical units, inclusive
  //   y1: top edge, logical units, inclusive
  //   x2: right edge, logical units, inclusive (x1 > x2 draws nothing)
  //   y2: bottom edge, logical units, inclusive (y1 > y2 draws nothing)
  void InvertRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    Entry<PC98DRV_ENTRY_INVERT_RECT>(x1, y1, x2, y2);
  }

  // SetHighlightXorMode (entry 46): XOR mode in which every colour 1..15 draws as 15: figures
  // invert all four planes
  void SetHighlightXorMode() {
    Entry<PC98DRV_ENTRY_SET_HIGHLIGHT_XOR_MODE>();
  }

  // SetNormalMode (entry 47): OR mode, the mode after OpenGraphics: drawing only sets plane bits
  void SetNormalMode() {
    Entry<PC98DRV_ENTRY_SET_NORMAL_MODE>();
  }

  // SetXorMode (entry 48): XOR mode: a figure drawn twice leaves the screen as it was
  void SetXorMode() {
    Entry<PC98DRV_ENTRY_SET_XOR_MODE>();
  }

  // SaveRect (entry 49): copies a screen rectangle of planes A800h, B000h and B800h into the work
  // buffer
  //   x1: left column, screen pixels, rounded down to a multiple of 8
  //   y1: top row, screen pixels
  //   x2: right column, screen pixels
  //   y2: bottom row, screen pixels
  void SaveRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    Entry<PC98DRV_ENTRY_SAVE_RECT>(x1, y1, x2, y2);
  }

  // RestoreRect (entry 50): puts the rectangle saved by SaveRect back, once
  void RestoreRect() {
    Entry<PC98DRV_ENTRY_RESTORE_RECT>();
  }

  // DumpBand (entry 51): copies screen rows into the work buffer, one bit a pixel set in A800h,
  // B000h or B800h
  //   y: first screen row
  //   rows: number of rows, 1..204
  //   descriptor: receives the band's far address and its 80 bytes a row
  void DumpBand(std::int16_t y, std::int16_t rows, FarPtr descriptor) {
    Entry<PC98DRV_ENTRY_DUMP_BAND>(y, rows, descriptor);
  }
  // ---- end of the entries ----

  // ---- the screen ----

  // The screen reads take their arguments in the order of the C functions they wrap.
  // pc98drv_read_pixels: the pixels of `area` (the whole screen when null) in `format` through
  // `palette` (null: the power-on palette), row r at out[r * stride]; stride 0 is width times the
  // pixel's bytes.
  void readPixels(PixelFormat format, const Palette* palette, const Rect* area,
                  std::span<std::uint8_t> out, std::size_t stride = 0) const {
    pc98drv_rect r = {};
    if (area != nullptr) r = {area->x, area->y, area->width, area->height};
    detail::Check(pc98drv_read_pixels(handle_, static_cast<pc98drv_pixel_format>(format), palette,
                                      area != nullptr ? &r : nullptr, out.data(), out.size(),
                                      stride));
  }
  // pc98drv_read_screen: readPixels through the power-on palette.
  void readScreen(PixelFormat format, const Rect* area, std::span<std::uint8_t> out,
                  std::size_t stride = 0) const {
    readPixels(format, nullptr, area, out, stride);
  }
  // The whole screen: 640 x 400 pixels of PixelBytes(format) bytes each.
  std::vector<std::uint8_t> screen(PixelFormat format, const Palette* palette = nullptr) const {
    std::vector<std::uint8_t> out(std::size_t{kScreenWidth} * kScreenHeight * PixelBytes(format));
    readPixels(format, palette, nullptr, out);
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

  static FarPtr ToFar(std::uint32_t r) {
    return {static_cast<std::uint16_t>(r >> 16), static_cast<std::uint16_t>(r)};
  }

  // Argument words as the caller pushes them: a far address as segment, then offset.
  static void Put(std::uint16_t*& w, std::int16_t v) { *w++ = static_cast<std::uint16_t>(v); }
  static void Put(std::uint16_t*& w, std::uint16_t v) { *w++ = v; }
  static void Put(std::uint16_t*& w, FarPtr p) {
    *w++ = p.segment;
    *w++ = p.offset;
  }
  // Entry kIndex through pc98drv_call, its words on the stack: no allocation, no indirection;
  // EntryResult hands back DX:AX, Entry (the entries without a result) asks for none.
  template <int kIndex, class... A>
  void Entry(A... args) {
    Call(kIndex, nullptr, args...);
  }
  template <int kIndex, class... A>
  std::uint32_t EntryResult(A... args) {
    std::uint32_t result = 0;
    Call(kIndex, &result, args...);
    return result;
  }
  template <class... A>
  void Call(int index, std::uint32_t* result, A... args) {
    constexpr std::size_t kWords = ((std::is_same_v<A, FarPtr> ? 2u : 1u) + ... + 0u);
    std::array<std::uint16_t, kWords == 0 ? 1 : kWords> words;
    if constexpr (kWords != 0) {
      std::uint16_t* w = words.data();
      (Put(w, args), ...);
    }
    detail::Check(
        pc98drv_call(handle_, index, kWords == 0 ? nullptr : words.data(), kWords, result));
  }

  pc98drv_driver* handle_ = nullptr;
  std::unique_ptr<LineSink> recorder_;  // the sink the C interface's recorder calls
};

}  // namespace api
}  // namespace pc98drv
