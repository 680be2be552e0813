/*
 * Models display requests by logging each BIOS call or port write first, then noting it in the
 * journal if one is set, and last updating the display state.
 */
#include "machine/display_bios.h"

namespace pc98drv::internal {

void DisplayBios::call(u8 ah, u16 bx, u16 cx, u16 ds) {
  const u8 ch = static_cast<u8>(cx >> 8);
  calls_.push_back({ah, ch, ds, bx});
  if (journal_ != nullptr) journal_->note(PlatformEvent::BiosCall);
  switch (ah) {
    case 0x40:
      display_.graphicsDisplayOn = true;
      break;
    case 0x41:
      display_.graphicsDisplayOn = false;
      break;
    case 0x42:
      display_.graphicsArea = ch;
      break;
    case 0x43:
      // The bytes are copied now, so later guest writes to the table don't show. Offsets wrap
      // within the segment: with BX = FFFEh, entries 2 to 7 come from offsets 0 to 5.
      for (u16 i = 0; i < 8; ++i)
        display_.paletteTable[i] = memory_.load8(ds, static_cast<u16>(bx + i));
      break;
    case 0x4A:
      display_.controllerMode = ch;
      break;
    case 0x0C:
      display_.textDisplayOn = true;
      break;
    case 0x0D:
      display_.textDisplayOn = false;
      break;
    case 0x11:
      display_.textCursorShown = true;
      break;
    case 0x12:
      display_.textCursorShown = false;
      break;
    default:
      // Other functions stay logged but change no state.
      break;
  }
}

void DisplayBios::outPort(u16 port, u8 value) {
  portWrites_.push_back({port, value});
  if (journal_ != nullptr) journal_->note(PlatformEvent::PortWrite);
  // Port 6Ah: bits 7-3 clear select a switch by bits 2-1 and set it to bit 0.
  if (port == 0x6A && (value & 0xF8) == 0 && ((value >> 1) & 3) == 0) {
    // 01h gives true and 00h false; 03h selects switch 1 and never gets here.
    display_.sixteenColour = (value & 1) != 0;
  }
}

}  // namespace pc98drv::internal
