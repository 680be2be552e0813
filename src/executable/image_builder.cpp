/*
 * Builds the driver's MZ load image as bytes, in two forms. BuildImage makes one whose entries are
 * traps: BuildCodeSegment lays a jump, texts, return stubs and the entry table over padding, and
 * each entry raises an interrupt with its index, then jumps to the stub that drops its arguments.
 * BuildRealModeImage instead wraps code and data handed to it. Both put the data behind the code
 * and share PutMzHeader, which needs an image already sized and zeroed.
 */
#include "executable/image_builder.h"

#include <algorithm>

#include "driver/image_head.h"
#include "entries/entry_table.h"

namespace pc98drv::internal {
namespace {

constexpr u8 kPad = 0xCC;  // int 3: a stray jump into the padding traps instead of running on

void Put16(std::vector<u8>& v, std::size_t at, u16 w) {
  v[at] = LowByte(w);
  v[at + 1] = static_cast<u8>(w >> 8);
}

void PutText(std::vector<u8>& v, std::size_t at, std::string_view s) {
  std::copy(s.begin(), s.end(), v.begin() + static_cast<std::ptrdiff_t>(at));
}

// int F1h, index; jmp near to the return stub that removes `bytes`.
void PutTrap(std::vector<u8>& code, u16 at, u8 index, int bytes) {
  code[at] = 0xCD;
  code[at + 1u] = kTrapVector;
  code[at + 2u] = index;
  code[at + 3u] = 0xE9;
  // A near jump counts from the byte after it, six past the start of the trap: an entry at 0100h
  // with its stub at 0050h gets 0050h - 0106h = FF4Ah, a wrapped step back.
  Put16(code, at + 4u, static_cast<u16>(ReturnStubOffset(bytes) - (at + 6)));
}

}  // namespace

std::vector<u8> BuildCodeSegment() {
  std::vector<u8> code(kCodeBytes, kPad);
  code[kJumpOffset] = 0xE9;  // jmp near InitDriver
  // The displacement counts from the end of the three-byte jump, so this relies on kJumpOffset
  // being 0.
  Put16(code, kJumpOffset + 1, static_cast<u16>(kInitDriverOffset - 3));
  Put16(code, kDriverNamePointer, kDriverNameOffset);
  Put16(code, kDriverNamePointer + 2, kCodeParagraphs);  // relocated at load
  PutText(code, kSignOnOffset, kSignOnText);
  PutText(code, kSignOnOffset + kSignOnText.size(), "\r\n$");
  // Return stubs: retf, then retf 2 .. retf kMaxEntryBytes.
  code[ReturnStubOffset(0)] = 0xCB;
  for (int bytes = 2; bytes <= kMaxEntryBytes; bytes += 2) {
    const u16 at = ReturnStubOffset(bytes);
    code[at] = 0xCA;
    Put16(code, at + 1u, static_cast<u16>(bytes));
  }
  for (const EntryInfo& e : Entries()) {
    Put16(code, kEntryTableOffset + 2u * e.index, EntryCodeOffset(e.index));
    PutTrap(code, EntryCodeOffset(e.index), e.index, e.bytes);
  }
  PutTrap(code, kInitDriverOffset, kInitDriverIndex, kInitDriverBytes);
  return code;
}

namespace {

void PutMzHeader(std::vector<u8>& image, u32 loadBytes, u16 residentParagraphs,
                 std::span<const u16> segmentWords) {
  const u32 fileBytes = kMzHeaderBytes + loadBytes;
  image[0] = 'M';
  image[1] = 'Z';
  // Bytes used in the last 512-byte page, 0 when it is full, then the page count: a file of 1300
  // bytes gives 276 and 3.
  Put16(image, 0x02, static_cast<u16>(fileBytes % 512));
  Put16(image, 0x04, static_cast<u16>((fileBytes + 511) / 512));
  Put16(image, 0x06, static_cast<u16>(segmentWords.size()));  // relocations
  Put16(image, 0x08, kMzHeaderBytes / 16);                    // header paragraphs
  // Memory wanted beyond the load image; a resident size below the image's own paragraphs would
  // wrap to a huge request.
  Put16(image, 0x0A, static_cast<u16>(residentParagraphs - (loadBytes + 15) / 16));  // spare
  Put16(image, 0x0C, 0xFFFF);
  Put16(image, 0x14, kJumpOffset);  // IP: the jump to InitDriver
  Put16(image, 0x16, 0);            // CS
  Put16(image, 0x18, 0x1C);         // relocation table
  for (std::size_t i = 0; i < segmentWords.size(); ++i) {
    // The relocation entries must end before kMzHeaderBytes, since the callers copy the code in
    // from there afterwards.
    Put16(image, 0x1C + 4 * i, segmentWords[i]);  // offset
    Put16(image, 0x1E + 4 * i, 0);                // segment: all lie in the code segment
  }
}

}  // namespace

std::vector<u8> BuildRealModeImage(const RealModeSegments& segments) {
  // Rounded up to whole paragraphs (1001 bytes become 1008), so that the data starts on a segment
  // boundary and the shifts below lose nothing.
  const u32 codeBytes = static_cast<u32>((segments.code.size() + 15) & ~std::size_t{15});
  const u32 dataBytes = static_cast<u32>((segments.data.size() + 15) & ~std::size_t{15});
  const u32 loadBytes = codeBytes + dataBytes;
  const auto resident = static_cast<u16>((dataBytes >> 4) + 2 + (codeBytes >> 4));
  std::vector<u8> image(kMzHeaderBytes + loadBytes, 0);
  PutMzHeader(image, loadBytes, resident, segments.segmentWords);
  std::copy(segments.code.begin(), segments.code.end(), image.begin() + kMzHeaderBytes);
  std::copy(segments.data.begin(), segments.data.end(), image.begin() + kMzHeaderBytes + codeBytes);
  return image;
}

std::vector<u8> BuildImage() {
  const std::vector<u8> code = BuildCodeSegment();
  std::vector<u8> data(kDataBytes, 0);
  PutText(data, kDriverNameOffset, kDriverName);
  PutText(data, kVersionTextOffset, kVersionText);
  // The length is explicit because a view of the bare literal would end before the NUL.
  PutText(data, kVersionTextOffset + kVersionText.size(), std::string_view("\r\n\0", 3));
  std::copy(PaletteTable.begin(), PaletteTable.end(), data.begin() + kPaletteTableOffset);

  // MZ header: 512 bytes, one relocation (the DriverName segment word), no stack of its own.
  std::vector<u8> image(kMzHeaderBytes + kImageBytes, 0);
  const u16 nameSegment[] = {kDriverNamePointer + 2};
  PutMzHeader(image, kImageBytes, kResidentParagraphs, nameSegment);
  std::copy(code.begin(), code.end(), image.begin() + kMzHeaderBytes);
  std::copy(data.begin(), data.end(), image.begin() + kMzHeaderBytes + kCodeBytes);
  return image;
}

}  // namespace pc98drv::internal
