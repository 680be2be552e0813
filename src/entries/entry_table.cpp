#include "entries/entry_table.h"

#if !PC98DRV_REAL_MODE
#include <algorithm>
#include <cctype>
#endif

#include "display/buffers.h"
#include "display/mode_switch.h"
#include "display/scale.h"
#include "driver/image_head.h"
#include "entries/entry_binding.h"
#include "image/put_image.h"
#include "interact/band_dump.h"
#include "interact/cursor.h"
#include "interact/save_rect.h"
#include "raster/color.h"
#include "raster/write_mode.h"
#include "shapes/arc.h"
#include "shapes/bold_line.h"
#include "shapes/dashed_line.h"
#include "shapes/dot_grid.h"
#include "shapes/line.h"
#include "shapes/oval.h"
#include "shapes/points.h"
#include "shapes/rect.h"
#include "shapes/thick_line.h"
#include "state/state_entries.h"
#include "text/bitmap_text.h"
#include "text/sign_on.h"
#include "text/stroke_text.h"

namespace pc98drv::internal {
namespace {

constexpr ArgKind kWord = ArgKind::Word;
constexpr ArgKind kLowByte = ArgKind::LowByte;
constexpr ArgKind kFarData = ArgKind::FarData;
constexpr ArgKind kFarLString = ArgKind::FarLString;
constexpr ArgKind kFarCString = ArgKind::FarCString;
constexpr ArgKind kFarOutByte = ArgKind::FarOutByte;
constexpr ArgKind kFarOutWord = ArgKind::FarOutWord;
constexpr ArgKind kFarOutBand = ArgKind::FarOutBand;

// Argument descriptions used by several rows.
constexpr RowArg kX1{kWord, "x1", "x of the start point (or left edge), logical units"};
constexpr RowArg kY1{kWord, "y1", "y of the start point (or top edge), logical units"};
constexpr RowArg kX2{kWord, "x2", "x of the end point (or right edge), logical units"};
constexpr RowArg kY2{kWord, "y2", "y of the end point (or bottom edge), logical units"};
constexpr RowArg kDx{kWord, "dx", "x of the end point relative to the current position"};
constexpr RowArg kDy{kWord, "dy", "y of the end point relative to the current position"};
constexpr RowArg kLeft{kWord, "x1", "left edge, logical units, inclusive"};
constexpr RowArg kTop{kWord, "y1", "top edge, logical units, inclusive"};
constexpr RowArg kRight{kWord, "x2",
                        "right edge, logical units, inclusive (x1 > x2 draws nothing)"};
constexpr RowArg kBottom{kWord, "y2",
                         "bottom edge, logical units, inclusive (y1 > y2 draws nothing)"};
constexpr RowArg kSegmentWord{kFarOutWord, "segment", "receives the work buffer's segment"};
constexpr RowArg kMaxScale{kWord, "maxScale",
                           "largest zoom divisor to be used; 1 allocates no scale table"};
constexpr RowArg kStatus{kFarOutByte, "status",
                         "receives 0, 8 (no memory for the scale table) or the DOS error code"};
constexpr RowArg kLengthLimit{kWord, "lengthLimit",
                              "draws at most lengthLimit + 1 characters (255 at most): a limit of "
                              "4 draws 5"};
constexpr RowArg kCText{kFarCString, "text", "the characters, ended by a 00h byte"};
constexpr RowArg kLText{kFarLString, "text",
                        "a length byte, then the characters; bit 7 of a character overlines it"};
constexpr RowArg kTextX{kWord, "x", "left end of the first character's bottom row, logical units"};
constexpr RowArg kTextY{kWord, "y", "the characters' bottom row, logical units"};
constexpr RowArg kTextDx{kWord, "dx", "x of the text's start relative to the current position"};
constexpr RowArg kTextDy{kWord, "dy", "y of the text's start relative to the current position"};
constexpr RowArg kSize{kWord, "size",
                       "units per font step (8 x size a character); negative: a column downwards"};
constexpr RowArg kWidth{kWord, "width", "the band's width in logical units, made odd"};
constexpr RowArg kEndMode{kLowByte, "endMode",
                          "0 outline; 2 filled with round ends; any other value filled, square"};
constexpr RowArg kFill{kLowByte, "fill", "0 draws the outline, any other value fills"};
constexpr RowArg kRx{kWord, "rx", "horizontal radius, logical units"};
constexpr RowArg kRy{kWord, "ry", "vertical radius, logical units"};
constexpr RowArg kIgnored1{kWord, "ignored1", "any word; removed and not used"};
constexpr RowArg kIgnored2{kWord, "ignored2", "any word; removed and not used"};
constexpr RowArg kIgnored3{kWord, "ignored3", "any word; removed and not used"};

// Each row's index is its place: the C interface's constants and the assembly include are
// written from these rows (`make docs`), not the other way round.
template <std::size_t N>
consteval std::array<EntryInfo, N> Numbered(std::array<EntryInfo, N> rows) {
  for (std::size_t i = 0; i < N; ++i) rows[i].index = static_cast<u8>(i);
  return rows;
}

}  // namespace

constexpr std::array<EntryInfo, kEntryCount> kEntryTable = Numbered<kEntryCount>({
    Row<&OpenGraphics>("OpenGraphics", "display/mode_switch.cpp",
                       "allocates the work buffer and scale table, enters 640 x 400 16-colour "
                       "graphics, clears the screens, sets divisor 1 and the normal mode",
                       {kSegmentWord, kMaxScale, kStatus}, "always 0"),
    Row<&CloseGraphics>("CloseGraphics", "display/mode_switch.cpp",
                        "clears the screens, brings the text screen back and frees both blocks",
                        {}),
    Row<&OpenBuffers>("OpenBuffers", "display/buffers.cpp",
                      "allocates the work buffer and scale table without touching the display, "
                      "and selects the normal mode",
                      {kSegmentWord, kMaxScale, kStatus}, "always 0"),
    Row<&ReleaseBuffers>("ReleaseBuffers", "display/buffers.cpp",
                         "frees the scale table and the work buffer", {}),
    KeepsScreen(
        Row<&GetWorkBuffer>("GetWorkBuffer", "display/buffers.cpp",
                            "returns the address of the 16,384-byte work buffer", {},
                            "the work buffer's far address; 0000:0000 when none is allocated")),
    Row<&ShowSignOn>("ShowSignOn", "text/sign_on.cpp",
                     "writes the driver's name and version at the top left of the screen, "
                     "whatever the clip window",
                     {}),
    Row<&GetScreenLimits>("GetScreenLimits", "state/window.cpp",
                          "writes the last screen column and row",
                          {{kFarOutWord, "maxX", "receives the last column, 639"},
                           {kFarOutWord, "maxY", "receives the last row, 399"}}),
    KeepsScreen(Row<&GetColor>(
        "GetColor", "raster/color.cpp", "returns the current colour index", {},
        "the colour index, 15 at load (15 for every colour under the highlight map)")),
    KeepsScreen(Row<&SetColor>(
        "SetColor", "raster/color.cpp", "selects the drawing colour",
        {{kLowByte, "color",
          "colour index 0..15 (low byte; 16..255 are ignored); 7 and 8 select codes 8 and 7"}})),
    KeepsScreen(Row<&GetScale>("GetScale", "display/scale.cpp", "returns the zoom divisor", {},
                               "the divisor in force, 1 after OpenGraphics")),
    KeepsScreen(Row<&SetScale>(
        "SetScale", "display/scale.cpp", "sets the zoom divisor, logical units per screen pixel",
        {{kWord, "divisor",
          "1, or one the scale table holds: up to the maxScale given to OpenGraphics"}})),
    KeepsScreen(Row<&SetClipWindow>("SetClipWindow", "state/window.cpp",
                                    "sets the clip window; at load it is the single point (0, 0)",
                                    {{kWord, "xmin", "left edge, logical units, inclusive"},
                                     {kWord, "ymin", "top edge, logical units, inclusive"},
                                     {kWord, "xmax", "right edge, logical units, inclusive"},
                                     {kWord, "ymax", "bottom edge, logical units, inclusive"}})),
    KeepsScreen(Row<&SetOrigin>(
        "SetOrigin", "state/window.cpp",
        "sets the screen pixel onto which the clip window's top-left corner is mapped",
        {{kWord, "x", "screen column of (xmin, ymin), 0..639"},
         {kWord, "y", "screen row of (xmin, ymin), 0..399"}})),
    Row<&SetCursor>(
        "SetCursor", "interact/cursor.cpp",
        "shows the cursor at (x, y), moves it there, or hides it; neither style follows "
        "the colour or the write mode",
        {{kLowByte, "show",
          "0 hides the cursor, any other value shows it. The crosshair is drawn in "
          "XOR, inverting two bars, and hiding inverts them again. The arrow is "
          "stamped over the screen and hidden by putting back the bytes it covered "
          "when shown (its save-under): what was drawn under it meanwhile is undone "
          "there"},
         {kWord, "x", "the arrow's tip or the crosshair's centre, logical units"},
         {kWord, "y", "the arrow's tip or the crosshair's centre, logical units"}}),
    Row<&SetCursorStyle>("SetCursorStyle", "interact/cursor.cpp",
                         "chooses arrow or crosshair; a visible cursor is removed",
                         {{kLowByte, "style",
                           "0 the 8 x 15 arrow (white, outlined in black; its tip at the "
                           "position), any other value the crosshair (two bars inverted in XOR)"},
                          {kWord, "size", "half-length of the crosshair's bars, logical units"}}),
    KeepsScreen(Row<&SaveState>(
        "SaveState", "state/saved_settings.cpp",
        "copies colour, divisor, current position, clip window and origin aside", {})),
    KeepsScreen(Row<&RestoreState>("RestoreState", "state/saved_settings.cpp",
                                   "brings back what SaveState copied, the colour through SetColor",
                                   {})),
    Row<&DrawArc>("DrawArc", "shapes/arc.cpp",
                  "fills the part of a ring between two directions, on the side of the centre's "
                  "vertical line that both directions point to",
                  {{kWord, "cx", "x of the centre, logical units"},
                   {kWord, "cy", "y of the centre, logical units"},
                   {kWord, "sx",
                    "x of any point in the start direction. Both directions right of the centre "
                    "(sx and ex at least cx) draw on the right side, both left (at most cx) on "
                    "the left; one on each side draws nothing"},
                   {kWord, "sy",
                    "y of that point. When both directions are vertical (sx = ex = cx), a start "
                    "above the end draws the right half, a start below it the left half"},
                   {kWord, "ex",
                    "x of any point in the end direction. There is no turning sense: the arc "
                    "covers the rows between the two directions, whichever comes first"},
                   {kWord, "ey", "y of any point in the end direction"},
                   {kWord, "r", "inner radius, logical units; 0 or less draws nothing"},
                   {kWord, "w", "line width, made odd; the outer radius is r + w - 1"}}),
    KeepsScreen(Row<&NoOperation>("NoOperation", "state/saved_settings.cpp",
                                  "does nothing but remove its three words",
                                  {kIgnored1, kIgnored2, kIgnored3})),
    Row<&BoldLine>("BoldLine", "shapes/bold_line.cpp",
                   "draws a line as three strokes one pixel apart; the position ends at (x2, y2)",
                   {kX1, kY1, kX2, kY2}),
    Row<&BoldLineRel>("BoldLineRel", "shapes/bold_line.cpp",
                      "draws a bold line from the current position and moves it to the end",
                      {kDx, kDy}),
    Row<&DrawOval>("DrawOval", "shapes/oval.cpp",
                   "draws a circle (rx = ry) or two half circles of radius min(rx, ry) joined by "
                   "straight sides",
                   {{kWord, "x", "x of the centre, logical units"},
                    {kWord, "y", "y of the centre, logical units"},
                    kRx,
                    kRy,
                    kFill}),
    Row<&DrawOvalRel>("DrawOvalRel", "shapes/oval.cpp",
                      "DrawOval with the centre given relative to the current position",
                      {{kWord, "dx", "x of the centre relative to the current position"},
                       {kWord, "dy", "y of the centre relative to the current position"},
                       kRx,
                       kRy,
                       kFill}),
    Row<&DashedLine>("DashedLine", "shapes/dashed_line.cpp",
                     "draws a line of 2-pixel dashes and gaps; the position ends at (x2, y2)",
                     {kX1, kY1, kX2, kY2}),
    Row<&DashedLineRel>("DashedLineRel", "shapes/dashed_line.cpp",
                        "draws a dashed line from the current position and moves it to the end",
                        {kDx, kDy}),
    Row<&DotGrid>("DotGrid", "shapes/dot_grid.cpp",
                  "puts a grid of dots over the clip window from its top-left corner",
                  {{kWord, "spacing", "distance between dots, logical units"}}),
    Row<&DotGridAt>("DotGridAt", "shapes/dot_grid.cpp",
                    "puts a grid of dots over the clip window from an offset",
                    {{kWord, "spacing", "distance between dots, logical units"},
                     {kWord, "xOffset", "first column's distance from xmin, logical units"},
                     {kWord, "yOffset", "first row's distance from ymin, logical units"}}),
    Row<&PlotPoints>("PlotPoints", "shapes/points.cpp",
                     "plots a list of points; the current position is kept",
                     {{kWord, "count", "pairs in the list, the base pair included"},
                      {kFarData, "list",
                       "x, y words: the base point, then offsets from it; (0, 0) ends the list"}}),
    Row<&Line>("Line", "shapes/line.cpp", "draws a solid line; the position ends at (x2, y2)",
               {kX1, kY1, kX2, kY2}),
    Row<&LineRel>("LineRel", "shapes/line.cpp",
                  "draws a solid line from the current position and moves it to the end",
                  {kDx, kDy}),
    KeepsScreen(Row<&MoveTo>("MoveTo", "state/position.cpp", "sets the current position",
                             {{kWord, "x", "logical units"}, {kWord, "y", "logical units"}})),
    KeepsScreen(Row<&MoveRel>("MoveRel", "state/position.cpp", "moves the current position",
                              {{kWord, "dx", "added to x, wrapping at 16 bits"},
                               {kWord, "dy", "added to y, wrapping at 16 bits"}})),
    Row<&PutImageRel>(
        "PutImageRel", "image/put_image.cpp",
        "moves the position by (dx, dy) and draws a one-bit image there, one pixel per screen "
        "pixel",
        {{kFarData, "image", "rows top to bottom, 1 bit a pixel, bit 7 leftmost; 1 draws"},
         {kWord, "rows", "rows of the image as drawn"},
         {kWord, "bytesPerRow", "bytes a row of the image as drawn; it is 8 x that wide"},
         {kWord, "dx", "x of the top-left corner relative to the current position"},
         {kWord, "dy", "y of the top-left corner relative to the current position"},
         {kWord, "lastColumn", "source width - 1 (orientations other than 0)"},
         {kWord, "lastRow", "source height - 1 (orientations other than 0)"},
         {kLowByte, "orientation",
          "0 as stored, 1 a quarter turn counter-clockwise, 2 a half turn, 3 a quarter turn "
          "clockwise, 4 mirrored left to right, 5 about the main diagonal, 6 top to bottom, 7 "
          "about the other diagonal. A source of two rows ab/cd is drawn as: 0 ab/cd, 1 bd/ac, 2 "
          "dc/ba, 3 ca/db, 4 ba/dc, 5 ac/bd, 6 cd/ab, 7 db/ca"}}),
    Row<&DrawCText>("DrawCText", "text/bitmap_text.cpp",
                    "draws a NUL-terminated string in the 8 x 8 font (at divisor 1 only)",
                    {kLengthLimit, kCText, kTextX, kTextY}),
    Row<&DrawCTextRel>("DrawCTextRel", "text/bitmap_text.cpp",
                       "DrawCText at an offset from the current position",
                       {kLengthLimit, kCText, kTextDx, kTextDy}),
    Row<&DrawCTextSized>("DrawCTextSized", "text/stroke_text.cpp",
                         "draws a NUL-terminated string in the stroke font at any size",
                         {kLengthLimit, kCText, kTextX, kTextY, kSize}),
    Row<&DrawCTextSizedRel>("DrawCTextSizedRel", "text/stroke_text.cpp",
                            "DrawCTextSized at an offset from the current position",
                            {kLengthLimit, kCText, kTextDx, kTextDy, kSize}),
    Row<&DrawText>("DrawText", "text/bitmap_text.cpp",
                   "draws a length-prefixed string in the 8 x 8 font (at divisor 1 only)",
                   {kLText, kTextX, kTextY}),
    Row<&DrawTextRel>("DrawTextRel", "text/bitmap_text.cpp",
                      "DrawText at an offset from the current position",
                      {kLText, kTextDx, kTextDy}),
    Row<&DrawTextSized>("DrawTextSized", "text/stroke_text.cpp",
                        "draws a length-prefixed string in the stroke font at any size",
                        {kLText, kTextX, kTextY, kSize}),
    Row<&DrawTextSizedRel>("DrawTextSizedRel", "text/stroke_text.cpp",
                           "DrawTextSized at an offset from the current position",
                           {kLText, kTextDx, kTextDy, kSize}),
    Row<&ThickLine>("ThickLine", "shapes/thick_line.cpp",
                    "draws a band of the given width around a line, outlined or filled",
                    {kX1, kY1, kX2, kY2, kWidth, kEndMode}),
    Row<&ThickLineRel>("ThickLineRel", "shapes/thick_line.cpp",
                       "ThickLine from the current position", {kDx, kDy, kWidth, kEndMode}),
    Row<&EraseRect>("EraseRect", "shapes/rect.cpp",
                    "clears a rectangle to code 0 in all four planes, whatever colour and mode",
                    {kLeft, kTop, kRight, kBottom}),
    Row<&FillRect>("FillRect", "shapes/rect.cpp",
                   "fills a rectangle in the current colour and write mode",
                   {kLeft, kTop, kRight, kBottom}),
    Row<&InvertRect>("InvertRect", "shapes/rect.cpp",
                     "inverts a rectangle in all four planes, whatever colour and mode",
                     {kLeft, kTop, kRight, kBottom}),
    KeepsScreen(Row<&SetHighlightXorMode>(
        "SetHighlightXorMode", "raster/write_mode.cpp",
        "XOR mode in which every colour 1..15 draws as 15: figures invert "
        "all four planes",
        {})),
    KeepsScreen(Row<&SetNormalMode>(
        "SetNormalMode", "raster/write_mode.cpp",
        "OR mode, the mode after OpenGraphics: drawing only sets plane bits", {})),
    KeepsScreen(Row<&SetXorMode>("SetXorMode", "raster/write_mode.cpp",
                                 "XOR mode: a figure drawn twice leaves the screen as it was", {})),
    Row<&SaveRect>(
        "SaveRect", "interact/save_rect.cpp",
        "copies a screen rectangle of planes A800h, B000h and B800h into the work buffer",
        {{kWord, "x1", "left column, screen pixels, rounded down to a multiple of 8"},
         {kWord, "y1", "top row, screen pixels"},
         {kWord, "x2", "right column, screen pixels"},
         {kWord, "y2", "bottom row, screen pixels"}}),
    Row<&RestoreRect>("RestoreRect", "interact/save_rect.cpp",
                      "puts the rectangle saved by SaveRect back, once", {}),
    Row<&DumpBand>(
        "DumpBand", "interact/band_dump.cpp",
        "copies screen rows into the work buffer, one bit a pixel set in A800h, B000h "
        "or B800h",
        {{kWord, "y", "first screen row"},
         {kWord, "rows", "number of rows, 1..204"},
         {kFarOutBand, "descriptor", "receives the band's far address and its 80 bytes a row"}}),
});

constexpr std::array<EntryCall, kEntryCount> kEntryCalls = [] {
  std::array<EntryCall, kEntryCount> calls{};
  for (const EntryInfo& e : kEntryTable)
    calls[e.index] = {e.wordsHandler, static_cast<u8>(e.bytes / 2), e.result};
  return calls;
}();

namespace {

consteval bool TableIsConsistent() {
  for (const EntryInfo& e : kEntryTable) {
    if (e.name.empty() || e.bytes > kMaxEntryBytes) return false;
  }
  return true;
}
static_assert(TableIsConsistent(), "every entry has a row, and fits a return stub");

// The real-mode build keeps kEntryCalls alone: the rows' names and descriptions are only read
// while the table is compiled, so none of them is in its image. The rest is the caller's.
#if PC98DRV_REAL_MODE

}  // namespace
}  // namespace pc98drv::internal

#else

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::span<const EntryInfo> Entries() {
  return kEntryTable;
}
const EntryInfo& Entry(int index) {
  return kEntryTable.at(static_cast<std::size_t>(index));
}

const EntryInfo* FindEntry(std::string_view name) {
  for (const EntryInfo& e : kEntryTable) {
    if (SameName(e.name, name)) return &e;
  }
  return nullptr;
}

EntryArgs ArgsOfWords(const EntryInfo& e, const u16* words) {
  EntryArgs args;
  int at = 0;
  for (int i = 0; i < e.argCount; ++i) {
    if (IsFar(e.args[i])) {
      args.values[i] = u32{words[at]} << 16 | words[at + 1];
      at += 2;
    } else {
      args.values[i] = words[at++];
    }
  }
  return args;
}

int WordsOfArgs(const EntryInfo& e, const EntryArgs& args, u16* words) {
  int at = 0;
  for (int i = 0; i < e.argCount; ++i) {
    if (IsFar(e.args[i])) words[at++] = static_cast<u16>(args.values[i] >> 16);
    words[at++] = static_cast<u16>(args.values[i]);
  }
  return at;
}

}  // namespace pc98drv::internal

#endif
