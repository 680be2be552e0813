// The real-mode build's entry into the driver: the one driver object, constant data of the
// image's data segment, and the two functions the far-entry stubs call once they have switched
// to the driver's stack and data (DS = SS = ES). The entries are the table's own word readers
// (kEntryCalls), the same ones the host build's dispatch calls.
#if !PC98DRV_REAL_MODE
#error "entries/real_mode_entry.cpp is for the real-mode build"
#endif

#include <array>

#include "driver/driver.h"
#include "driver/image_head.h"
#include "entries/entry_table.h"
#include "entries/init_driver.h"
#include "raster/write_mode.h"

namespace pc98drv::internal {
namespace {

// The driver, in the normal write mode as at load. Constant-initialised: the load image holds
// it as it starts, no constructor runs.
constinit Driver gDriver(WritersFor(WriteMode::Or));

// The data segment's head, where the driver's own texts and the palette table lie for ShowSignOn
// and for BIOS calls that take DS: at the offsets of the trap image's data segment. The link
// puts the section first in the data segment.
struct DataHead {
  std::array<char, kVersionTextOffset - kDriverNameOffset> name;
  std::array<char, kPaletteTableOffset - kVersionTextOffset> version;
  std::array<u8, PaletteTable.size()> palette;
};
static_assert(kDriverNameOffset == 0 && sizeof(DataHead) == kPaletteTableOffset + 8);

consteval DataHead MakeDataHead() {
  DataHead h{};
  for (std::size_t i = 0; i < kDriverName.size(); ++i) h.name[i] = kDriverName[i];
  for (std::size_t i = 0; i < kVersionText.size(); ++i) h.version[i] = kVersionText[i];
  h.version[kVersionText.size()] = '\r';
  h.version[kVersionText.size() + 1] = '\n';
  h.palette = PaletteTable;
  return h;
}
[[gnu::section(".data.pc98drv_head"), gnu::used]] constinit const DataHead kDataHead =
    MakeDataHead();

u16 CodeSegmentRegister() {
  u16 cs;
  asm("movw %%cs, %w0" : "=r"(cs));
  return cs;
}
u16 DataSegmentRegister() {
  u16 ds;
  asm("movw %%ds, %w0" : "=r"(ds));
  return ds;
}

}  // namespace
}  // namespace pc98drv::internal

using namespace pc98drv::internal;

// Entry `index` with its argument words in push order (first argument first, a far address as
// segment then offset); the result as DX:AX (AX in the low 16 bits). An index past the table
// does nothing and returns 0.
extern "C" unsigned long pc98drv_rm_call(unsigned index, const unsigned short* words) {
  u32 result = 0;
  if (index < kEntryCalls.size()) kEntryCalls[index].wordsHandler(gDriver, words, &result);
  return result;
}

// InitDriver with the parameter block at paramSegment:paramOffset; returns the resident size in
// paragraphs. The segments the image was loaded at are the ones it runs in now.
extern "C" unsigned pc98drv_rm_init(unsigned paramSegment, unsigned paramOffset) {
  gDriver.codeSegment = CodeSegmentRegister();
  gDriver.dataSegment = DataSegmentRegister();
  return InitDriver(gDriver, FarPtr{static_cast<u16>(paramSegment), static_cast<u16>(paramOffset)});
}
