// Save states.
//
//   Record       what a save state holds, as plain values detached from the driver
//   VisitRecord  the one list of fields, in state order; counted, written and read through it
//   Validate     the range of every field, checked on a restored record before the driver changes
//   Crc32        the checksum that refuses a state with any bit changed
#include "entries/save_state.h"

#include "display/buffers.h"
#include "display/scale.h"
#include "driver/image_head.h"
#include "interact/save_rect.h"
#include "raster/color.h"
#include "raster/write_mode.h"

namespace pc98drv::internal {
namespace {

struct Record {
  u16 codeSegment = 0;
  u16 dataSegment = 0;
  GraphicsState state;
  DeviceLimits limits;
  ColorState color;
  TextState text;
  InteractState interact;
  u16 scaleTableParagraphs = 0;
};

template <class A, class... F>
constexpr void Fields(A& a, F&... fields) {
  (a(fields), ...);
}

// Every field, in the order of a save state. `R` is Record or const Record, so one list serves the
// writer (which reads the fields) and the reader (which fills them).
template <class A, class R>
constexpr void VisitRecord(A& a, R& r) {
  Fields(a, r.codeSegment, r.dataSegment);

  auto& g = r.state;
  Fields(a, g.cursorX, g.cursorY, g.cursorVisible, g.cursorStyle, g.cursorSize);
  Fields(a, g.colorIndex, g.scale, g.scaleBuilt, g.curX, g.curY);
  Fields(a, g.clipXMin, g.clipYMin, g.clipXMax, g.clipYMax, g.originX, g.originY);
  auto& saved = g.savedState;
  Fields(a, saved.color, saved.scale, saved.curX, saved.curY);
  Fields(a, saved.clipXMin, saved.clipYMin, saved.clipXMax, saved.clipYMax);
  Fields(a, saved.originX, saved.originY);
  Fields(a, g.scaleTableSeg, g.graphicsOn, g.symbolPending, g.saveRectValid);
  Fields(a, g.savedRectOffset, g.savedRectBytes, g.savedRectRows);

  auto& l = r.limits;
  Fields(a, l.maxX, l.maxY, l.screenWidth, l.colorCount);
  Fields(a, l.workBuffer.segment, l.workBuffer.offset);
  Fields(a, l.workBufferHigh.segment, l.workBufferHigh.offset);

  Fields(a, r.color.hwColor, r.color.writeMode, r.color.activeColorMap);
  Fields(a, r.text.textCopyBuffer);

  auto& area = r.interact.cursorSaveArea;
  Fields(a, area.offset, area.bytesPerRow, area.rows);
  Fields(a, area.saved, area.shiftedMask, area.shiftedImage);

  Fields(a, r.scaleTableParagraphs);
}

// Bytes of the fields, counted at compile time.
struct Counter {
  std::size_t bytes = 0;
  constexpr void operator()(const u8&) { bytes += 1; }
  constexpr void operator()(const WriteMode&) { bytes += 1; }
  constexpr void operator()(const u16&) { bytes += 2; }
  constexpr void operator()(const i16&) { bytes += 2; }
  template <std::size_t N>
  constexpr void operator()(const std::array<u8, N>&) {
    bytes += N;
  }
};

consteval std::size_t CountFieldBytes() {
  Counter c;
  const Record r;
  VisitRecord(c, r);
  return c.bytes;
}
static_assert(CountFieldBytes() == kStateFieldBytes, "kStateFieldBytes lists every field");

void Put16(std::span<u8> out, std::size_t at, u16 v) {
  out[at] = LowByte(v);
  out[at + 1] = static_cast<u8>(v >> 8);
}
void Put32(std::span<u8> out, std::size_t at, u32 v) {
  Put16(out, at, static_cast<u16>(v));
  Put16(out, at + 2, static_cast<u16>(v >> 16));
}
u16 Get16(std::span<const u8> in, std::size_t at) {
  return static_cast<u16>(in[at] | in[at + 1] << 8);
}
u32 Get32(std::span<const u8> in, std::size_t at) {
  return u32{Get16(in, at)} | u32{Get16(in, at + 2)} << 16;
}

class Writer {
 public:
  explicit Writer(std::span<u8> out) : out_(out) {}
  void operator()(u8 v) { out_[at_++] = v; }
  void operator()(WriteMode v) { out_[at_++] = static_cast<u8>(v); }
  void operator()(u16 v) { Put16(out_, Advance(2), v); }
  void operator()(i16 v) { Put16(out_, Advance(2), static_cast<u16>(v)); }
  template <std::size_t N>
  void operator()(const std::array<u8, N>& v) {
    for (u8 b : v) out_[at_++] = b;
  }

 private:
  std::size_t Advance(std::size_t n) {
    const std::size_t at = at_;
    at_ += n;
    return at;
  }
  std::span<u8> out_;
  std::size_t at_ = 0;
};

class Reader {
 public:
  explicit Reader(std::span<const u8> in) : in_(in) {}
  void operator()(u8& v) { v = in_[at_++]; }
  // Any byte is a value of the enum's underlying type; Validate then allows only the modes.
  void operator()(WriteMode& v) { v = static_cast<WriteMode>(in_[at_++]); }
  void operator()(u16& v) { v = Get16(in_, Advance(2)); }
  void operator()(i16& v) { v = AsSigned(Get16(in_, Advance(2))); }
  template <std::size_t N>
  void operator()(std::array<u8, N>& v) {
    for (u8& b : v) b = in_[at_++];
  }

 private:
  std::size_t Advance(std::size_t n) {
    const std::size_t at = at_;
    at_ += n;
    return at;
  }
  std::span<const u8> in_;
  std::size_t at_ = 0;
};

// CRC-32 with the reflected polynomial EDB88320h, as zip and PNG use it.
consteval std::array<u32, 256> MakeCrcTable() {
  std::array<u32, 256> t{};
  for (u32 n = 0; n < 256; ++n) {
    u32 c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[n] = c;
  }
  return t;
}
inline constexpr auto kCrcTable = MakeCrcTable();

constexpr u32 Crc32(std::span<const u8> bytes) {
  u32 c = 0xFFFFFFFFu;
  for (u8 b : bytes) c = kCrcTable[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}
static_assert(Crc32(std::array<u8, 9>{'1', '2', '3', '4', '5', '6', '7', '8', '9'}) == 0xCBF43926u);

bool IsColorCode(u8 v) {
  for (u8 code : ColorCodeTable) {
    if (v == code) return true;
  }
  return false;
}

// ScaleTableParagraphs never gives more: a table of at most 64 KB.
constexpr u16 kMaxScaleTableParagraphs = (0xFFFF >> 3) + 1;

bool IsScale(u16 v) {
  return v >= 1 && v < 0x8000;  // SetScale takes no other divisor
}

// The values the entries can leave in each field. A state that holds anything else was not
// written by a driver, whatever its checksum says.
bool Validate(const Record& r) {
  const GraphicsState& g = r.state;
  if (g.cursorVisible > 1 || g.colorIndex > 15 || !IsScale(g.scale)) return false;
  if (g.savedState.color > 15 || !IsScale(g.savedState.scale)) return false;
  if (g.graphicsOn != 0 && g.graphicsOn != 0xFF) return false;
  if (g.symbolPending != 0 && g.symbolPending != 0xFF) return false;

  // The scale table: allocated with its size, and a built divisor only where it fits the block.
  // A table that DOS granted at segment 0 counts as none but keeps the size it was asked for,
  // so segment 0 goes with any size the driver asks.
  if (g.scaleTableSeg != 0 && r.scaleTableParagraphs == 0) return false;
  if (r.scaleTableParagraphs > kMaxScaleTableParagraphs) return false;
  if (g.scaleBuilt != 0xFFFF) {
    if (g.scaleBuilt < 2 || !IsScale(g.scaleBuilt) || g.scaleTableSeg == 0) return false;
    const u32 entries = u32{ScaleTableCount(g.scaleBuilt)} * g.scaleBuilt;
    if (entries * 2 > u32{r.scaleTableParagraphs} * 16) return false;
  }

  if (g.saveRectValid != 0 && g.saveRectValid != 0xFF) return false;
  if (g.saveRectValid != 0 && !SavedRectFits(g.savedRectOffset, g.savedRectBytes, g.savedRectRows))
    return false;

  // The device record is constant but for the work buffer's segment, the same in both halves.
  const DeviceLimits device;
  const DeviceLimits& l = r.limits;
  if (l.maxX != device.maxX || l.maxY != device.maxY || l.screenWidth != device.screenWidth ||
      l.colorCount != device.colorCount)
    return false;
  if (l.workBuffer.offset != device.workBuffer.offset ||
      l.workBufferHigh.offset != device.workBufferHigh.offset ||
      l.workBuffer.segment != l.workBufferHigh.segment)
    return false;

  const ColorState& c = r.color;
  if (c.hwColor != ColorState{}.hwColor && !IsColorCode(c.hwColor)) return false;
  if (c.writeMode != WriteMode::Or && c.writeMode != WriteMode::Xor) return false;
  for (u8 v : c.activeColorMap) {
    if (v > 15) return false;
  }

  const CursorSaveArea& area = r.interact.cursorSaveArea;
  if (area.offset >= kPlaneDisplayed || area.bytesPerRow > kArrowMaxBytesPerRow ||
      area.rows > kArrowRows)
    return false;
  return true;
}

Record RecordOf(const Driver& d) {
  return {d.codeSegment, d.dataSegment, d.state,    d.limits,
          d.color,       d.text,        d.interact, d.scaleTableParagraphs};
}

}  // namespace

u32 StateChecksum(std::span<const u8> bytes) {
  return Crc32(bytes);
}

std::size_t DriverStateSize() {
  return kDriverStateBytes;
}

std::size_t SaveDriverState(const Driver& driver, std::span<u8> out) {
  if (out.size() < kDriverStateBytes) return 0;
  out = out.first(kDriverStateBytes);
  for (std::size_t i = 0; i < kStateMagic.size(); ++i) out[i] = kStateMagic[i];
  Put16(out, 8, kStateVersion);
  Put16(out, 10, 0);
  Put32(out, 12, static_cast<u32>(kDriverStateBytes));
  Writer w(out.subspan(kStateHeaderBytes, kStateFieldBytes));
  const Record r = RecordOf(driver);
  VisitRecord(w, r);
  const std::size_t sumAt = kDriverStateBytes - kStateChecksumBytes;
  Put32(out, sumAt, Crc32(out.first(sumAt)));
  return kDriverStateBytes;
}

StateError RestoreDriverState(Driver& driver, std::span<const u8> in) {
  if (in.size() < kStateHeaderBytes) return StateError::TooShort;
  for (std::size_t i = 0; i < kStateMagic.size(); ++i) {
    if (in[i] != kStateMagic[i]) return StateError::NotAState;
  }
  // The version comes before the length: another version may have another one.
  if (Get16(in, 8) != kStateVersion) return StateError::OtherVersion;
  if (Get16(in, 10) != 0 || Get32(in, 12) != kDriverStateBytes) return StateError::Corrupt;
  if (in.size() < kDriverStateBytes) return StateError::TooShort;
  in = in.first(kDriverStateBytes);
  const std::size_t sumAt = kDriverStateBytes - kStateChecksumBytes;
  if (Get32(in, sumAt) != Crc32(in.first(sumAt))) return StateError::Corrupt;

  Record r;
  Reader reader(in.subspan(kStateHeaderBytes, kStateFieldBytes));
  VisitRecord(reader, r);
  if (r.dataSegment != static_cast<u16>(r.codeSegment + kCodeParagraphs) || !Validate(r))
    return StateError::Corrupt;
  // The state's far addresses (work buffer, scale table) and the cursor's save-under are only
  // right for the guest memory of the same load.
  if (r.codeSegment != driver.codeSegment) return StateError::OtherLoadSegment;

  driver.state = r.state;
  driver.limits = r.limits;
  driver.color = r.color;
  driver.writers = &WritersFor(r.color.writeMode);
  driver.text = r.text;
  driver.interact = r.interact;
  driver.scaleTableParagraphs = r.scaleTableParagraphs;
  return StateError::None;
}

std::string_view StateErrorText(StateError error) {
  switch (error) {
    case StateError::None:
      return "no error";
    case StateError::TooShort:
      return "the buffer is shorter than a driver state";
    case StateError::NotAState:
      return "the buffer holds no driver state";
    case StateError::OtherVersion:
      return "the driver state is of another version";
    case StateError::Corrupt:
      return "the driver state is corrupt";
    case StateError::OtherLoadSegment:
      return "the driver state belongs to a driver loaded at another segment";
  }
  return "unknown state error";
}

}  // namespace pc98drv::internal
