/*
 * Reads MZ executables, checks that one is an image of this driver and places it in the emulated
 * memory. ReadImageHead does the checking and touches no memory of the machine: first the MZ
 * header, then the marks of this driver. LoadImage runs that check itself and relies on the bounds
 * it proves when it relocates, adding only the 1 MiB limit. Problems come back as an Error that
 * carries the file's name.
 */
#include "host/loader.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/image_head.h"

namespace pc98drv {
namespace {

// Reads a little-endian word without a bounds check, so the caller must know that at + 1 lies
// inside v.
u16 Get16(std::span<const u8> v, std::size_t at) {
  return static_cast<u16>(v[at] | v[at + 1] << 8);
}

std::string Hex(u32 v, int digits = 4) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", digits, v);
  return buf;
}

// Stops at a zero byte, after `limit` bytes or at the end of the data, whichever comes first, so
// an unterminated string is cut short and not overrun.
std::string CString(std::span<const u8> v, std::size_t at, std::size_t limit) {
  std::string s;
  for (std::size_t i = at; i < v.size() && i < at + limit && v[i] != 0; ++i)
    s.push_back(static_cast<char>(v[i]));
  return s;
}

}  // namespace

Result<std::vector<u8>> ReadFile(const std::string& path) {
  std::error_code ec;
  // Directories are turned away here because on some systems opening one as a stream succeeds and
  // only the reading fails.
  if (!std::filesystem::is_regular_file(path, ec)) {
    return Error{std::filesystem::exists(path, ec) ? "not a regular file" : "cannot open file",
                 path};
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{"cannot open file", path};
  std::vector<u8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return Error{"cannot read file", path};
  return bytes;
}

Result<ImageHead> ReadImageHead(std::span<const u8> file, const std::string& name) {
  auto fail = [&](const std::string& why) { return Error{why, name}; };
  // 1Ch bytes are the fixed part of an MZ header and cover the header fields read below.
  if (file.size() < 0x1C || file[0] != 'M' || file[1] != 'Z') return fail("not an MZ executable");
  const u16 lastPage = Get16(file, 0x02), pages = Get16(file, 0x04);
  const u16 relocCount = Get16(file, 0x06), headerParas = Get16(file, 0x08);
  const u16 relocTable = Get16(file, 0x18);
  if (pages == 0 || lastPage >= 512) return fail("MZ header has a bad page count");
  // lastPage counts the bytes used in the last 512-byte page, with 0 for a full one: 3 pages and a
  // lastPage of 100 give 1536 - 412 = 1124 bytes.
  const u32 fileBytes = u32{pages} * 512 - (lastPage ? 512 - lastPage : 0);
  const u32 headerBytes = u32{headerParas} * 16;
  if (fileBytes > file.size()) return fail("file is shorter than its MZ header says");
  if (headerBytes < 0x1C || headerBytes > fileBytes) return fail("MZ header size is out of range");
  if (u32{relocTable} + 4u * relocCount > headerBytes)
    return fail("relocation table lies outside the header");
  const std::span<const u8> load = file.subspan(headerBytes, fileBytes - headerBytes);

  ImageHead head;
  head.loadParagraphs = static_cast<u16>((load.size() + 15) / 16);
  head.minExtraParagraphs = Get16(file, 0x0A);
  for (u16 i = 0; i < relocCount; ++i) {
    // An MZ relocation entry stores its offset first and its segment second.
    const FarPtr r{Get16(file, relocTable + 4u * i + 2), Get16(file, relocTable + 4u * i)};
    if (u32{r.segment} * 16 + r.offset + 2 > load.size()) {
      return fail("relocation " + std::to_string(i) + " points outside the load image");
    }
    head.relocations.push_back(r);
  }

  // This driver's head: the jump to InitDriver, the sign-on block, the stubs and the table.
  const std::string notDriver = "not a driver image of this kind: ";
  if (load.size() < kImageBytes) return fail(notDriver + "load image too short");
  // A near jump counts from its own end, three bytes in, hence the - 3.
  if (load[0] != 0xE9 || Get16(load, 1) != kInitDriverOffset - 3) {
    return fail(notDriver + "no jump to InitDriver at offset 0");
  }
  if (load[kReturnStubsOffset - 3] != '\r' || load[kReturnStubsOffset - 2] != '\n' ||
      load[kReturnStubsOffset - 1] != '$') {
    return fail(notDriver + "sign-on line does not end in CR LF '$'");
  }
  if (load[ReturnStubOffset(0)] != 0xCB) return fail(notDriver + "no return stubs at 57h");
  bool nameRelocated = false;
  for (const FarPtr& r : head.relocations)
    nameRelocated |= r.segment == 0 && r.offset == kDriverNamePointer + 2;
  if (!nameRelocated) return fail(notDriver + "DriverName segment is not relocated");
  // The stored segment is still relative to the start of the image, so segment * 16 + offset
  // indexes `load` directly.
  const u32 nameAt =
      u32{Get16(load, kDriverNamePointer + 2)} * 16 + Get16(load, kDriverNamePointer);
  if (nameAt >= load.size()) return fail(notDriver + "DriverName lies outside the image");
  head.driverName = CString(load, nameAt, 80);
  head.versionText = CString(load, u32{kCodeBytes} + kVersionTextOffset, 40);
  while (!head.versionText.empty() &&
         (head.versionText.back() == '\n' || head.versionText.back() == '\r')) {
    head.versionText.pop_back();
  }
  head.signOnLine.assign(load.begin() + kSignOnOffset, load.begin() + kReturnStubsOffset - 3);
  for (int i = 0; i < kEntryCount; ++i) {
    const u16 off = Get16(load, kEntryTableOffset + 2u * i);
    // The range test stands first so that the trap bytes are read only inside the code. The third
    // byte must equal i, which ties the image's table to the driver's own numbering.
    if (off + 3u > kCodeBytes || load[off] != 0xCD || load[off + 1u] != kTrapVector ||
        load[off + 2u] != i) {
      return fail(notDriver + "entry " + std::to_string(i) + " at " + Hex(off) +
                  "h is not an entry trap");
    }
    head.entryOffsets.push_back(off);
  }
  return head;
}

Result<ImageHead> LoadImage(std::span<const u8> file, const std::string& name, Memory& memory,
                            u16 segment) {
  Result<ImageHead> head = ReadImageHead(file, name);
  if (!head) return head;
  const u32 headerBytes = u32{static_cast<u16>(file[8] | file[9] << 8)} * 16;
  const u32 loadBytes = u32{head->loadParagraphs} * 16;
  if (u32{segment} * 16 + loadBytes > kMemorySize)
    return Error{"image does not fit below 1 MiB", name};
  // Relocate a copy first, so that memory changes only once everything is known to fit.
  std::vector<u8> image(loadBytes, 0);
  // Rounding up to whole paragraphs can ask for up to 15 bytes more than the file holds; those
  // stay zero.
  const u32 available = std::min<u32>(loadBytes, static_cast<u32>(file.size() - headerBytes));
  std::copy_n(file.begin() + headerBytes, available, image.begin());
  for (const FarPtr& r : head->relocations) {
    const u32 at = u32{r.segment} * 16 + r.offset;
    const u16 w = static_cast<u16>(image[at] | image[at + 1] << 8);
    // Segments in the file count from the start of the image: loaded at segment 2000h, a stored
    // 0123h becomes 2123h.
    const u16 v = static_cast<u16>(w + segment);
    image[at] = LowByte(v);
    image[at + 1] = static_cast<u8>(v >> 8);
  }
  std::copy(image.begin(), image.end(), memory.data() + u32{segment} * 16);
  return head;
}

}  // namespace pc98drv
