#include "executable/loader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "driver/image_head.h"
#include "entries/entry_table.h"
#include "executable/image_builder.h"
#include "machine/hex.h"

namespace pc98drv::internal {
namespace {

u16 Get16(std::span<const u8> v, std::size_t at) {
  return static_cast<u16>(v[at] | v[at + 1] << 8);
}

std::string CString(std::span<const u8> v, std::size_t at, std::size_t limit) {
  std::string s;
  for (std::size_t i = at; i < v.size() && i < at + limit && v[i] != 0; ++i)
    s.push_back(static_cast<char>(v[i]));
  return s;
}

}  // namespace

Result<std::vector<u8>> ReadFile(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec))
    return Error{"not a regular file", path};
  // The system says why a file cannot be opened: missing, not readable, a path through a file.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return Error{std::string("cannot open file: ") + std::strerror(errno), path};
  std::vector<u8> bytes;
  std::array<u8, 65536> chunk;
  for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), file)) > 0;)
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return Error{"cannot read file", path};
  return bytes;
}

namespace {

const std::string kNotDriver = "not a driver image of this kind: ";

// The load image of a file whose MZ header has been checked: from the header's end to the end
// the header states.
std::span<const u8> LoadImageBytes(std::span<const u8> file) {
  const u16 lastPage = Get16(file, 0x02), pages = Get16(file, 0x04);
  const u32 fileBytes = u32{pages} * 512 - (lastPage ? 512 - lastPage : 0);
  const u32 headerBytes = u32{Get16(file, 0x08)} * 16;
  return file.subspan(headerBytes, fileBytes - headerBytes);
}

// The load image padded to whole paragraphs, with every relocation applied for `segment`.
std::vector<u8> Relocated(std::span<const u8> load, const ImageHead& head, u16 segment) {
  std::vector<u8> image(std::size_t{head.loadParagraphs} * 16, 0);
  std::copy(load.begin(), load.end(), image.begin());
  for (const FarPtr& r : head.relocations) {
    const u32 at = u32{r.segment} * 16 + r.offset;
    const u16 v = static_cast<u16>(Get16(image, at) + segment);
    image[at] = LowByte(v);
    image[at + 1] = static_cast<u8>(v >> 8);
  }
  return image;
}

// The code every image of this driver holds from offset 0 to the end of the last entry's code:
// the jump, the name pointer, the sign-on block, the stubs, the table and the entry code.
constexpr u16 kCheckedCodeEnd = EntryCodeOffset(kEntryCount);

// Where an image's segment words may be relocated: the DriverName segment word once, any other
// only where `allowed` says; one elsewhere would make the code depend on where it was loaded.
// Returns the reason for refusing them, `where` naming the place a stray one lies in.
template <class Allowed>
std::optional<std::string> CheckRelocations(const ImageHead& head, Allowed allowed,
                                            std::string_view where) {
  int nameRelocations = 0;
  for (std::size_t i = 0; i < head.relocations.size(); ++i) {
    const FarPtr r = head.relocations[i];
    const u32 at = u32{r.segment} * 16 + r.offset;
    if (at == kDriverNamePointer + 2u) {
      ++nameRelocations;
    } else if (!allowed(at)) {
      return "relocation " + std::to_string(i) + " at " + Hex(at, 4) + "h lies " +
             std::string(where);
    }
  }
  if (nameRelocations != 1) {
    return nameRelocations == 0 ? "DriverName segment is not relocated"
                                : "DriverName segment is relocated more than once";
  }
  return std::nullopt;
}

// The trap image: nothing of its code but the name pointer is relocated.
std::optional<std::string> CheckCodeRelocations(const ImageHead& head) {
  return CheckRelocations(
      head, [](u32 at) { return at >= kCheckedCodeEnd; }, "in the driver's code");
}

// The head both kinds of image share, relocated for `segment`: the jump to InitDriver, the
// name pointer into the data segment `codeParagraphs` after the code, the sign-on line's form
// (its wording is free: printable characters without '$', then CR LF '$') and the ten return
// stubs. Returns the reason for refusing it.
std::optional<std::string> CheckHead(std::span<const u8> image, const std::vector<u8>& expected,
                                     u16 segment, u16 codeParagraphs) {
  const auto same = [&](u32 at, u32 n) {
    return std::equal(image.begin() + at, image.begin() + at + n, expected.begin() + at);
  };
  if (!same(kJumpOffset, 3)) return "no jump to InitDriver at offset 0";
  if (Get16(image, kDriverNamePointer) != kDriverNameOffset ||
      Get16(image, kDriverNamePointer + 2) != static_cast<u16>(segment + codeParagraphs)) {
    return "DriverName is not at offset " + Hex(kDriverNameOffset, 4) + "h of the data segment";
  }
  const u16 signOnEnd = kReturnStubsOffset - 3;  // the CR LF '$' behind the text
  for (u16 i = kSignOnOffset; i < signOnEnd; ++i) {
    if (image[i] < 0x20 || image[i] > 0x7E || image[i] == '$') {
      return "sign-on line holds the byte " + Hex(image[i], 2) + "h at " + Hex(i, 4) + "h";
    }
  }
  if (!same(signOnEnd, 3)) return "sign-on line does not end in CR LF '$'";
  for (int bytes = 0; bytes <= kMaxEntryBytes; bytes += 2) {
    const u16 at = ReturnStubOffset(bytes);
    if (!same(at, bytes == 0 ? 1 : 3)) {
      return "return stub at " + Hex(at, 4) + "h does not remove " + std::to_string(bytes) +
             " bytes";
    }
  }
  return std::nullopt;
}

// Checks the first kCheckedCodeEnd bytes of an image placed at `segment`, relocated, against
// the code this build writes. The sign-on line's wording is free; its form (printable
// characters without '$', then CR LF '$') is not. Returns the reason for refusing it.
std::optional<std::string> CheckCode(std::span<const u8> image, u16 segment) {
  const std::vector<u8> expected = BuildCodeSegment();
  const auto same = [&](u32 at, u32 n) {
    return std::equal(image.begin() + at, image.begin() + at + n, expected.begin() + at);
  };
  if (auto why = CheckHead(image, expected, segment, kCodeParagraphs)) return why;
  for (int i = 0; i < kEntryCount; ++i) {
    const u16 at = static_cast<u16>(kEntryTableOffset + 2 * i);
    if (!same(at, 2)) {
      return "entry table word " + std::to_string(i) + " is " + Hex(Get16(image, at), 4) +
             "h, not " + Hex(Get16(expected, at), 4) + "h";
    }
  }
  for (int i = -1; i < kEntryCount; ++i) {
    const u16 at = i < 0 ? kInitDriverOffset : EntryCodeOffset(i);
    if (!same(at, kEntryCodeBytes)) {
      const std::string name = i < 0 ? "InitDriver" : std::string(Entry(i).name);
      return "code of " + name + " at " + Hex(at, 4) + "h is not its trap and jump";
    }
  }
  return std::nullopt;
}

// The real-mode image begins InitDriver with its jump over the interrupt-flag routines; the
// trap image has its trap there.
bool HasRealModeHead(std::span<const u8> image) {
  return image.size() >= kInitDriverOffset + kRealModeInitHead.size() &&
         std::equal(kRealModeInitHead.begin(), kRealModeInitHead.end(),
                    image.begin() + kInitDriverOffset);
}

// The real-mode image's segment words lie in its code: besides the name's, the stubs' loads of the
// data segment behind InitDriver's head.
std::optional<std::string> CheckRealModeRelocations(const ImageHead& head, u32 codeBytes) {
  return CheckRelocations(
      head,
      [codeBytes](u32 at) {
        return at >= kInitDriverOffset + kRealModeInitHead.size() && at + 2 <= codeBytes;
      },
      "outside the code");
}

// The real-mode image's head, relocated for `segment`: the jump, the name pointer into the data
// segment, the sign-on line's form, the return stubs as the trap image has them, and an entry
// table whose every word leads into the code behind InitDriver's head.
std::optional<std::string> CheckRealModeCode(std::span<const u8> image, u16 segment,
                                             u16 codeParagraphs) {
  if (auto why = CheckHead(image, BuildCodeSegment(), segment, codeParagraphs)) return why;
  const u32 codeBytes = u32{codeParagraphs} * 16;
  for (int i = 0; i < kEntryCount; ++i) {
    const u16 word = Get16(image, kEntryTableOffset + 2u * i);
    if (word < kInitDriverOffset + kRealModeInitHead.size() || word >= codeBytes) {
      return "entry table word " + std::to_string(i) + " is " + Hex(word, 4) +
             "h, outside the code";
    }
  }
  return std::nullopt;
}

// The head's texts and entry table, from an image relocated for segment 0.
void ReadTexts(std::span<const u8> image, u32 codeBytes, ImageHead& head) {
  head.driverName = CString(image, codeBytes + kDriverNameOffset, 80);
  head.versionText = CString(image, codeBytes + kVersionTextOffset, 40);
  while (!head.versionText.empty() &&
         (head.versionText.back() == '\n' || head.versionText.back() == '\r')) {
    head.versionText.pop_back();
  }
  head.signOnLine.assign(image.begin() + kSignOnOffset, image.begin() + kReturnStubsOffset - 3);
  for (int i = 0; i < kEntryCount; ++i)
    head.entryOffsets.push_back(Get16(image, kEntryTableOffset + 2u * i));
}

}  // namespace

Result<ImageHead> ReadImageHead(std::span<const u8> file, const std::string& name) {
  auto fail = [&](const std::string& why) { return Error{why, name}; };
  if (file.size() < 0x1C || file[0] != 'M' || file[1] != 'Z') return fail("not an MZ executable");
  const u16 lastPage = Get16(file, 0x02), pages = Get16(file, 0x04);
  const u16 relocCount = Get16(file, 0x06), headerParas = Get16(file, 0x08);
  const u16 relocTable = Get16(file, 0x18);
  if (pages == 0 || lastPage >= 512) return fail("MZ header has a bad page count");
  const u32 fileBytes = u32{pages} * 512 - (lastPage ? 512 - lastPage : 0);
  const u32 headerBytes = u32{headerParas} * 16;
  if (fileBytes > file.size()) return fail("file is shorter than its MZ header says");
  if (headerBytes < 0x1C || headerBytes > fileBytes) return fail("MZ header size is out of range");
  if (u32{relocTable} + 4u * relocCount > headerBytes)
    return fail("relocation table lies outside the header");
  const std::span<const u8> load = LoadImageBytes(file);

  // The block the image asks for: its load image and the extra paragraphs behind it, counted
  // without wrapping. No DOS block can be larger than FFFFh paragraphs.
  ImageHead head;
  const u32 loadParagraphs = static_cast<u32>((load.size() + 15) / 16);
  const u32 extra = Get16(file, 0x0A);
  if (loadParagraphs + extra > 0xFFFF) {
    return fail("the image asks for a block of " + Hex(loadParagraphs + extra, 5) +
                "h paragraphs, more than DOS can give");
  }
  head.loadParagraphs = static_cast<u16>(loadParagraphs);
  head.minExtraParagraphs = static_cast<u16>(extra);
  for (u16 i = 0; i < relocCount; ++i) {
    const FarPtr r{Get16(file, relocTable + 4u * i + 2), Get16(file, relocTable + 4u * i)};
    if (u32{r.segment} * 16 + r.offset + 2 > load.size()) {
      return fail("relocation " + std::to_string(i) + " points outside the load image");
    }
    head.relocations.push_back(r);
  }

  // This driver's head and code, relocated as if loaded at segment 0.
  if (HasRealModeHead(load)) {
    const std::vector<u8> image = Relocated(load, head, 0);
    const u16 codeParagraphs = Get16(image, kDriverNamePointer + 2);
    const u32 codeBytes = u32{codeParagraphs} * 16;
    if (codeBytes < kInitDriverOffset + kRealModeInitHead.size() || codeBytes >= image.size() ||
        codeBytes > 0x10000 || image.size() - codeBytes > 0x10000) {
      return fail(kNotDriver + "its segments do not lie in the load image");
    }
    if (const auto why = CheckRealModeRelocations(head, codeBytes)) return fail(kNotDriver + *why);
    if (const auto why = CheckRealModeCode(image, 0, codeParagraphs))
      return fail(kNotDriver + *why);
    head.kind = ImageKind::RealMode;
    head.codeParagraphs = codeParagraphs;
    head.dataBytes = static_cast<u16>(image.size() - codeBytes);
    head.residentParagraphs = static_cast<u16>((head.dataBytes >> 4) + 2 + codeParagraphs);
    ReadTexts(image, codeBytes, head);
    return head;
  }
  if (load.size() < kImageBytes) return fail(kNotDriver + "load image too short");
  const std::vector<u8> image = Relocated(load, head, 0);
  if (const auto why = CheckCodeRelocations(head)) return fail(kNotDriver + *why);
  if (const auto why = CheckCode(image, 0)) return fail(kNotDriver + *why);
  head.codeParagraphs = kCodeParagraphs;
  head.dataBytes = kDataBytes;
  head.residentParagraphs = kResidentParagraphs;
  ReadTexts(image, kCodeBytes, head);
  return head;
}

Result<ImageHead> LoadImage(std::span<const u8> file, const std::string& name, Memory& memory,
                            u16 segment) {
  Result<ImageHead> head = ReadImageHead(file, name);
  if (!head) return head;
  if (u32{segment} * 16 + u32{head->loadParagraphs} * 16 > kMemorySize)
    return Error{"image does not fit below 1 MiB", name};
  // Relocate a copy first, so that memory changes only once everything is known to be right.
  const std::vector<u8> image = Relocated(LoadImageBytes(file), *head, segment);
  const auto why = head->kind == ImageKind::RealMode
                       ? CheckRealModeCode(image, segment, head->codeParagraphs)
                       : CheckCode(image, segment);
  if (why) return Error{kNotDriver + *why, name};
  std::copy(image.begin(), image.end(), memory.data() + u32{segment} * 16);
  return head;
}

Result<Ok> CheckPlacedImage(const Memory& memory, u16 segment) {
  if (u32{segment} * 16 + kImageBytes > kMemorySize)
    return Error{"the image at " + Hex(segment, 4) + ":0000 does not fit below 1 MiB"};
  std::vector<u8> code(kCheckedCodeEnd);
  for (u16 i = 0; i < kCheckedCodeEnd; ++i) code[i] = memory.load8(segment, i);
  if (HasRealModeHead(code)) return Error{std::string(kRealModeRefusal)};
  if (const auto why = CheckCode(code, segment)) return Error{kNotDriver + *why};
  return Ok{};
}

}  // namespace pc98drv::internal
