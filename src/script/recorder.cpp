// Call recording.
//
//   Extents      how many bytes behind a far address each entry reads
//   Tokens       numbers, string literals, blocks and addresses as the script writes them
//   CallRecorder one line per call, blocks defined before the calls that use them
#include "script/recorder.h"

#include <algorithm>
#include <cstdio>

#include "driver/text_state.h"
#include "driver/video_memory.h"
#include "image/put_image.h"
#include "machine/hex.h"
#include "shapes/points.h"

namespace pc98drv::internal {
namespace {

// A C-string copy takes at most what TextCopyBuffer holds after its length byte; no entry reads
// further into a NUL-terminated string.
constexpr std::size_t kMaxCStringRead = std::tuple_size_v<TextCopyBuffer> - 1;
// The comment that marks a call whose data lies partly in video memory.
constexpr std::string_view kPartlyInVideoMemory =
    "  # data partly in video memory: the replay may differ";
// Logical offsets behind a far address wrap within its segment: 64 KB is all there is to read.
constexpr u32 kSegmentBytes = 0x10000;

// Every byte the recorder reads behind a far address comes through here, and so through the
// guest's address map: video memory kept apart from the 1 MiB is read where it lies.
u8 Read(const GuestMemory& m, FarPtr p, u16 delta = 0) {
  return m.load8(p, delta);
}

std::vector<u8> ReadBytes(const GuestMemory& m, FarPtr p, u32 count) {
  std::vector<u8> bytes(count);
  for (u32 i = 0; i < count; ++i) bytes[i] = Read(m, p, static_cast<u16>(i));
  return bytes;
}

// Video memory: the text window and the four plane windows, as the guest's address map places
// them, where a replay finds the same bytes at the same addresses as long as only the driver
// writes them.
bool InVideoMemory(u32 linear) {
  const auto within = [&](u16 segment, u32 size) {
    return linear >= u32{segment} << 4 && linear < (u32{segment} << 4) + size;
  };
  if (within(kTextCharSegment, kTextWindow)) return true;
  for (u16 plane : kPlaneSegments) {
    if (within(plane, kPlaneWindow)) return true;
  }
  return false;
}

// How much of the `count` bytes behind `p` lie in video memory.
enum class InVideo : u8 { None, Part, All };
InVideo VideoPart(FarPtr p, u32 count) {
  u32 inside = 0;
  for (u32 i = 0; i < count; ++i)
    inside += InVideoMemory(Memory::Linear(p.segment, static_cast<u16>(p.offset + i))) ? 1 : 0;
  return inside == 0 ? InVideo::None : inside == count ? InVideo::All : InVideo::Part;
}

// PlotPoints reads the base pair whatever the count, then pairs up to the count (capped) or the
// first (0, 0) among them, which it reads too.
std::vector<u8> PointListBytes(const GuestMemory& m, FarPtr list, i16 count) {
  const i16 pairs = std::min(count, kMaxPointPairs);
  u32 read = 1;
  for (i16 i = 1; i < pairs; ++i) {
    ++read;
    const u16 off = static_cast<u16>(4 * i);
    bool end = true;
    for (u16 j = 0; j < 4; ++j) end = end && Read(m, list, static_cast<u16>(off + j)) == 0;
    if (end) break;
  }
  return ReadBytes(m, list, 4 * read);
}

// PutImageRel reads rows of bytesPerRow bytes from the caller, or, when it orients the image, the
// (lastRow + 1) rows of (lastColumn / 8 + 1) bytes that the orientation turns (only those within
// its limit are turned at all). Anything else (rows or bytes outside the caller's interface) may
// read the whole segment.
u32 ImageBytes(const EntryArgs& a) {
  const i16 rows = a.sword(1);
  const i16 bytesPerRow = a.sword(2);
  if (LowByte(a.word(7)) != 0) {
    const u16 lastColumn = a.word(5);
    const u16 lastRow = a.word(6);
    if (!WithinOrientLimit(lastColumn, lastRow)) return 0;
    return (u32{lastRow} + 1) * ((u32{lastColumn} >> 3) + 1);
  }
  if (rows <= 0) return 0;
  if (bytesPerRow <= 0) return kSegmentBytes;
  return std::min<u32>(u32(rows) * u32(bytesPerRow), kSegmentBytes);
}

std::string AddressToken(FarPtr p) {
  std::string token = Hex4(p.segment);
  token.push_back(':');
  token.append(Hex4(p.offset));
  return token;
}

std::string BlockReference(const std::string& name) {
  std::string token = "@";
  token.append(name);
  return token;
}

std::string WordToken(u16 v) {
  return std::to_string(AsSigned(v));
}

}  // namespace

std::string ScriptLiteral(std::span<const u8> bytes) {
  std::string out = "\"";
  for (u8 b : bytes) {
    if (b == '"' || b == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(b));
    } else if (b >= 0x20 && b < 0x7F) {
      out.push_back(static_cast<char>(b));
    } else {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02X", static_cast<unsigned>(b));
      out.append(esc);
    }
  }
  out.push_back('"');
  return out;
}

void CallRecorder::emit(std::string line) {
  if (sink_) {
    sink_(line);
  } else {
    lines_.push_back(std::move(line));
  }
}

std::string CallRecorder::blockToken(const std::vector<u8>& bytes, BlockKind kind, FarPtr address) {
  std::string key(bytes.begin(), bytes.end());
  if (const auto it = blocks_.find(key); it != blocks_.end()) return BlockReference(it->second);
  const std::size_t taken = (bytes.size() + 1) & ~std::size_t{1};
  if (bytes.empty() || blockBytes_ + taken > kRecordedBlockBudget) return AddressToken(address);
  blockBytes_ += taken;
  const bool words = kind == BlockKind::Points;
  std::string name = kind == BlockKind::Points  ? "points"
                     : kind == BlockKind::Image ? "image"
                                                : "text";
  name.append(std::to_string(blocks_.size() + 1));
  std::string line = words ? "words " : "data ";
  line.append(name);
  for (std::size_t i = 0; i < bytes.size(); i += words ? 2 : 1) {
    line.push_back(' ');
    if (words) {
      line.append(WordToken(static_cast<u16>(bytes[i] | bytes[i + 1] << 8)));
    } else {
      char item[8];
      std::snprintf(item, sizeof item, "0x%02X", static_cast<unsigned>(bytes[i]));
      line.append(item);
    }
  }
  emit(std::move(line));
  blocks_.emplace(std::move(key), name);
  return BlockReference(name);
}

void CallRecorder::onInit(u16 magic) {
  std::string line = "init 0x";
  line.append(Hex4(magic));
  emit(std::move(line));
}

void CallRecorder::onCall(const GuestMemory& m, const EntryInfo& e, const u16* words) {
  const EntryArgs a = ArgsOfWords(e, words);
  std::string line(e.name);
  bool partly = false;  // data partly in video memory: the replay may read or write otherwise
  for (int k = 0; k < e.argCount; ++k) {
    const FarPtr p = a.far(k);
    std::string token;
    // Data that lies in video memory is named by its address: the replay then reads it from the
    // same planes as the call did, at the same moment, also when the call draws over what it
    // reads; an output cell there is written in the same planes.
    const auto named = [&](u32 count, bool output) {
      const InVideo part = VideoPart(p, count);
      partly = partly || part == InVideo::Part;
      if (part == InVideo::All || (output && part == InVideo::Part)) token = AddressToken(p);
      return !token.empty();
    };
    switch (e.args[k]) {
      case ArgKind::Word:
      case ArgKind::LowByte:
        token = WordToken(a.word(k));
        break;
      case ArgKind::FarLString: {
        // An empty string is the symbol escape when the byte behind it is FFh: that byte is read
        // too, and a literal cannot carry it.
        const u8 length = Read(m, p);
        if (named(length == 0 ? 2u : 1u + length, false)) break;
        if (length == 0) {
          token = blockToken(ReadBytes(m, p, 2), BlockKind::Text, p);
        } else {
          token = ScriptLiteral(ReadBytes(m, {p.segment, static_cast<u16>(p.offset + 1)}, length));
        }
        break;
      }
      case ArgKind::FarCString: {
        std::vector<u8> text;
        for (u16 i = 0; i < kMaxCStringRead && Read(m, p, i) != 0; ++i)
          text.push_back(Read(m, p, i));
        if (named(static_cast<u32>(std::min(text.size() + 1, kMaxCStringRead)), false)) break;
        token = ScriptLiteral(text);
        break;
      }
      case ArgKind::FarData:
        if (e.name == "PlotPoints") {
          const std::vector<u8> bytes = PointListBytes(m, p, a.sword(0));
          if (named(static_cast<u32>(bytes.size()), false)) break;
          token = blockToken(bytes, BlockKind::Points, p);
        } else if (e.name == "PutImageRel") {
          const u32 count = ImageBytes(a);
          if (named(count, false)) break;
          token = blockToken(ReadBytes(m, p, count), BlockKind::Image, p);
        } else {
          token = AddressToken(p);
        }
        break;
      case ArgKind::FarOutByte:
      case ArgKind::FarOutWord:
      case ArgKind::FarOutBand:
        if (named(static_cast<u32>(OutputBytes(e.args[k])), true)) break;
        token.push_back('*');
        break;
    }
    line.push_back(' ');
    line.append(token);
  }
  if (partly) line.append(kPartlyInVideoMemory);
  ++calls_;
  emit(std::move(line));
}

std::string CallRecorder::text() const {
  std::string out;
  for (const std::string& l : lines_) out.append(l).push_back('\n');
  return out;
}

}  // namespace pc98drv::internal
