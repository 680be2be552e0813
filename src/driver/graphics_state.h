// The graphics state, the one driver-wide record that the entries share, and the constant device
// record, with their load-time values.
//
// The words for what is kept: "the graphics state" is this record, GraphicsState; "the saved
// settings" are the copy that the SaveState entry keeps in its `savedState` field for
// RestoreState (SavedSettings); "a save state" is the whole driver serialised for an embedder to
// store (entries/save_state.h); and each subsystem's own fields beside the graphics state are its
// record (ColorState, TextState, InteractState).
#pragma once

#include "machine/memory.h"

namespace pc98drv::internal {

// The saved settings: the copy of ten settings that SaveState makes, in the order it writes them.
struct SavedSettings {
  u8 color = 15;
  u16 scale = 1;
  i16 curX = 0, curY = 0;
  i16 clipXMin = 0, clipYMin = 0, clipXMax = 0, clipYMax = 0;
  i16 originX = 0, originY = 0;
  friend bool operator==(const SavedSettings&, const SavedSettings&) = default;
};

struct GraphicsState {
  i16 cursorX = 0, cursorY = 0;    // crosshair position last shown, logical units
  u8 cursorVisible = 0;            // nonzero: a cursor is on the screen
  u8 cursorStyle = 0;              // 0 arrow, other crosshair
  i16 cursorSize = 10;             // crosshair half-length, logical units
  u8 colorIndex = 15;              // current colour after the active colour map
  u16 scale = 1;                   // zoom divisor: logical units per screen pixel
  u16 scaleBuilt = 0xFFFF;         // divisor the scale table holds; FFFFh none
  i16 curX = 0, curY = 0;          // current position, logical units
  i16 clipXMin = 0, clipYMin = 0;  // clip window top-left, logical units, inclusive
  i16 clipXMax = 0, clipYMax = 0;  // clip window bottom-right, inclusive
  i16 originX = 0, originY = 0;    // screen pixel onto which (clipXMin, clipYMin) maps
  SavedSettings savedState;        // the saved settings, SaveState's copy
  u16 scaleTableSeg = 0;           // segment of the scale table block; 0 none
  u8 graphicsOn = 0;               // FFh once OpenGraphics entered graphics mode
  u8 symbolPending = 0;            // next stroke character comes from the symbol font
  u8 saveRectValid = 0;            // FFh while a saved rectangle waits for RestoreRect
  u16 savedRectOffset = 0;         // plane offset of the saved rectangle's first byte
  u16 savedRectBytes = 0;          // bytes per saved row
  u16 savedRectRows = 0;           // saved rows
  friend bool operator==(const GraphicsState&, const GraphicsState&) = default;
};

struct DeviceLimits {
  u16 maxX = 639;                       // last screen column
  u16 maxY = 399;                       // last screen row
  u16 screenWidth = 640;                // screen columns; distinct values of a scale table
  u16 colorCount = 16;                  // colours of the display
  FarPtr workBuffer = {0, 0x0000};      // the work buffer; segment 0 until allocated
  FarPtr workBufferHigh = {0, 0x2000};  // its second half
};

}  // namespace pc98drv::internal
