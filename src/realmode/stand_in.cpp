// A stand-in for the driver behind the real-mode entries, until the driver itself compiles for
// real mode: the hand-shake in full, and the state entries MoveTo, GetColor and SetColor. It
// lets the image, its stubs and the emulated route be tested end to end.
#include <array>
#include <cstdint>

#include "core/image_head.h"

extern "C" {
extern const char pc98drv_rm_resident_paragraphs[];  // absolute symbols: their address is the value
extern const char pc98drv_rm_entry_table[];

unsigned long pc98drv_rm_call(unsigned index, const unsigned short* words);
unsigned pc98drv_rm_init(unsigned paramSegment, unsigned paramOffset);
}

namespace {

using namespace pc98drv::internal;

// The data segment's head: the name and version text at the offsets the image's head names.
struct DataHead {
  std::array<char, kVersionTextOffset - kDriverNameOffset> name;
  std::array<char, kPaletteTableOffset - kVersionTextOffset> version;
};
consteval DataHead MakeDataHead() {
  DataHead h{};
  for (std::size_t i = 0; i < kDriverName.size(); ++i) h.name[i] = kDriverName[i];
  for (std::size_t i = 0; i < kVersionText.size(); ++i) h.version[i] = kVersionText[i];
  return h;
}
[[gnu::section(".data.pc98drv_head"), gnu::used]] constinit const DataHead kDataHead =
    MakeDataHead();

struct StandIn {
  std::uint16_t curX = 0, curY = 0;
  std::uint8_t colorIndex = 7;
};
StandIn state;

std::uint16_t CodeSegment() {
  std::uint16_t cs;
  asm volatile("movw %%cs, %0" : "=r"(cs));
  return cs;
}

std::uint16_t FarLoad16(std::uint16_t segment, std::uint16_t offset) {
  std::uint16_t v;
  asm volatile("movw %1, %%fs\n\tmovw %%fs:(%k2), %0" : "=r"(v) : "r"(segment), "r"(offset));
  return v;
}

void FarStore16(std::uint16_t segment, std::uint16_t offset, std::uint16_t v) {
  asm volatile("movw %0, %%fs\n\tmovw %2, %%fs:(%k1)" ::"r"(segment), "r"(offset), "r"(v)
               : "memory");
}

void DosResize(std::uint16_t segment, std::uint16_t paragraphs) {
  std::uint16_t ax = 0x4A00;
  asm volatile("pushw %%es\n\tmovw %2, %%es\n\tint $0x21\n\tpopw %%es"
               : "+a"(ax), "+b"(paragraphs)
               : "r"(segment)
               : "cc", "memory");
}

void DosPrint(std::uint16_t segment, std::uint16_t offset) {
  std::uint16_t ax = 0x0900;
  asm volatile("pushw %%ds\n\tmovw %2, %%ds\n\tint $0x21\n\tpopw %%ds"
               : "+a"(ax)
               : "d"(offset), "r"(segment)
               : "cc", "memory");
}

}  // namespace

unsigned pc98drv_rm_init(unsigned paramSegment, unsigned paramOffset) {
  const auto seg = static_cast<std::uint16_t>(paramSegment);
  const auto off = static_cast<std::uint16_t>(paramOffset);
  const auto resident =
      static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(pc98drv_rm_resident_paragraphs));
  const std::uint16_t magic = FarLoad16(seg, static_cast<std::uint16_t>(off + 6));
  if (magic == 0xA55A || magic == 0xA55B) FarStore16(seg, static_cast<std::uint16_t>(off + 8), 16);
  if (magic != 0xA55A) {
    DosResize(CodeSegment(), resident);
    DosPrint(CodeSegment(), 0x0007);
  }
  FarStore16(seg, off, 13);
  FarStore16(seg, static_cast<std::uint16_t>(off + 2),
             static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(pc98drv_rm_entry_table)));
  FarStore16(seg, static_cast<std::uint16_t>(off + 4), CodeSegment());
  return resident;
}

unsigned long pc98drv_rm_call(unsigned index, const unsigned short* words) {
  switch (index) {
    case 7:  // GetColor
      return state.colorIndex;
    case 8:  // SetColor
      state.colorIndex = static_cast<std::uint8_t>(words[0]);
      return 0;
    case 30:  // MoveTo
      state.curX = words[0];
      state.curY = words[1];
      return 0;
    default:
      return 0;
  }
}
