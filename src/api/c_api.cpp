// The C interface (pc98drv/pc98drv.h) over the driver object. A handle holds the guest memory
// view, the services (the built-in machine models or the caller's callbacks), the driver once
// an image is bound, the plane copy behind the change report and the recorder. No exception
// leaves a function here: allocation failures become PC98DRV_ERROR_NO_MEMORY.
//
//   errors and version, creation, guest memory, the image, calls, the entry table, the screen,
//   save states, recording

#include <pc98drv/version.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "api/screen_view.h"
#include "api/services.h"
#include "display/screen.h"
#include "driver/driver.h"
#include "driver/image_head.h"
#include "entries/call_entry.h"
#include "entries/entry_table.h"
#include "entries/init_driver.h"
#include "entries/save_state.h"
#include "executable/image_builder.h"
#include "executable/loader.h"
#include "machine/machine.h"
#include "pc98drv/pc98drv.h"
#include "raster/write_mode.h"
#include "script/recorder.h"

using namespace pc98drv::internal;

// The guest's words and the save states are little-endian, and the library reads and writes them
// in place (and builds the packed pixel words) on that assumption; pc98drv.h states it.
static_assert(std::endian::native == std::endian::little,
              "pc98drv is built for little-endian hosts");

struct pc98drv_driver {
  // Built-in models: the machine, over the caller's bytes or its own.
  std::unique_ptr<Machine> machine;
  // The caller's services: a view of its memory and the callback adaptors.
  pc98drv_services callbacks = {};
  std::optional<Memory> view;
  std::optional<CallbackDos> dos;
  std::optional<CallbackDisplay> display;
  std::optional<TrackedInterrupts> interrupts;

  std::optional<Driver> driver;      // bound to the image's code segment
  std::optional<VideoMemory> video;  // the 1 MiB's windows, or the caller's buffers
  std::optional<ScreenChanges> changes;

  // The caller's recorder: its sink behind a CallRecorder that is told of every call first.
  pc98drv_line_sink sink = nullptr;
  void* sinkUser = nullptr;
  std::unique_ptr<CallRecorder> recorder;
  std::string line;  // the line being handed to the sink, NUL-terminated

  // Set while one of the caller's callbacks runs (a service, the recorder's sink): a callback
  // that calls this driver again gets PC98DRV_ERROR_BUSY from every function that would change
  // it, so no entry runs inside another and no recorder is replaced under its own sink.
  bool busy = false;

  Memory& memory() { return machine ? machine->memory : *view; }
  Platform platform() {
    if (machine) return {machine->memory, machine->dos, machine->bios, *interrupts};
    return {*view, *dos, *display, *interrupts};
  }
  void bind(u16 codeSegment) {
    driver.emplace(platform(), codeSegment, WritersFor(WriteMode::Or));
    driver->setVideoMemory(*video);
  }
};

namespace {

constexpr u16 kInterruptFlagBit = 0x0200;

// Runs `body`, turning an allocation failure into its error code.
template <class F>
pc98drv_error Guarded(F body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return PC98DRV_ERROR_NO_MEMORY;
  }
}

// Whether a services table of `size` bytes ends where a member ends: at least `user`, and no
// callback cut in part, whose half pointer would be called.
bool WholeMembers(std::size_t size) {
  if (size >= sizeof(pc98drv_services)) return true;
  constexpr std::size_t kEnds[] = {
      offsetof(pc98drv_services, dos_allocate),  offsetof(pc98drv_services, dos_free),
      offsetof(pc98drv_services, dos_resize),    offsetof(pc98drv_services, dos_print),
      offsetof(pc98drv_services, display_bios),  offsetof(pc98drv_services, port_out),
      offsetof(pc98drv_services, interrupt_flag)};
  return std::find(std::begin(kEnds), std::end(kEnds), size) != std::end(kEnds);
}

// The integer a C caller passed for an enum. C lets any int stand for a C enum, but a C++ load
// of a value outside the enum's range is undefined; the argument's bytes are read as the integer
// they hold, so that an unlisted value is compared as the number it is.
template <class E>
std::underlying_type_t<E> CodeOf(const E& value) {
  std::underlying_type_t<E> code;
  static_assert(sizeof code == sizeof value);
  std::memcpy(&code, &value, sizeof code);
  return code;
}

bool IsEntry(int index) {
  return index >= 0 && index < kEntryCount;
}

// The offset of the trap of entry `index` (or of InitDriver) in the image at `segment`.
u16 TrapOffset(const Memory& m, u16 segment, u8 index) {
  if (index == kInitDriverIndex) return kInitDriverOffset;
  return EntryAddress(m, segment, index).offset;
}

}  // namespace

// ---- errors and version ---------------------------------------------------------------------

extern "C" const char* pc98drv_strerror(pc98drv_error error) {
  switch (CodeOf(error)) {
    case PC98DRV_OK:
      return "no error";
    case PC98DRV_ERROR_ARGUMENT:
      return "invalid argument";
    case PC98DRV_ERROR_NO_MEMORY:
      return "out of memory";
    case PC98DRV_ERROR_BUFFER_SIZE:
      return "buffer too small";
    case PC98DRV_ERROR_BAD_IMAGE:
      return "not an image of this driver";
    case PC98DRV_ERROR_NO_IMAGE:
      return "no driver image loaded";
    case PC98DRV_ERROR_NOT_AN_ENTRY:
      return "not an entry of the driver";
    case PC98DRV_ERROR_WORD_COUNT:
      return "wrong number of argument words for the entry";
    case PC98DRV_ERROR_DOS:
      return "DOS refused the request";
    case PC98DRV_ERROR_STATE:
      return "not a saved driver state, or a corrupt one";
    case PC98DRV_ERROR_STATE_VERSION:
      return "saved driver state of another version";
    case PC98DRV_ERROR_STATE_SEGMENT:
      return "saved driver state of an image at another segment";
    case PC98DRV_ERROR_BUSY:
      return "called from a callback inside a call of the same driver";
  }
  return "unknown error";
}

extern "C" uint32_t pc98drv_version(unsigned* major, unsigned* minor, unsigned* patch) {
  if (major != nullptr) *major = PC98DRV_VERSION_MAJOR;
  if (minor != nullptr) *minor = PC98DRV_VERSION_MINOR;
  if (patch != nullptr) *patch = PC98DRV_VERSION_PATCH;
  return PC98DRV_VERSION;
}

extern "C" const char* pc98drv_version_string(void) {
  return PC98DRV_VERSION_STRING;
}

// ---- creation -------------------------------------------------------------------------------

extern "C" pc98drv_error pc98drv_create(uint8_t* memory, size_t memorySize,
                                        const pc98drv_services* services, pc98drv_driver** out) {
  if (out == nullptr) return PC98DRV_ERROR_ARGUMENT;
  const bool own = memory == nullptr && memorySize == 0;
  if (!own && (memory == nullptr || memorySize < kMemorySize)) return PC98DRV_ERROR_ARGUMENT;
  if (services != nullptr && !WholeMembers(services->size)) return PC98DRV_ERROR_ARGUMENT;
  return Guarded([&] {
    auto h = std::make_unique<pc98drv_driver>();
    const std::span<u8> bytes(memory, own ? 0 : memorySize);
    if (services == nullptr) {
      h->machine = own ? std::make_unique<Machine>() : std::make_unique<Machine>(bytes);
      h->interrupts.emplace(&h->machine->interrupts, nullptr, h->busy);
    } else {
      std::memcpy(&h->callbacks, services, std::min(services->size, sizeof h->callbacks));
      h->callbacks.size = sizeof h->callbacks;
      if (own) {
        h->view.emplace();
      } else {
        h->view.emplace(bytes);
      }
      h->dos.emplace(h->callbacks, h->busy);
      h->display.emplace(h->callbacks, h->busy);
      h->interrupts.emplace(nullptr, &h->callbacks, h->busy);
    }
    h->video.emplace(h->memory());
    h->changes.emplace(*h->video);
    *out = h.release();
    return PC98DRV_OK;
  });
}

extern "C" void pc98drv_destroy(pc98drv_driver* h) {
  delete h;
}

// ---- guest memory ---------------------------------------------------------------------------

extern "C" uint8_t* pc98drv_memory(pc98drv_driver* h, size_t* size) {
  if (h == nullptr) return nullptr;
  if (size != nullptr) *size = kMemorySize;
  return h->memory().data();
}

extern "C" pc98drv_error pc98drv_set_video_memory(pc98drv_driver* h,
                                                  const pc98drv_video_memory* video) {
  if (h == nullptr) return PC98DRV_ERROR_ARGUMENT;
  if (h->busy) return PC98DRV_ERROR_BUSY;
  if (video == nullptr) {
    h->video.emplace(h->memory());
  } else {
    // Members that `size` does not cover, wholly, count as NULL.
    auto given = [&](std::size_t offset) { return video->size >= offset + sizeof(uint8_t*); };
    std::array<u8*, 4> planes = {};
    for (std::size_t k = 0; k < planes.size(); ++k) {
      if (given(offsetof(pc98drv_video_memory, planes) + k * sizeof(uint8_t*)))
        planes[k] = video->planes[k];
      if (planes[k] == nullptr) return PC98DRV_ERROR_ARGUMENT;
    }
    u8* const text = given(offsetof(pc98drv_video_memory, text)) ? video->text : nullptr;
    h->video.emplace(h->memory(), planes, text);
  }
  if (h->driver) h->driver->setVideoMemory(*h->video);
  return PC98DRV_OK;
}

extern "C" pc98drv_error pc98drv_allocate_block(pc98drv_driver* h, uint16_t paragraphs,
                                                uint16_t* segment) {
  if (h == nullptr || segment == nullptr) return PC98DRV_ERROR_ARGUMENT;
  if (h->busy) return PC98DRV_ERROR_BUSY;
  const DosResult r = h->platform().dos.allocate(paragraphs);
  if (r.carry) return PC98DRV_ERROR_DOS;
  *segment = r.ax;
  return PC98DRV_OK;
}

// ---- the image ------------------------------------------------------------------------------

extern "C" pc98drv_error pc98drv_build_image(uint8_t* buffer, size_t size, size_t* imageSize) {
  return Guarded([&] {
    const std::vector<u8> image = BuildImage();
    if (imageSize != nullptr) *imageSize = image.size();
    if (buffer == nullptr || size < image.size()) return PC98DRV_ERROR_BUFFER_SIZE;
    std::copy(image.begin(), image.end(), buffer);
    return PC98DRV_OK;
  });
}

extern "C" pc98drv_error pc98drv_image_paragraphs(const uint8_t* image, size_t size,
                                                  uint16_t* paragraphs) {
  if (image == nullptr || paragraphs == nullptr) return PC98DRV_ERROR_ARGUMENT;
  return Guarded([&] {
    const Result<ImageHead> head = ReadImageHead({image, size}, "image");
    if (!head) return PC98DRV_ERROR_BAD_IMAGE;
    *paragraphs = static_cast<u16>(head->loadParagraphs + head->minExtraParagraphs);
    return PC98DRV_OK;
  });
}

extern "C" pc98drv_error pc98drv_load_image(pc98drv_driver* h, const uint8_t* image, size_t size,
                                            uint16_t segment) {
  if (h == nullptr || image == nullptr) return PC98DRV_ERROR_ARGUMENT;
  if (h->busy) return PC98DRV_ERROR_BUSY;
  return Guarded([&] {
    // The real-mode image runs its own code: no trap of it would reach this driver.
    const Result<ImageHead> head = ReadImageHead({image, size}, "image");
    if (!head || head->kind == ImageKind::RealMode) return PC98DRV_ERROR_BAD_IMAGE;
    if (!LoadImage({image, size}, "image", h->memory(), segment)) return PC98DRV_ERROR_BAD_IMAGE;
    h->bind(segment);
    return PC98DRV_OK;
  });
}

extern "C" pc98drv_error pc98drv_attach_image(pc98drv_driver* h, uint16_t segment) {
  if (h == nullptr) return PC98DRV_ERROR_ARGUMENT;
  if (h->busy) return PC98DRV_ERROR_BUSY;
  return Guarded([&] {
    // The same check as a load makes of what it placed: a guest's copy with another return stub
    // or an entry that does not return would leave the guest's stack off, or never return.
    if (!CheckPlacedImage(h->memory(), segment)) return PC98DRV_ERROR_BAD_IMAGE;
    h->bind(segment);
    return PC98DRV_OK;
  });
}

extern "C" pc98drv_error pc98drv_entry_address(const pc98drv_driver* h, int index,
                                               uint16_t* segment, uint16_t* offset) {
  if (h == nullptr || segment == nullptr || offset == nullptr) return PC98DRV_ERROR_ARGUMENT;
  if (!h->driver) return PC98DRV_ERROR_NO_IMAGE;
  if (index != PC98DRV_INIT_DRIVER && !IsEntry(index)) return PC98DRV_ERROR_NOT_AN_ENTRY;
  const u16 code = h->driver->codeSegment;
  const FarPtr at = index == PC98DRV_INIT_DRIVER ? FarPtr{code, kJumpOffset}
                                                 : EntryAddress(h->driver->memory, code, index);
  *segment = at.segment;
  *offset = at.offset;
  return PC98DRV_OK;
}

// ---- calls ----------------------------------------------------------------------------------

extern "C" pc98drv_error pc98drv_init_driver(pc98drv_driver* h, uint16_t blockSegment,
                                             uint16_t blockOffset, uint16_t* resident) {
  if (h == nullptr) return PC98DRV_ERROR_ARGUMENT;
  if (h->busy) return PC98DRV_ERROR_BUSY;
  if (!h->driver) return PC98DRV_ERROR_NO_IMAGE;
  // The recorder is told first, so a failure there leaves InitDriver unrun.
  u16 size = 0;
  const pc98drv_error e = Guarded([&] {
    size = CallInitDriver(*h->driver, {blockSegment, blockOffset}, h->recorder.get());
    return PC98DRV_OK;
  });
  if (e != PC98DRV_OK) return e;
  if (resident != nullptr) *resident = size;
  return PC98DRV_OK;
}

namespace {

// The trap of InitDriver, or of an entry with a recorder to tell first (which may fail, and then
// leaves the entry unrun): out of pc98drv_trap's hot path.
[[gnu::noinline]] pc98drv_error ObservedTrap(pc98drv_driver* h, pc98drv_registers* regs, u8 index) {
  return Guarded([&] {
    Driver& d = *h->driver;
    if (index == kInitDriverIndex) {
      regs->ax = DispatchInitTrap(d, regs->ss, regs->sp, h->recorder.get());
    } else {
      DispatchEntryTrap(d, index, regs->ss, regs->sp, regs->ax, regs->dx, h->recorder.get());
    }
    return PC98DRV_OK;
  });
}

}  // namespace

extern "C" pc98drv_error pc98drv_trap(pc98drv_driver* h, pc98drv_registers* regs) {
  if (h == nullptr || regs == nullptr) return PC98DRV_ERROR_ARGUMENT;
  if (h->busy) return PC98DRV_ERROR_BUSY;
  if (!h->driver) return PC98DRV_ERROR_NO_IMAGE;
  Driver& d = *h->driver;
  const u16 cs = regs->cs, ip = regs->ip;
  const u8 index = d.memory.load8(cs, ip);
  if (index != kInitDriverIndex && !IsEntry(index)) return PC98DRV_ERROR_NOT_AN_ENTRY;
  // The trap must be the entry's own: `int F1h` at its code in this image, nowhere else. The
  // guest may rewrite its memory between traps, so the bytes are read each time (the index byte
  // at CS:IP was read above).
  const u16 trapAt = static_cast<u16>(ip - 2);
  const u16 expected = TrapOffset(d.memory, d.codeSegment, index);
  if (Memory::Linear(cs, trapAt) != Memory::Linear(d.codeSegment, expected) ||
      d.memory.load8(cs, trapAt) != 0xCD ||
      d.memory.load8(cs, static_cast<u16>(ip - 1)) != kTrapVector) {
    return PC98DRV_ERROR_NOT_AN_ENTRY;
  }
  h->interrupts->assume((regs->flags & kInterruptFlagBit) != 0);
  if (index == kInitDriverIndex || h->recorder) [[unlikely]] {
    const pc98drv_error e = ObservedTrap(h, regs, index);
    if (e != PC98DRV_OK) return e;
  } else {
    try {
      DispatchEntryTrap(d, index, regs->ss, regs->sp, regs->ax, regs->dx);
    } catch (const std::bad_alloc&) {
      return PC98DRV_ERROR_NO_MEMORY;
    }
  }
  regs->ip = static_cast<u16>(ip + 1);
  regs->flags = static_cast<u16>((regs->flags & ~kInterruptFlagBit) |
                                 (h->interrupts->enabled() ? kInterruptFlagBit : 0));
  return PC98DRV_OK;
}

namespace {

// A call with a recorder to tell first, whose failure leaves the entry unrun: out of
// pc98drv_call's hot path, which then needs no frame of its own.
[[gnu::noinline]] pc98drv_error RecordedCall(pc98drv_driver* h, int index, const uint16_t* words,
                                             uint32_t* result) {
  return Guarded([&] {
    return static_cast<pc98drv_error>(
        CallEntry(*h->driver, index, words, result, h->recorder.get()));
  });
}

}  // namespace

extern "C" pc98drv_error pc98drv_call(pc98drv_driver* h, int index, const uint16_t* words,
                                      size_t wordCount, uint32_t* result) {
  if (h == nullptr) return PC98DRV_ERROR_ARGUMENT;
  if (h->busy) return PC98DRV_ERROR_BUSY;
  if (!IsEntry(index)) return PC98DRV_ERROR_NOT_AN_ENTRY;
  // The hot path of an emulator that calls entries itself: the words go to the entry's own
  // reader with nothing built in between.
  if (wordCount != kEntryCalls[static_cast<std::size_t>(index)].words)
    return PC98DRV_ERROR_WORD_COUNT;
  if (words == nullptr && wordCount != 0) return PC98DRV_ERROR_ARGUMENT;
  if (!h->driver) return PC98DRV_ERROR_NO_IMAGE;
  if (h->recorder) [[unlikely]]
    return RecordedCall(h, index, words, result);
  // The entry's reader returns 0, PC98DRV_OK, and is this call's last: made as a jump.
  return static_cast<pc98drv_error>(CallEntry(*h->driver, index, words, result));
}

// ---- the entry table ------------------------------------------------------------------------

namespace {

// The entry's name as a NUL-terminated string: the table's names are string literals.
const char* NameOf(const EntryInfo& e) {
  return e.name.data();
}

}  // namespace

extern "C" const char* pc98drv_entry_name(int index) {
  return IsEntry(index) ? NameOf(Entry(index)) : nullptr;
}

extern "C" int pc98drv_find_entry(const char* name) {
  if (name == nullptr) return -1;
  const EntryInfo* e = FindEntry(name);
  return e == nullptr ? -1 : e->index;
}

extern "C" int pc98drv_entry_argument_count(int index) {
  return IsEntry(index) ? Entry(index).argCount : -1;
}

// The internal kinds are numbered as the C interface numbers them.
static_assert(static_cast<int>(ArgKind::Word) == PC98DRV_ARGUMENT_WORD &&
              static_cast<int>(ArgKind::LowByte) == PC98DRV_ARGUMENT_LOW_BYTE &&
              static_cast<int>(ArgKind::FarData) == PC98DRV_ARGUMENT_FAR_DATA &&
              static_cast<int>(ArgKind::FarLString) == PC98DRV_ARGUMENT_FAR_LSTRING &&
              static_cast<int>(ArgKind::FarCString) == PC98DRV_ARGUMENT_FAR_CSTRING &&
              static_cast<int>(ArgKind::FarOutByte) == PC98DRV_ARGUMENT_FAR_OUT_BYTE &&
              static_cast<int>(ArgKind::FarOutWord) == PC98DRV_ARGUMENT_FAR_OUT_WORD &&
              static_cast<int>(ArgKind::FarOutBand) == PC98DRV_ARGUMENT_FAR_OUT_BAND);
static_assert(static_cast<int>(ResultKind::None) == PC98DRV_RESULT_NONE &&
              static_cast<int>(ResultKind::Word) == PC98DRV_RESULT_WORD &&
              static_cast<int>(ResultKind::Byte) == PC98DRV_RESULT_BYTE &&
              static_cast<int>(ResultKind::Far) == PC98DRV_RESULT_FAR);

extern "C" int pc98drv_entry_argument_kind(int index, int argument) {
  if (!IsEntry(index) || argument < 0 || argument >= Entry(index).argCount) return -1;
  return static_cast<int>(Entry(index).args[argument]);
}

extern "C" int pc98drv_entry_bytes(int index) {
  return IsEntry(index) ? Entry(index).bytes : -1;
}

extern "C" int pc98drv_entry_result(int index) {
  return IsEntry(index) ? static_cast<int>(Entry(index).result) : -1;
}

extern "C" int pc98drv_entry_changes_screen(int index) {
  if (index == PC98DRV_INIT_DRIVER) return 0;
  return IsEntry(index) ? (Entry(index).changesScreen ? 1 : 0) : -1;
}

// ---- the screen -----------------------------------------------------------------------------

namespace {

std::optional<PixelFormat> FormatOf(std::underlying_type_t<pc98drv_pixel_format> format) {
  switch (format) {
    case PC98DRV_PIXELS_CODES:
      return PixelFormat::Codes;
    case PC98DRV_PIXELS_RGB565:
      return PixelFormat::Rgb565;
    case PC98DRV_PIXELS_RGBA8888:
      return PixelFormat::Rgba8888;
    case PC98DRV_PIXELS_XRGB8888:
      return PixelFormat::Xrgb8888;
    case PC98DRV_PIXELS_BGRA8888:
      return PixelFormat::Bgra8888;
  }
  return std::nullopt;
}

std::optional<Palette> PaletteOf(const pc98drv_palette& p) {
  if (p.gun_bits != 4 && p.gun_bits != 8) return std::nullopt;
  Palette out;
  for (std::size_t code = 0; code < out.size(); ++code) {
    std::array<u8, 3> gun;
    for (std::size_t g = 0; g < gun.size(); ++g) {
      const u8 level = p.rgb[code][g];
      if (p.gun_bits == 4 && level > 15) return std::nullopt;
      gun[g] = p.gun_bits == 4 ? static_cast<u8>(level * 17) : level;
    }
    out[code] = {gun[0], gun[1], gun[2]};
  }
  return out;
}

// Rows of `rowBytes` every `stride` bytes fit in `size`, computed so that nothing can wrap.
bool RowsFit(std::size_t size, std::size_t stride, std::size_t rowBytes, std::size_t rows) {
  if (rows == 0 || rowBytes == 0) return true;
  if (size < rowBytes) return false;
  return (size - rowBytes) / stride >= rows - 1;  // stride >= rowBytes > 0
}

constexpr pc98drv_palette MakeCPowerOnPalette() {
  pc98drv_palette p{4, {}};
  for (std::size_t code = 0; code < kPowerOnPalette.size(); ++code) {
    const Rgb c = kPowerOnPalette[code];
    p.rgb[code][0] = static_cast<u8>(c.r / 17);
    p.rgb[code][1] = static_cast<u8>(c.g / 17);
    p.rgb[code][2] = static_cast<u8>(c.b / 17);
  }
  return p;
}
constexpr pc98drv_palette kCPowerOnPalette = MakeCPowerOnPalette();

}  // namespace

extern "C" const pc98drv_palette* pc98drv_power_on_palette(void) {
  return &kCPowerOnPalette;
}

namespace {

// The screen read of both functions, on the format's integer (see CodeOf).
pc98drv_error ReadPixels(const pc98drv_driver* h,
                         std::underlying_type_t<pc98drv_pixel_format> format,
                         const pc98drv_palette* palette, const pc98drv_rect* area, uint8_t* pixels,
                         size_t size, size_t stride) {
  if (h == nullptr || pixels == nullptr) return PC98DRV_ERROR_ARGUMENT;
  const std::optional<PixelFormat> f = FormatOf(format);
  if (!f) return PC98DRV_ERROR_ARGUMENT;
  const std::optional<Palette> colors = palette == nullptr ? kPowerOnPalette : PaletteOf(*palette);
  if (!colors) return PC98DRV_ERROR_ARGUMENT;
  ScreenRect r = kWholeScreen;
  if (area != nullptr) {
    if (area->x < 0 || area->y < 0 || area->width < 0 || area->height < 0 ||
        area->x > kScreenWidth - area->width || area->y > kScreenHeight - area->height) {
      return PC98DRV_ERROR_ARGUMENT;
    }
    r = {area->x, area->y, area->width, area->height};
  }
  const std::size_t rowBytes = PixelBytes(*f) * static_cast<std::size_t>(r.width);
  if (stride == 0) stride = rowBytes;
  if (stride < rowBytes) return PC98DRV_ERROR_ARGUMENT;
  if (!RowsFit(size, stride, rowBytes, static_cast<std::size_t>(r.height)))
    return PC98DRV_ERROR_BUFFER_SIZE;
  if (rowBytes == 0) return PC98DRV_OK;
  DecodeScreen(WindowsOf(*h->video), r, *f, *colors, pixels, stride);
  return PC98DRV_OK;
}

}  // namespace

extern "C" pc98drv_error pc98drv_read_pixels(const pc98drv_driver* h, pc98drv_pixel_format format,
                                             const pc98drv_palette* palette,
                                             const pc98drv_rect* area, uint8_t* pixels, size_t size,
                                             size_t stride) {
  return ReadPixels(h, CodeOf(format), palette, area, pixels, size, stride);
}

extern "C" pc98drv_error pc98drv_read_screen(const pc98drv_driver* h, pc98drv_pixel_format format,
                                             const pc98drv_rect* area, uint8_t* pixels, size_t size,
                                             size_t stride) {
  return ReadPixels(h, CodeOf(format), nullptr, area, pixels, size, stride);
}

extern "C" pc98drv_error pc98drv_take_changes(pc98drv_driver* h, pc98drv_rect* area, uint8_t* rows,
                                              size_t rowsSize) {
  if (h == nullptr) return PC98DRV_ERROR_ARGUMENT;
  if (h->busy) return PC98DRV_ERROR_BUSY;
  if (rows != nullptr && rowsSize < kScreenHeight) return PC98DRV_ERROR_BUFFER_SIZE;
  const ScreenChanges::Report report = h->changes->take(*h->video);
  if (area != nullptr) {
    *area = {report.area.x, report.area.y, report.area.width, report.area.height};
  }
  if (rows != nullptr) {
    for (int y = 0; y < kScreenHeight; ++y) rows[y] = report.rows[y] ? 1 : 0;
  }
  return PC98DRV_OK;
}

// ---- save states ----------------------------------------------------------------------------

extern "C" size_t pc98drv_state_size(void) {
  return DriverStateSize();
}

extern "C" pc98drv_error pc98drv_save_state(const pc98drv_driver* h, uint8_t* buffer, size_t size,
                                            size_t* written) {
  if (h == nullptr) return PC98DRV_ERROR_ARGUMENT;
  if (h->busy) return PC98DRV_ERROR_BUSY;
  if (!h->driver) return PC98DRV_ERROR_NO_IMAGE;
  if (written != nullptr) *written = DriverStateSize();
  if (buffer == nullptr || size < DriverStateSize()) return PC98DRV_ERROR_BUFFER_SIZE;
  SaveDriverState(*h->driver, {buffer, size});
  return PC98DRV_OK;
}

extern "C" pc98drv_error pc98drv_restore_state(pc98drv_driver* h, const uint8_t* buffer,
                                               size_t size) {
  if (h == nullptr || (buffer == nullptr && size != 0)) return PC98DRV_ERROR_ARGUMENT;
  if (h->busy) return PC98DRV_ERROR_BUSY;
  if (!h->driver) return PC98DRV_ERROR_NO_IMAGE;
  switch (RestoreDriverState(*h->driver, {buffer, size})) {
    case StateError::None:
      return PC98DRV_OK;
    case StateError::OtherVersion:
      return PC98DRV_ERROR_STATE_VERSION;
    case StateError::OtherLoadSegment:
      return PC98DRV_ERROR_STATE_SEGMENT;
    case StateError::TooShort:
    case StateError::NotAState:
    case StateError::Corrupt:
      break;
  }
  return PC98DRV_ERROR_STATE;
}

// ---- recording ------------------------------------------------------------------------------

extern "C" pc98drv_error pc98drv_set_recorder(pc98drv_driver* h, pc98drv_line_sink sink,
                                              void* user) {
  if (h == nullptr) return PC98DRV_ERROR_ARGUMENT;
  if (h->busy) return PC98DRV_ERROR_BUSY;
  if (sink == nullptr) {
    h->recorder.reset();
    h->sink = nullptr;
    h->sinkUser = nullptr;
    return PC98DRV_OK;
  }
  return Guarded([&] {
    // A fresh recorder: the new recording defines its blocks afresh.
    h->recorder = std::make_unique<CallRecorder>([h](std::string_view text) {
      h->line.assign(text);
      const CallbackScope scope(h->busy);
      h->sink(h->sinkUser, h->line.c_str(), h->line.size());
    });
    h->sink = sink;
    h->sinkUser = user;
    return PC98DRV_OK;
  });
}
