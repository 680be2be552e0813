// Layout of the driver image: the MZ container, the code segment's head, the entry code and the
// data segment. The image builder writes it, the loader checks it, the dispatcher and a CPU
// emulator find the entry trap through it.
#pragma once

#include <array>
#include <string_view>

#include "machine/memory.h"
#include "machine/word.h"

namespace pc98drv::internal {

// Segments. The data segment follows the code at a paragraph boundary.
inline constexpr u16 kCodeBytes = 0x36B0;
inline constexpr u16 kCodeParagraphs = kCodeBytes >> 4;  // 875
inline constexpr u16 kDataBytes = 0x1480;
inline constexpr u16 kImageBytes = kCodeBytes + kDataBytes;  // 19,248
inline constexpr u16 kResidentParagraphs = (kDataBytes >> 4) + 2 + kCodeParagraphs;
static_assert(kResidentParagraphs == 1205);

// What InitDriver hands out of the image it runs in: the resident size and the entry table's
// offset in the code segment. The trap image's are the constants here; the real-mode image's
// follow from its link, whose script defines them as symbols (absolute, and an offset in CS).
#if PC98DRV_REAL_MODE
extern "C" const char pc98drv_rm_resident_paragraphs[];
extern "C" const char pc98drv_rm_entry_table[];
inline u16 ImageResidentParagraphs() {
  return static_cast<u16>(reinterpret_cast<unsigned long>(pc98drv_rm_resident_paragraphs));
}
inline u16 ImageEntryTableOffset() {
  return static_cast<u16>(reinterpret_cast<unsigned long>(pc98drv_rm_entry_table));
}
#endif

// Code segment head.
inline constexpr u16 kJumpOffset = 0x00;         // near jump to InitDriver
inline constexpr u16 kDriverNamePointer = 0x03;  // far address of DriverName
inline constexpr u16 kSignOnOffset = 0x07;       // SignOnText: 77 characters, CR, LF, '$'
inline constexpr u16 kSignOnBytes = 80;
inline constexpr u16 kReturnStubsOffset = 0x57;  // ten far returns removing 0, 2, ..., 18 bytes
inline constexpr u16 kEntryTableOffset = 0x73;   // 52 code offsets
inline constexpr u16 kInitDriverOffset = 0xDB;
inline constexpr int kEntryCount = 52;
static_assert(kSignOnOffset + kSignOnBytes == kReturnStubsOffset);
static_assert(kReturnStubsOffset + 1 + 9 * 3 == kEntryTableOffset);
static_assert(kEntryTableOffset + 2 * kEntryCount == kInitDriverOffset);
#if !PC98DRV_REAL_MODE
constexpr u16 ImageResidentParagraphs() {
  return kResidentParagraphs;
}
constexpr u16 ImageEntryTableOffset() {
  return kEntryTableOffset;
}
#endif

#if !PC98DRV_REAL_MODE
// Where guest code far-calls entry `index` (0..51) of the entry table at `table`: the table's
// segment and the code offset in the entry's word. The table is the one the hand-shake hands
// out, {code segment, kEntryTableOffset}; this is the one reader of it in guest memory.
inline FarPtr EntryAddress(const Memory& memory, FarPtr table, int index) {
  return {table.segment, memory.load16(table.segment, static_cast<u16>(table.offset + 2 * index))};
}
inline FarPtr EntryAddress(const Memory& memory, u16 codeSegment, int index) {
  return EntryAddress(memory, FarPtr{codeSegment, kEntryTableOffset}, index);
}
#endif

// Offset of the return stub that removes `bytes` argument bytes (0, 2, ..., 18).
constexpr u16 ReturnStubOffset(int bytes) {
  return static_cast<u16>(bytes == 0 ? kReturnStubsOffset
                                     : kReturnStubsOffset + 1 + 3 * (bytes / 2 - 1));
}

// Entry code. Every entry, and InitDriver, is the trap `int kTrapVector` followed by one index
// byte, then a near jump to the return stub that removes the entry's bytes:
//   CD F1 ii    int F1h ; ii = entry index, FFh for InitDriver
//   E9 rr rr    jmp ReturnStubOffset(bytes)
// A CPU emulator catches int F1h, reads ii at CS:IP, runs the native entry and resumes at IP + 1.
inline constexpr u8 kTrapVector = 0xF1;
inline constexpr u8 kInitDriverIndex = 0xFF;
// The same vector from code outside the image, with AX = one of these, is a request of the guest
// program to an emulator's hook of it: BX = the script line about to run (for the hook's
// platform trace), a time mark, or a save or load of the emulator's state in slot BX. The
// DOSBox-X hook answers them; `pc98drv run --cpu`'s DOS player marks its lines.
inline constexpr u16 kMarkerLine = 0x5044;  // 'PD'
inline constexpr u16 kMarkerTime = 0x5054;  // 'PT'
inline constexpr u16 kMarkerSave = 0x5053;  // 'PS'
inline constexpr u16 kMarkerLoad = 0x504C;  // 'PL'
inline constexpr u16 kEntryCodeBytes = 6;
constexpr u16 EntryCodeOffset(int index) {
  return static_cast<u16>(kInitDriverOffset + kEntryCodeBytes * (index + 1));
}

// Data segment.
inline constexpr u16 kDriverNameOffset = 0x0000;
inline constexpr u16 kVersionTextOffset = 0x0026;
inline constexpr u16 kPaletteTableOffset = 0x0040;
// The palette table handed to BIOS 43h: four drawing settings, then the identity palette.
inline constexpr std::array<u8, 8> PaletteTable = {0x01, 0x00, 0x03, 0x00, 0x67, 0x45, 0x23, 0x01};
inline constexpr std::string_view kDriverName = "NEC 9801 Graphics  640x400  16 Color";
inline constexpr std::string_view kVersionText = "   V4.02   12-FEB-91";
inline constexpr std::string_view kSignOnText =
    "pc98drv: a high-level display driver for the PC-9801, 640 x 400 in 16 colours";
static_assert(kSignOnText.size() == 77);
static_assert(kDriverNameOffset + kDriverName.size() + 1 <= kVersionTextOffset);
static_assert(kVersionTextOffset + kVersionText.size() + 3 <= kPaletteTableOffset);

// The real-mode image: the same head, the entry table at kEntryTableOffset holding the offsets
// of far entries of real code, and InitDriver beginning with a short jump over the two routines
// the driver's code calls to clear and to set the interrupt flag (cli, sti, each followed by a
// 32-bit near return), so that an emulator can watch them. The segment sizes follow from the
// compiled code; the image's head says them.
inline constexpr u16 kRealModeDisableInterrupts = 0xDD;
inline constexpr u16 kRealModeEnableInterrupts = 0xE0;
inline constexpr std::array<u8, 8> kRealModeInitHead = {0xEB, 0x06, 0xFA, 0x66,
                                                        0xC3, 0xFB, 0x66, 0xC3};
static_assert(kInitDriverOffset + 2 == kRealModeDisableInterrupts);
static_assert(kRealModeDisableInterrupts + 3 == kRealModeEnableInterrupts);

// MZ container.
inline constexpr u16 kMzHeaderBytes = 512;

}  // namespace pc98drv::internal
