// The C interface as an embedder holds it, and a hostile one: two drivers over one guest memory
// that the harness owns, one on the built-in models and one on the harness's services, which
// answer from the input with any segment, carry and size, and may call back into the same
// driver (as the recorder's sink may). The input decodes into calls of every function of
// pc98drv.h with arguments at their limits: entries with any words, traps with any registers,
// attach and load of any bytes, restore of any state, screen reads with any area and stride.
// After every call:
//
// - the result is one of the codes the header documents for that function;
// - on an error nothing changed: not a byte of the guest memory, not the driver's state, not an
//   output argument (but the sizes the header names);
// - on success the state the driver saves is one it restores;
// - on success no byte of the guest memory changed outside what the call may write: the planes
//   and text layer, the blocks the services granted, the built-in DOS's blocks and control
//   blocks, the call's output cells, the hand-shake's parameter block, the image placed by a load;
//   and no byte of a caller's buffer outside what the call fills (a screen read leaves the gaps
//   between its rows alone);
// - a callback that calls the same driver gets PC98DRV_ERROR_BUSY from every function that would
//   change it;
// - the sanitizers see nothing, and every call ends within the fuzzer's second.
//
// Input: a byte of set-up (bit 0: the second driver's services answer from the input rather than
// honestly; bit 1: they call back into their driver), 64 bytes for the start of the caller area,
// then operations, each a byte and its arguments.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driver/image_head.h"
#include "fuzz_support.h"
#include "pc98drv/pc98drv.h"

// pc98drv_read_pixels as a C caller sees it: C lets any int stand for the enum, and C++ could
// not even pass a value outside the enum's range without undefined behaviour of its own.
extern "C" pc98drv_error FuzzReadPixels(const pc98drv_driver* driver, int format,
                                        const pc98drv_palette* palette, const pc98drv_rect* area,
                                        uint8_t* pixels, size_t size,
                                        size_t stride) __asm__("pc98drv_read_pixels");

namespace pc98drv::internal::fuzz {
namespace {

constexpr u32 kGuestBytes = 0x100000;
constexpr u16 kBuiltInCallerSegment =
    0x3000;  // caller area: far arguments, parameter blocks, stacks
constexpr u16 kServicesImageSegment = 0x2000;
// Where the honest services hand out blocks: above the video memory's lower windows, apart from
// the built-in DOS's arena below A000h.
constexpr u16 kHonestArenaStart = 0xC000;
constexpr u16 kHonestArenaEnd = 0xE000;
constexpr int kMaxOperations = 24;
// The built-in DOS's arena: segments 0100h to 9FFFh.
constexpr u32 kBuiltInArenaStart = 0x01000;
constexpr u32 kBuiltInArenaEnd = 0xA0000;

const u16 kWords[] = {0,      1,      2,      3,      4,   7,   8,   9,     0xFFFF, 0xFFFE,
                      0x7FFF, 0x8000, 0x8001, 0xFFF0, 639, 640, 399, 400,   16383,  16384,
                      103,    102,    255,    256,    80,  81,  52,  65527, 0x00FF, 0xFF00};
const u16 kSegments[] = {0x0000, 0xFFFF, 0xFFFE, 0xF000, 0xA000, 0xA800, 0xB000, 0xB800, 0xE000,
                         0xE7FF, 0x9FFF, 0x0100, 0x0101, 0x2000, 0x3000, 0x5000, 0x4000, 0x0040};
// Segments whose 16 KiB (a work buffer's) run across the edge of a video window, or lie over a
// plane: the text layer's start, into and out of the planes, between two planes, the 1 MiB's end.
const u16 kEdgeSegments[] = {0x9F00, 0xA3F0, 0xA7F0, 0xAE00, 0xB7F0, 0xBE00, 0xDF00, 0xE7F0};

// The sizes of strides and buffers, from the small to the large.
const std::size_t kSizes[] = {0,   1,    3,      4,      16,      79,          80,
                              640, 2560, 256000, 640000, 1024000, 0x7FFFFFFFu, 0xFFFFFFFFu};

struct Block {
  u16 segment;
  u32 paragraphs;
};

struct Harness;

// The services of the second driver: honest (a bump allocator over a region of its own, a block
// freed only by name) or answering from the input, and calling back when asked.
struct Services {
  Harness* harness = nullptr;
  bool hostile = false;
  bool reenter = false;
  u16 next = kHonestArenaStart;
  std::vector<Block> live;  // granted and not freed: the driver may write them
  // Every block ever granted: a state saved while it was live names it, and a driver restored
  // to that state writes it again (the guest memory is the embedder's to restore with it).
  std::vector<Block> granted;
};

// What a driver's recorder collects; its sink may call the driver again.
struct Recording {
  Harness* harness = nullptr;
  pc98drv_driver* driver = nullptr;
  bool reenter = false;
  std::size_t lines = 0;
};

struct Harness {
  FuzzInput& in;
  CallCounter& counter;
  std::unique_ptr<u8[]> memory{new u8[kGuestBytes]()};
  std::vector<u8> before = std::vector<u8>(kGuestBytes);
  std::vector<u8> image;
  Services services;
  std::array<pc98drv_driver*, 2> drivers = {nullptr, nullptr};
  std::array<Recording, 2> recordings;
  std::array<u16, 2> imageSegments = {0, 0};
  std::array<bool, 2> anyBlocks = {false, false};  // a state made by hand was restored
  // Each driver's video memory when it is kept apart: four planes, then the text layer.
  std::array<std::vector<u8>, 2> video = {std::vector<u8>(4 * 0x8000 + 0x4000),
                                          std::vector<u8>(4 * 0x8000 + 0x4000)};
  // Where a driver's video buffers lie inside the guest memory, when it was given windows there:
  // its every entry may write them.
  std::array<RangeSet, 2> videoInGuest;
  // Windows were laid over the built-in DOS's arena: a screen clear there cuts its chain, and
  // the control blocks it writes afterwards lie wherever the cut chain leads, within the arena.
  bool arenaCovered = false;
  int current = 0;
  bool inCall = false;  // a call of a driver is running: callbacks may re-enter it
  RangeSet grantedNow;  // blocks granted during the call, writable in it
  RangeSet arenaSeen;   // the built-in DOS's control blocks and blocks, as far as ever seen
  std::string what;     // the operation, for the report
  // PC98DRV_FUZZ_TRACE set: every checked call and its result on standard error.
  const bool trace = std::getenv("PC98DRV_FUZZ_TRACE") != nullptr;

  Harness(FuzzInput& input, CallCounter& c) : in(input), counter(c) {}
  ~Harness() {
    for (pc98drv_driver* d : drivers) pc98drv_destroy(d);
  }
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  u16 caller() const { return kBuiltInCallerSegment; }
  pc98drv_driver* driver() { return drivers[static_cast<std::size_t>(current)]; }

  [[noreturn]] void fail(const std::string& why) { Fail(what + ": " + why); }

  u16 pickWord() {
    const u8 s = in.byte();
    if (s < 0x80) return kWords[s % std::size(kWords)];
    if (s < 0xA0) return static_cast<u16>(s - 0x90);  // -16 .. 15
    return in.word();
  }
  u16 pickSegment() {
    const u8 s = in.byte();
    if (s >= 0xB8 && s < 0xC0) return kEdgeSegments[s - 0xB8];
    if (s < 0xC0) return kSegments[s % std::size(kSegments)];
    return in.word();
  }
  std::size_t pickSize() {
    const u8 s = in.byte();
    if (s < 0xC0) return kSizes[s % std::size(kSizes)];
    return in.word();
  }
  // A far address: the caller area, the planes, the image, a segment's end, or anywhere.
  std::pair<u16, u16> pickFar() {
    const u8 s = in.byte();
    const u16 w = in.word();
    switch (s % 6) {
      case 0:
      case 1:
        return {caller(), static_cast<u16>(w & 0x0FFF)};
      case 2:
        return {kSegments[(s / 6) % std::size(kSegments)], w};
      case 3:
        return {imageSegments[static_cast<std::size_t>(current)], static_cast<u16>(w & 0x3FFF)};
      case 4:
        return {caller(), static_cast<u16>(0xFFF0 | w)};
      default:
        return {in.word(), w};
    }
  }

  // ---- the checks ---------------------------------------------------------------------------

  PC98DRV_FUZZ_BULK void snapshot() { std::memcpy(before.data(), memory.get(), kGuestBytes); }

  PC98DRV_FUZZ_UNTRACED void expectUnchanged() {
    const u32 at = FirstDifference(before.data(), memory.get(), 0, kGuestBytes);
    if (at != kGuestBytes) fail("an error changed guest memory at linear " + Hex(at, 5));
  }

  // The built-in DOS's control blocks and the blocks it has handed out, as `byte(linear)` reads
  // the memory.
  template <class Byte>
  PC98DRV_FUZZ_UNTRACED static void addBuiltInArena(RangeSet& set, Byte&& byte) {
    u32 mcb = 0x0100;
    for (int i = 0; i < 0xA000 && mcb < 0x10000; ++i) {
      const u32 at = mcb * 16;
      set.add(at, at + 16);
      const u8 signature = byte(at);
      if (signature != 'M' && signature != 'Z') break;
      const u32 size = u32{byte(at + 3)} | u32{byte(at + 4)} << 8;
      const u32 owner = u32{byte(at + 1)} | u32{byte(at + 2)} << 8;
      if (std::getenv("PC98DRV_FUZZ_TRACE_ARENA") != nullptr)
        std::fprintf(stderr, "  mcb %05X %c owner %04X size %04X\n", mcb, signature, owner, size);
      // A block past the end of the 1 MiB (the chain damaged by a guest's write) goes on at 0.
      if (owner != 0) addBlock(set, static_cast<u16>(mcb + 1), size);
      if (signature == 'Z') break;
      mcb += size + 1;
    }
  }

  static void addBlock(RangeSet& set, u16 segment, u32 paragraphs) {
    u32 at = u32{segment} * 16;
    u32 bytes = std::min<u32>(paragraphs * 16, kGuestBytes);
    while (bytes > 0) {  // the 8086's wrap at 1 MiB
      at &= kGuestBytes - 1;
      const u32 run = std::min(bytes, kGuestBytes - at);
      set.add(at, at + run);
      at += run;
      bytes -= run;
    }
  }

  // What any entry call may write: the planes, the text layer, the blocks of either driver. The
  // arena is walked as it was and as it is, the latter with the call's own output cells as they
  // were: a cell aimed at a control block cuts the chain, and the blocks behind it still count.
  void addDriverWrites(RangeSet& set, RangeSet& cells) {
    set.add(0xA0000, 0xA4000);
    set.add(0xA8000, 0xC0000);
    set.add(0xE0000, 0xE8000);
    // Every block the built-in DOS was ever seen to hand out stays the driver's to write: the
    // other driver's blocks may be written over its chain, and the walk then stops short.
    addBuiltInArena(arenaSeen, [&](u32 a) { return before[a]; });
    const auto& written = cells.ranges();
    addBuiltInArena(arenaSeen, [&](u32 a) {
      for (const auto& [b, e] : written) {
        if (a >= b && a < e) return before[a];
      }
      return memory[a];
    });
    for (const auto& r : arenaSeen.ranges()) set.add(r.first, r.second);
    for (const Block& b : services.granted) addBlock(set, b.segment, b.paragraphs);
    // A state made by hand may name any block: after one was taken, the driver may write
    // anywhere in the 1 MiB, and only the other checks hold.
    if (anyBlocks[static_cast<std::size_t>(current)]) set.add(0, kGuestBytes);
    for (const auto& r : videoInGuest[static_cast<std::size_t>(current)].ranges())
      set.add(r.first, r.second);
    if (arenaCovered && current == 0) set.add(kBuiltInArenaStart, kBuiltInArenaEnd);
    for (const auto& r : grantedNow.ranges()) set.add(r.first, r.second);
  }

  PC98DRV_FUZZ_UNTRACED void expectWritesIn(RangeSet& allowed) {
    if (trace) {
      allowed.forEach([](u32 b, u32 e) { std::fprintf(stderr, "  may write %05X..%05X\n", b, e); });
    }
    allowed.forEachGap([&](u32 b, u32 e) {
      const u32 at = FirstDifference(before.data(), memory.get(), b, e);
      if (at != e) {
        if (trace) {
          for (u32 x = at, n = 0; x < e && n < 8; ++x) {
            if (before[x] != memory[x])
              ++n, std::fprintf(stderr, "  %05X: %02X -> %02X\n", x, before[x], memory[x]);
          }
        }
        fail("a byte changed outside what the call may write, at linear " + Hex(at, 5));
      }
    });
  }

  void expectCode(pc98drv_error e, std::initializer_list<pc98drv_error> documented) {
    for (pc98drv_error d : documented) {
      if (e == d) return;
    }
    fail(std::string("undocumented result ") + std::to_string(e) + " (" + pc98drv_strerror(e) +
         ")");
  }

  // The driver's state, or empty when it has no image.
  std::vector<u8> state(pc98drv_driver* d) {
    std::vector<u8> s(pc98drv_state_size());
    if (pc98drv_save_state(d, s.data(), s.size(), nullptr) != PC98DRV_OK) s.clear();
    return s;
  }

  // Runs `call` on the current driver with the general checks: a documented code, nothing
  // changed on an error (memory and state), and on success writes only where `allowed` (with
  // the driver's own memory) says.
  template <class Call, class Allowed>
  pc98drv_error checked(std::initializer_list<pc98drv_error> documented, bool entryWrites,
                        Call&& call, Allowed&& allowed) {
    snapshot();
    const std::vector<u8> stateBefore = state(driver());
    grantedNow = RangeSet();
    inCall = true;
    const pc98drv_error e = call();
    inCall = false;
    expectCode(e, documented);
    if (trace) std::fprintf(stderr, "%s -> %s\n", what.c_str(), pc98drv_strerror(e));
    if (e != PC98DRV_OK) {
      expectUnchanged();
      if (state(driver()) != stateBefore) fail("an error changed the driver's state");
      return e;
    }
    RangeSet set, own;
    allowed(own);
    if (entryWrites) addDriverWrites(set, own);
    for (const auto& r : own.ranges()) set.add(r.first, r.second);
    expectWritesIn(set);
    // Whatever the call left, the state the driver saves now is one it takes back.
    const std::vector<u8> now = state(driver());
    if (!now.empty() && pc98drv_restore_state(driver(), now.data(), now.size()) != PC98DRV_OK)
      fail("the driver refused the state it had just saved");
    return e;
  }

  // ---- re-entry -----------------------------------------------------------------------------

  // Called from inside a callback of `d`: every function that would change it must refuse.
  void reenter(pc98drv_driver* d) {
    if (d == nullptr || !inCall) return;
    const u8 k = in.byte();
    uint16_t segment = 0, offset = 0;
    const uint16_t words[9] = {};
    pc98drv_registers regs = {};
    uint8_t buffer[16] = {};
    pc98drv_error e = PC98DRV_OK;
    switch (k % 12) {
      case 0:
        e = pc98drv_call(d, 1, nullptr, 0, nullptr);
        break;
      case 10:
        e = pc98drv_set_video_memory(d, nullptr);
        break;
      case 1:
        e = pc98drv_trap(d, &regs);
        break;
      case 2:
        e = pc98drv_allocate_block(d, 1, &segment);
        break;
      case 3:
        e = pc98drv_load_image(d, image.data(), image.size(), 0x6000);
        break;
      case 4:
        e = pc98drv_attach_image(d, imageSegments[0]);
        break;
      case 5:
        e = pc98drv_init_driver(d, caller(), 0, nullptr);
        break;
      case 6:
        e = pc98drv_restore_state(d, buffer, sizeof buffer);
        break;
      case 7:
        e = pc98drv_set_recorder(d, nullptr, nullptr);
        break;
      case 8:
        e = pc98drv_take_changes(d, nullptr, nullptr, 0);
        break;
      case 9:
        e = pc98drv_save_state(d, buffer, sizeof buffer, nullptr);
        break;
      default: {
        // Reading is allowed: the address of an entry, the memory, the screen in codes and
        // through a palette.
        e = pc98drv_entry_address(d, words[0], &segment, &offset);
        if (e != PC98DRV_OK && e != PC98DRV_ERROR_NO_IMAGE) fail("entry address from a callback");
        if (pc98drv_memory(d, nullptr) != memory.get()) fail("memory from a callback");
        const pc98drv_rect area = {static_cast<int32_t>(k), 3, 2, 2};
        pc98drv_palette palette = {8, {}};
        for (int c = 0; c < 16; ++c) palette.rgb[c][0] = static_cast<u8>(17 * c);
        u8 pixels[16] = {};
        if (pc98drv_read_screen(d, PC98DRV_PIXELS_CODES, &area, pixels, sizeof pixels, 0) !=
                PC98DRV_OK ||
            pc98drv_read_pixels(d, PC98DRV_PIXELS_RGBA8888, &palette, &area, pixels, sizeof pixels,
                                0) != PC98DRV_OK)
          fail("a screen read from a callback was refused");
        return;
      }
    }
    if (e != PC98DRV_ERROR_BUSY) {
      fail("a callback called its driver again (case " + std::to_string(k % 12) + ") and got " +
           pc98drv_strerror(e));
    }
  }

  // ---- the services -------------------------------------------------------------------------

  pc98drv_dos_result allocate(u16 paragraphs) {
    if (services.reenter && (in.byte() & 1)) reenter(drivers[1]);
    pc98drv_dos_result r = {0, 0, 0};
    if (services.hostile && (in.byte() & 1)) {
      r.carry = static_cast<uint16_t>(in.byte() & 1);
      r.ax = pickSegment();
      r.bx = pickWord();
    } else {
      const u32 room = kHonestArenaEnd - services.next;
      if (paragraphs > room) return {1, 8, static_cast<uint16_t>(room)};
      r.ax = services.next;
      services.next = static_cast<u16>(services.next + paragraphs);
    }
    if (trace) std::fprintf(stderr, "  dos 48h %04X -> CF %u AX %04X\n", paragraphs, r.carry, r.ax);
    if (r.carry == 0) {
      services.live.push_back({r.ax, paragraphs});
      services.granted.push_back({r.ax, paragraphs});
      addBlock(grantedNow, r.ax, paragraphs);
    }
    return r;
  }
  pc98drv_dos_result free(u16 segment) {
    if (services.reenter && (in.byte() & 1)) reenter(drivers[1]);
    // The driver forgets a block it frees whatever the answer: so does the harness (one of the
    // blocks at that segment). Writes of the same call into it still count as allowed.
    for (std::size_t i = 0; i < services.live.size(); ++i) {
      if (services.live[i].segment == segment) {
        addBlock(grantedNow, segment, services.live[i].paragraphs);
        services.live.erase(services.live.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    }
    if (services.hostile && (in.byte() & 1)) return {static_cast<uint16_t>(in.byte() & 1), 9, 0};
    return {0, 0, 0};
  }
  pc98drv_dos_result resize(u16 segment, u16 paragraphs) {
    (void)paragraphs;
    if (services.reenter && (in.byte() & 1)) reenter(drivers[1]);
    if (services.hostile && (in.byte() & 1))
      return {static_cast<uint16_t>(in.byte() & 1), pickWord(), pickWord()};
    return {0, segment, 0};
  }
  void other() {
    if (services.reenter && (in.byte() & 1)) reenter(drivers[1]);
  }

  static Harness& Of(void* user) { return *static_cast<Services*>(user)->harness; }
  static pc98drv_dos_result Allocate(void* user, uint16_t paragraphs) {
    return Of(user).allocate(paragraphs);
  }
  static pc98drv_dos_result Free(void* user, uint16_t segment) { return Of(user).free(segment); }
  static pc98drv_dos_result Resize(void* user, uint16_t segment, uint16_t paragraphs) {
    return Of(user).resize(segment, paragraphs);
  }
  static void Print(void* user, uint16_t, uint16_t) { Of(user).other(); }
  static void Bios(void* user, uint8_t, uint16_t, uint16_t, uint16_t) { Of(user).other(); }
  static void Port(void* user, uint16_t, uint8_t) { Of(user).other(); }
  static void Interrupts(void* user, int) { Of(user).other(); }

  static void Sink(void* user, const char* line, std::size_t length) {
    Recording& r = *static_cast<Recording*>(user);
    if (line[length] != 0) r.harness->fail("a recorded line without its NUL");
    ++r.lines;
    if (r.reenter) r.harness->reenter(r.driver);
  }

  // ---- set-up -------------------------------------------------------------------------------

  void setUp() {
    const u8 flags = in.byte();
    services.harness = this;
    services.hostile = (flags & 1) != 0;
    services.reenter = (flags & 2) != 0;
    const auto start = in.take(64);
    u32 x = 0x9E3779B9u;
    for (u32 i = 0; i < 0x1000; ++i) {
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      memory[Memory::Linear(caller(), static_cast<u16>(i))] =
          i < start.size() ? start[i] : static_cast<u8>(x);
    }
    std::size_t size = 0;
    pc98drv_build_image(nullptr, 0, &size);
    image.resize(size);
    if (pc98drv_build_image(image.data(), size, &size) != PC98DRV_OK) Fail("no image built");

    // The first driver on the built-in models, its image in a block of their DOS.
    if (pc98drv_create(memory.get(), kGuestBytes, nullptr, &drivers[0]) != PC98DRV_OK)
      Fail("no built-in driver");
    uint16_t paragraphs = 0;
    pc98drv_image_paragraphs(image.data(), image.size(), &paragraphs);
    if (pc98drv_allocate_block(drivers[0], paragraphs, &imageSegments[0]) != PC98DRV_OK ||
        pc98drv_load_image(drivers[0], image.data(), image.size(), imageSegments[0]) != PC98DRV_OK)
      Fail("no image for the built-in driver");

    // The second on the harness's services over the same memory, its image at a place of its own.
    pc98drv_services s = {};
    s.size = sizeof s;
    s.user = &services;
    s.dos_allocate = Allocate;
    s.dos_free = Free;
    s.dos_resize = Resize;
    s.dos_print = Print;
    s.display_bios = Bios;
    s.port_out = Port;
    s.interrupt_flag = Interrupts;
    if (pc98drv_create(memory.get(), kGuestBytes, &s, &drivers[1]) != PC98DRV_OK)
      Fail("no driver over the harness's services");
    imageSegments[1] = kServicesImageSegment;
    if (pc98drv_load_image(drivers[1], image.data(), image.size(), imageSegments[1]) != PC98DRV_OK)
      Fail("no image for the second driver");
    for (int k = 0; k < 2; ++k) {
      recordings[static_cast<std::size_t>(k)] = {this, drivers[static_cast<std::size_t>(k)], false,
                                                 0};
    }
  }

  // ---- operations ---------------------------------------------------------------------------

  void run() {
    setUp();
    for (int n = 0; n < kMaxOperations && !in.empty(); ++n) operation(in.byte());
  }

  void operation(u8 op) {
    switch (op % 14) {
      case 0:
      case 1:
      case 2:
        return call();
      case 3:
        return trap();
      case 4:
        return attach();
      case 5:
        return load();
      case 6:
        return restore();
      case 7:
        return save();
      case 8:
        return readScreen();
      case 9:
        return takeChanges();
      case 10:
        return initDriver();
      case 11:
        return allocateBlock();
      case 12:
        return (op & 0x80) ? create() : recorder();
      default:
        if (op & 0x80) return videoMemory();
        current ^= 1;
        return;
    }
  }

  // The planes (and the text layer) in the harness's buffers, or back in the 1 MiB; a table of
  // an older header, or one that leaves a plane out, which is refused. The windows may lie in
  // the guest memory itself, over its own windows, its blocks or the image, and may overlap one
  // another: every access still stays inside the buffers and the 1 MiB.
  void videoMemory() {
    const u8 how = in.byte();
    std::vector<u8>& bytes = video[static_cast<std::size_t>(current)];
    u8* base = bytes.data();
    u32 inGuest = kGuestBytes;  // the linear address of `base`, when it is in the guest memory
    if (how & 0x10) {
      constexpr u32 kSpan = 4 * 0x8000 + 0x4000;
      inGuest = std::min<u32>(u32{pickSegment()} << 4, kGuestBytes - kSpan);
      base = memory.get() + inGuest;
    }
    // Planes one after the other, or overlapping: all at one place, a byte, a row or half a
    // window apart.
    constexpr std::size_t kSteps[] = {0, 1, 80, 0x3FF0, 0x4000, 0x7FFF};
    const std::size_t step = how & 0x20 ? kSteps[in.byte() % std::size(kSteps)] : 0x8000;
    pc98drv_video_memory v = {};
    v.size = sizeof v;
    for (std::size_t k = 0; k < 4; ++k) v.planes[k] = base + k * step;
    v.text = how & 2 ? base + 4 * step : nullptr;
    if (how & 4) v.size = offsetof(pc98drv_video_memory, text);
    if (how & 8) v.size = offsetof(pc98drv_video_memory, planes) + 3 * sizeof(uint8_t*) + 4;
    const bool whole = (how & 8) == 0;
    what = "pc98drv_set_video_memory";
    const pc98drv_error e = checked(
        {PC98DRV_OK, PC98DRV_ERROR_ARGUMENT}, false,
        [&] { return pc98drv_set_video_memory(driver(), how & 1 ? nullptr : &v); },
        [](RangeSet&) {});
    if ((e == PC98DRV_OK) != (whole || (how & 1)))
      fail("a cut plane table was taken, or a whole one refused");
    if (e != PC98DRV_OK) return;
    RangeSet& windows = videoInGuest[static_cast<std::size_t>(current)];
    windows = RangeSet();
    if ((how & 1) == 0 && inGuest < kGuestBytes) {
      windows.add(inGuest, static_cast<u32>(inGuest + 3 * step + 0x8000));
      arenaCovered = arenaCovered || inGuest < kBuiltInArenaEnd;
      if (v.text != nullptr)
        windows.add(static_cast<u32>(inGuest + 4 * step),
                    static_cast<u32>(inGuest + 4 * step + 0x4000));
    }
  }

  void call() {
    const u8 k = in.byte();
    const int index =
        k < 0xF0 ? k % PC98DRV_ENTRY_COUNT : static_cast<int>(static_cast<std::int8_t>(k));
    const int bytes = pc98drv_entry_bytes(index);
    std::vector<uint16_t> words;
    std::vector<std::pair<std::pair<u16, u16>, u32>> cells;
    if (bytes >= 0) {
      for (int a = 0; a < pc98drv_entry_argument_count(index); ++a) {
        const int kind = pc98drv_entry_argument_kind(index, a);
        if (kind >= PC98DRV_ARGUMENT_FAR_DATA) {
          const auto far = pickFar();
          words.push_back(far.first);
          words.push_back(far.second);
          const u32 n = kind == PC98DRV_ARGUMENT_FAR_OUT_BYTE   ? 1
                        : kind == PC98DRV_ARGUMENT_FAR_OUT_WORD ? 2
                        : kind == PC98DRV_ARGUMENT_FAR_OUT_BAND ? 6
                                                                : 0;
          if (n > 0) cells.push_back({far, n});
        } else {
          words.push_back(pickWord());
        }
      }
    }
    const u8 shape = in.byte();
    std::size_t count = words.size();
    if (shape >= 0xF0 && count > 0) --count;  // a word short
    if (shape >= 0xF8) ++count, words.push_back(0);
    const uint16_t* w = (shape & 0x0F) == 0x0F ? nullptr : words.data();
    uint32_t result = 0xDEADBEEF;
    what = "pc98drv_call(" + std::to_string(index);
    for (std::size_t i = 0; i < count && i < words.size(); ++i) {
      what.push_back(' ');
      what.append(Hex(words[i]));
    }
    what.push_back(')');
    counter.calls();
    checked(
        {PC98DRV_OK, PC98DRV_ERROR_NOT_AN_ENTRY, PC98DRV_ERROR_WORD_COUNT, PC98DRV_ERROR_ARGUMENT,
         PC98DRV_ERROR_NO_IMAGE, PC98DRV_ERROR_NO_MEMORY},
        true, [&] { return pc98drv_call(driver(), index, w, count, &result); },
        [&](RangeSet& set) {
          for (const auto& [far, n] : cells) set.addFar(far.first, far.second, n);
        });
  }

  void trap() {
    pc98drv_registers r = {};
    uint16_t segment = 0, offset = 0;
    const u8 k = in.byte();
    const int index = k < 0xE0 ? k % PC98DRV_ENTRY_COUNT : PC98DRV_INIT_DRIVER;
    // Most traps at an entry's own `int F1h` (its code, 2 bytes past the entry's offset), with
    // a stack in the caller area or anywhere; some at any address.
    if (pc98drv_entry_address(driver(), index, &segment, &offset) == PC98DRV_OK) {
      r.cs = segment;
      r.ip =
          static_cast<uint16_t>(index == PC98DRV_INIT_DRIVER ? kInitDriverOffset + 2 : offset + 2);
    }
    const u8 how = in.byte();
    if (how & 1) r.cs = pickSegment(), r.ip = pickWord();
    r.ss = how & 2 ? pickSegment() : caller();
    r.sp = how & 4 ? pickWord() : static_cast<uint16_t>(0x0F00 + (in.byte() & 0xFE));
    r.ax = pickWord(), r.bx = pickWord(), r.cx = pickWord(), r.dx = pickWord();
    r.si = pickWord(), r.di = pickWord(), r.bp = pickWord();
    r.ds = pickSegment(), r.es = pickSegment();
    r.flags = pickWord();
    const pc98drv_registers given = r;
    what = "pc98drv_trap(" + Hex(r.cs) + ":" + Hex(r.ip) + ")";
    counter.calls();
    // The entry's arguments lie on the stack: any output cell among them may be written, so a
    // trap is checked for its code and its registers, and for writes only on the stack's outputs
    // when they can be found.
    const pc98drv_error e = checked(
        {PC98DRV_OK, PC98DRV_ERROR_NOT_AN_ENTRY, PC98DRV_ERROR_NO_IMAGE, PC98DRV_ERROR_NO_MEMORY},
        true, [&] { return pc98drv_trap(driver(), &r); },
        [&](RangeSet& set) { addStackCells(set, given, index); });
    if (e != PC98DRV_OK) {
      if (std::memcmp(&r, &given, sizeof r) != 0) fail("a refused trap changed the registers");
      return;
    }
    pc98drv_registers expected = given;
    expected.ax = r.ax, expected.dx = r.dx, expected.ip = r.ip;
    expected.flags = static_cast<uint16_t>((given.flags & ~0x0200) | (r.flags & 0x0200));
    if (std::memcmp(&r, &expected, sizeof r) != 0)
      fail("a trap changed registers other than AX, DX, IP and IF");
    if (r.ip != static_cast<uint16_t>(given.ip + 1)) fail("a trap did not step past the index");
  }

  // The output cells among the arguments of entry `index` on the stack at SS:SP + 4.
  void addStackCells(RangeSet& set, const pc98drv_registers& r, int index) {
    if (index == PC98DRV_INIT_DRIVER) {  // the parameter block
      const u16 off = Load16(r.ss, static_cast<u16>(r.sp + 4));
      const u16 seg = Load16(r.ss, static_cast<u16>(r.sp + 6));
      set.addFar(seg, off, 10);
      return;
    }
    const u8 actual = before[Memory::Linear(r.cs, r.ip)];
    if (actual >= PC98DRV_ENTRY_COUNT) return;
    const int n = pc98drv_entry_argument_count(actual);
    // The last argument pushed lies nearest the return address.
    u16 at = static_cast<u16>(r.sp + 4 + pc98drv_entry_bytes(actual));
    for (int a = 0; a < n; ++a) {
      const int kind = pc98drv_entry_argument_kind(actual, a);
      const bool far = kind >= PC98DRV_ARGUMENT_FAR_DATA;
      at = static_cast<u16>(at - (far ? 4 : 2));
      if (!far) continue;
      const u32 bytes = kind == PC98DRV_ARGUMENT_FAR_OUT_BYTE   ? 1
                        : kind == PC98DRV_ARGUMENT_FAR_OUT_WORD ? 2
                        : kind == PC98DRV_ARGUMENT_FAR_OUT_BAND ? 6
                                                                : 0;
      if (bytes > 0) {
        set.addFar(Load16(r.ss, static_cast<u16>(at + 2)), Load16(r.ss, at), bytes);
      }
    }
  }

  // A word of the memory as it was before the call.
  u16 Load16(u16 seg, u16 off) const {
    return static_cast<u16>(before[Memory::Linear(seg, off)] |
                            before[Memory::Linear(seg, static_cast<u16>(off + 1))] << 8);
  }

  void attach() {
    const u8 how = in.byte();
    u16 segment = pickSegment();
    if (how & 1) {
      // A copy of an image the guest placed itself, relocated or not, with a byte or two changed.
      segment = static_cast<u16>(0x6000 + (how & 0x70));
      std::vector<u8> copy(image.begin() + 512, image.end());
      const u16 nameSegment = static_cast<u16>(segment + 0x36B);
      if (how & 2) copy[5] = LowByte(nameSegment), copy[6] = static_cast<u8>(nameSegment >> 8);
      for (int i = 0; i < (how >> 2 & 3); ++i) {
        const u16 at = in.word() % 0x1000;  // the offset first, then the byte
        copy[at] = in.byte();
      }
      for (std::size_t i = 0; i < copy.size(); ++i)
        memory[Memory::Linear(segment, 0) + i] = copy[i];
    }
    what = "pc98drv_attach_image(" + Hex(segment) + ")";
    const pc98drv_error e = checked(
        {PC98DRV_OK, PC98DRV_ERROR_BAD_IMAGE, PC98DRV_ERROR_NO_MEMORY}, false,
        [&] { return pc98drv_attach_image(driver(), segment); }, [](RangeSet&) {});
    if (e != PC98DRV_OK) return;
    imageSegments[static_cast<std::size_t>(current)] = segment;
    // Taken means the memory holds this driver's image: its head and code as the builder writes
    // them, but for the sign-on line's wording and the relocated DriverName segment.
    for (u32 i = 0; i < EntryCodeOffset(kEntryCount); ++i) {
      const bool free = (i >= kSignOnOffset && i < kReturnStubsOffset - 3) ||
                        i == kDriverNamePointer + 2u || i == kDriverNamePointer + 3u;
      if (!free && memory[Memory::Linear(segment, static_cast<u16>(i))] != image[512 + i])
        fail("an attached image differs from the driver's code at offset " + Hex(i));
    }
  }

  // A driver over the harness's services with a table of any size: a size that cuts a member is
  // refused, any other is taken, and a DOS request then calls only whole members.
  void create() {
    const std::size_t size = in.byte() % (sizeof(pc98drv_services) + 8);
    pc98drv_services s = {};
    s.size = size;
    s.user = &services;
    s.dos_allocate = Allocate;
    s.dos_free = Free;
    s.dos_resize = Resize;
    s.dos_print = Print;
    s.display_bios = Bios;
    s.port_out = Port;
    s.interrupt_flag = Interrupts;
    const bool whole = size >= offsetof(pc98drv_services, dos_allocate) &&
                       (size >= sizeof s || size % sizeof(void*) == 0);
    pc98drv_driver* d = nullptr;
    what = "pc98drv_create(services of " + std::to_string(size) + " bytes)";
    snapshot();
    const pc98drv_error e = pc98drv_create(memory.get(), kGuestBytes, &s, &d);
    expectCode(e, {whole ? PC98DRV_OK : PC98DRV_ERROR_ARGUMENT});
    expectUnchanged();
    if (d == nullptr) return;
    uint16_t segment = 0;
    const bool allocates = size >= offsetof(pc98drv_services, dos_allocate) + sizeof(void*);
    const pc98drv_error a = pc98drv_allocate_block(d, 1, &segment);
    if (!allocates && a != PC98DRV_ERROR_DOS) fail("an absent dos_allocate was called");
    pc98drv_destroy(d);
  }

  void load() {
    const u8 how = in.byte();
    std::vector<u8> bytes;
    if (how & 1) {
      const auto raw = in.take(in.byte());
      bytes.assign(raw.begin(), raw.end());
    } else {
      bytes = image;
      for (int i = 0; i < (how >> 1 & 7); ++i) {
        const std::size_t at = in.word() % bytes.size();
        bytes[at] = in.byte();
      }
    }
    const u16 segment = how & 0x80 ? pickSegment() : static_cast<u16>(0x6000 + (how & 0x70));
    what = "pc98drv_load_image(" + Hex(segment) + ")";
    const pc98drv_error e = checked(
        {PC98DRV_OK, PC98DRV_ERROR_BAD_IMAGE, PC98DRV_ERROR_ARGUMENT, PC98DRV_ERROR_NO_MEMORY},
        false,
        [&] {
          return pc98drv_load_image(driver(), bytes.empty() ? nullptr : bytes.data(), bytes.size(),
                                    segment);
        },
        [&](RangeSet& set) { addBlock(set, segment, static_cast<u32>(bytes.size() + 15) / 16); });
    if (e == PC98DRV_OK) imageSegments[static_cast<std::size_t>(current)] = segment;
  }

  void restore() {
    const u8 how = in.byte();
    std::vector<u8> s = state(driver());
    if (s.empty() || (how & 1)) {
      const auto raw = in.take(in.byte());
      s.assign(raw.begin(), raw.end());
    } else {
      for (int i = 0; i < (how >> 1 & 3); ++i) {
        const std::size_t at = in.word() % s.size();
        s[at] ^= in.byte();
      }
      if (how & 8) Seal(s);
    }
    const bool made = s != state(driver());
    what = "pc98drv_restore_state";
    const pc98drv_error e = checked(
        {PC98DRV_OK, PC98DRV_ERROR_STATE, PC98DRV_ERROR_STATE_VERSION, PC98DRV_ERROR_STATE_SEGMENT,
         PC98DRV_ERROR_NO_IMAGE, PC98DRV_ERROR_ARGUMENT},
        false,
        [&] { return pc98drv_restore_state(driver(), s.empty() ? nullptr : s.data(), s.size()); },
        [](RangeSet&) {});
    if (e == PC98DRV_OK && made) anyBlocks[static_cast<std::size_t>(current)] = true;
  }

  // The CRC-32 of a state mended after its bytes were changed, so that its fields are judged.
  static void Seal(std::vector<u8>& s) {
    if (s.size() < 20) return;
    u32 c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i + 4 < s.size(); ++i) {
      c ^= s[i];
      for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    c ^= 0xFFFFFFFFu;
    for (int k = 0; k < 4; ++k)
      s[s.size() - 4 + static_cast<std::size_t>(k)] = static_cast<u8>(c >> (8 * k));
  }

  void save() {
    const std::size_t size = in.byte() & 1 ? pc98drv_state_size() : in.word() % 0x200;
    std::vector<u8> buffer(size + 16, 0xA5);
    std::size_t written = 12345;
    what = "pc98drv_save_state(" + std::to_string(size) + ")";
    const pc98drv_error e = checked(
        {PC98DRV_OK, PC98DRV_ERROR_BUFFER_SIZE, PC98DRV_ERROR_NO_IMAGE}, false,
        [&] { return pc98drv_save_state(driver(), buffer.data(), size, &written); },
        [](RangeSet&) {});
    const std::size_t filled = e == PC98DRV_OK ? pc98drv_state_size() : 0;
    for (std::size_t i = filled; i < buffer.size(); ++i) {
      if (buffer[i] != 0xA5) fail("a state saved past its size, or on an error");
    }
    if (e != PC98DRV_ERROR_NO_IMAGE && written != pc98drv_state_size()) fail("wrong size reported");
  }

  void readScreen() {
    const u8 how = in.byte();
    pc98drv_rect area = {
        static_cast<int32_t>(AsSigned(pickWord())), static_cast<int32_t>(AsSigned(pickWord())),
        static_cast<int32_t>(AsSigned(pickWord())), static_cast<int32_t>(AsSigned(pickWord()))};
    if (how & 0x10) {  // sides near the ends of the 32-bit range, where a sum wraps
      area.x = INT32_MIN + static_cast<u16>(area.x);
      area.width = INT32_MAX - static_cast<u16>(area.width);
    }
    int format = how & 1 ? PC98DRV_PIXELS_RGBA : PC98DRV_PIXELS_CODES;
    // Through pc98drv_read_pixels: any format, listed or not (values past the enum's range
    // among them), and any palette, good or not.
    const bool withPalette = (how & 4) != 0;
    bool refused = false;  // a format or palette the header refuses
    pc98drv_palette palette = {4, {}};
    const pc98drv_palette* colors = nullptr;
    if (withPalette) {
      constexpr int kFormats[] = {PC98DRV_PIXELS_CODES,
                                  PC98DRV_PIXELS_RGB565,
                                  PC98DRV_PIXELS_RGBA8888,
                                  PC98DRV_PIXELS_XRGB8888,
                                  PC98DRV_PIXELS_BGRA8888,
                                  0,
                                  3,
                                  0x44,
                                  0x100,
                                  -1,
                                  0x7FFFFFFF};
      const u8 f = in.byte();
      format = kFormats[f % std::size(kFormats)];
      refused = f % std::size(kFormats) >= 5;
      const u8 kind = in.byte();
      const auto levels = in.take(48);
      for (std::size_t i = 0; i < levels.size(); ++i) palette.rgb[i / 3][i % 3] = levels[i];
      switch (kind % 6) {
        case 0:
          break;  // NULL: the power-on palette
        case 1:
          colors = pc98drv_power_on_palette();
          break;
        case 2:  // 4-bit levels
          for (auto& gun : palette.rgb) {
            for (u8& level : gun) level &= 15;
          }
          colors = &palette;
          break;
        case 3:
          palette.gun_bits = 8;
          colors = &palette;
          break;
        case 4:  // a 4-bit level above 15
          palette.rgb[kind / 6 % 16][kind / 96 % 3] |= 16;
          colors = &palette;
          refused = true;
          break;
        default:  // no depth of the two
          palette.gun_bits = static_cast<u8>(kind == 0xFF ? 0 : kind / 6 | 16);
          colors = &palette;
          refused = true;
          break;
      }
    }
    std::size_t stride = pickSize();
    if (how & 0x20) stride = SIZE_MAX - stride;  // where stride times the rows wraps size_t
    // The buffer is as large as the caller says, up to what a whole screen in RGBA takes.
    const std::size_t held = std::min<std::size_t>(pickSize(), 640u * 400u * 4u + 64u);
    const std::size_t size = held;
    std::vector<u8> pixels(held + 1, 0x5A);
    what = withPalette ? "pc98drv_read_pixels" : "pc98drv_read_screen";
    const pc98drv_rect* a = how & 2 ? nullptr : &area;
    snapshot();
    const pc98drv_error e =
        withPalette ? FuzzReadPixels(driver(), format, colors, a, pixels.data(), size, stride)
                    : pc98drv_read_screen(driver(), static_cast<pc98drv_pixel_format>(format), a,
                                          pixels.data(), size, stride);
    if (refused) {
      expectCode(e, {PC98DRV_ERROR_ARGUMENT});
    } else {
      expectCode(e, {PC98DRV_OK, PC98DRV_ERROR_ARGUMENT, PC98DRV_ERROR_BUFFER_SIZE});
    }
    expectUnchanged();  // reading changes no guest memory
    if (e != PC98DRV_OK) {
      for (u8 b : pixels) {
        if (b != 0x5A) fail("a refused screen read wrote its buffer");
      }
      return;
    }
    // Only the rows' bytes are written: the gaps between rows and the bytes after the last keep
    // what they held. The byte past the buffer's size is the guard.
    const pc98drv_rect r = a == nullptr ? pc98drv_rect{0, 0, 640, 400} : area;
    const std::size_t row = static_cast<std::size_t>(r.width) * PC98DRV_PIXEL_BYTES(format);
    const std::size_t step = stride == 0 ? row : stride;
    if (pixels[held] != 0x5A) fail("a screen read wrote past its buffer");
    for (std::size_t i = 0; i < held; ++i) {
      const std::size_t y = i / (step == 0 ? 1 : step);
      const bool inRow = step != 0 && y < static_cast<std::size_t>(r.height) && i % step < row;
      if (!inRow && pixels[i] != 0x5A) fail("a screen read wrote outside its rows");
    }
  }

  void takeChanges() {
    const u8 how = in.byte();
    std::vector<u8> rows(how & 1 ? 400 : 399, 0x77);
    pc98drv_rect area = {1, 2, 3, 4};
    what = "pc98drv_take_changes";
    checked(
        {PC98DRV_OK, PC98DRV_ERROR_BUFFER_SIZE}, false,
        [&] {
          return pc98drv_take_changes(driver(), how & 2 ? &area : nullptr,
                                      how & 4 ? rows.data() : nullptr, rows.size());
        },
        [](RangeSet&) {});
  }

  void initDriver() {
    const auto far = pickFar();
    uint16_t resident = 0;
    what = "pc98drv_init_driver(" + Hex(far.first) + ":" + Hex(far.second) + ")";
    counter.calls();
    checked(
        {PC98DRV_OK, PC98DRV_ERROR_NO_IMAGE}, true,
        [&] { return pc98drv_init_driver(driver(), far.first, far.second, &resident); },
        [&](RangeSet& set) { set.addFar(far.first, far.second, 10); });
  }

  void allocateBlock() {
    const u16 paragraphs = pickWord();
    uint16_t segment = 0x1234;
    what = "pc98drv_allocate_block(" + Hex(paragraphs) + ")";
    const pc98drv_error e = checked(
        {PC98DRV_OK, PC98DRV_ERROR_DOS}, true,
        [&] { return pc98drv_allocate_block(driver(), paragraphs, &segment); }, [](RangeSet&) {});
    if (e != PC98DRV_OK && segment != 0x1234) fail("a refused allocation wrote its segment");
  }

  void recorder() {
    const u8 how = in.byte();
    Recording& r = recordings[static_cast<std::size_t>(current)];
    r.reenter = (how & 2) != 0;
    what = "pc98drv_set_recorder";
    checked(
        {PC98DRV_OK}, false,
        [&] { return pc98drv_set_recorder(driver(), how & 1 ? Sink : nullptr, &r); },
        [](RangeSet&) {});
  }
};

}  // namespace
}  // namespace pc98drv::internal::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pc98drv::internal::fuzz;
  static CallCounter counter("api");
  counter.input();
  FuzzInput in(data, size);
  Harness harness(in, counter);
  harness.run();
  return 0;
}
