/*
 * Keeps the driver's 52 entries in one compile-time table, where a number, a name and a function
 * meet in a single row. Row takes the function as a template argument and adds its number, name,
 * source path and the kinds of its arguments. A compile-time check ties each row's position to its
 * number, which lets a lookup by number be a plain array access, while a lookup by name scans the
 * rows. The table is constant, so the spans, references and pointers handed out stay valid while
 * the program runs.
 */
#include "frame/entry_table.h"

#include <algorithm>
#include <cctype>

#include "core/image_head.h"
#include "display/buffers.h"
#include "display/mode_switch.h"
#include "display/scale.h"
#include "frame/entry_binding.h"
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

namespace pc98drv {
namespace {

// A kind says what the host pushes: kWord is one 16-bit word, and a far kind is a segment and an
// offset, four bytes on the stack.
constexpr ArgKind kWord = ArgKind::Word;
// Still takes a full word on the stack, since the host pushes nothing narrower.
constexpr ArgKind kLowByte = ArgKind::LowByte;
constexpr ArgKind kFarData = ArgKind::FarData;
constexpr ArgKind kFarLString = ArgKind::FarLString;
constexpr ArgKind kFarCString = ArgKind::FarCString;
// The out kinds are far addresses that results are written through: GetScreenLimits stores maxX
// and maxY through its two kFarOutWord arguments.
constexpr ArgKind kFarOutByte = ArgKind::FarOutByte;
constexpr ArgKind kFarOutWord = ArgKind::FarOutWord;
constexpr ArgKind kFarOutBand = ArgKind::FarOutBand;

// A row lists its arguments in push order and leaves out the Driver parameter, which the host does
// not pass. The kinds give the stack size: PutImageRel has a far address, six words and a low
// byte, so 4 + 12 + 2 = 18 bytes. The row numbers are shared with the image, where the third byte
// of entry trap i is i, so a row cannot be renumbered without changing the image as well.
constexpr std::array<EntryInfo, kEntryCount> kTable = {
    Row<&OpenGraphics>(0, "OpenGraphics", "display/mode_switch.cpp",
                       {kFarOutWord, kWord, kFarOutByte}),
    Row<&CloseGraphics>(1, "CloseGraphics", "display/mode_switch.cpp", {}),
    Row<&OpenBuffers>(2, "OpenBuffers", "display/buffers.cpp", {kFarOutWord, kWord, kFarOutByte}),
    Row<&ReleaseBuffers>(3, "ReleaseBuffers", "display/buffers.cpp", {}),
    Row<&GetWorkBuffer>(4, "GetWorkBuffer", "display/buffers.cpp", {}),
    Row<&ShowSignOn>(5, "ShowSignOn", "text/sign_on.cpp", {}),
    Row<&GetScreenLimits>(6, "GetScreenLimits", "state/window.cpp", {kFarOutWord, kFarOutWord}),
    Row<&GetColor>(7, "GetColor", "raster/color.cpp", {}),
    Row<&SetColor>(8, "SetColor", "raster/color.cpp", {kLowByte}),
    Row<&GetScale>(9, "GetScale", "display/scale.cpp", {}),
    Row<&SetScale>(10, "SetScale", "display/scale.cpp", {kWord}),
    Row<&SetClipWindow>(11, "SetClipWindow", "state/window.cpp", {kWord, kWord, kWord, kWord}),
    Row<&SetOrigin>(12, "SetOrigin", "state/window.cpp", {kWord, kWord}),
    Row<&SetCursor>(13, "SetCursor", "interact/cursor.cpp", {kLowByte, kWord, kWord}),
    Row<&SetCursorStyle>(14, "SetCursorStyle", "interact/cursor.cpp", {kLowByte, kWord}),
    Row<&SaveState>(15, "SaveState", "state/saved_state.cpp", {}),
    Row<&RestoreState>(16, "RestoreState", "state/saved_state.cpp", {}),
    Row<&DrawArc>(17, "DrawArc", "shapes/arc.cpp",
                  {kWord, kWord, kWord, kWord, kWord, kWord, kWord, kWord}),
    Row<&NoOperation>(18, "NoOperation", "state/saved_state.cpp", {kWord, kWord, kWord}),
    Row<&BoldLine>(19, "BoldLine", "shapes/bold_line.cpp", {kWord, kWord, kWord, kWord}),
    Row<&BoldLineRel>(20, "BoldLineRel", "shapes/bold_line.cpp", {kWord, kWord}),
    Row<&DrawOval>(21, "DrawOval", "shapes/oval.cpp", {kWord, kWord, kWord, kWord, kLowByte}),
    Row<&DrawOvalRel>(22, "DrawOvalRel", "shapes/oval.cpp", {kWord, kWord, kWord, kWord, kLowByte}),
    Row<&DashedLine>(23, "DashedLine", "shapes/dashed_line.cpp", {kWord, kWord, kWord, kWord}),
    Row<&DashedLineRel>(24, "DashedLineRel", "shapes/dashed_line.cpp", {kWord, kWord}),
    Row<&DotGrid>(25, "DotGrid", "shapes/dot_grid.cpp", {kWord}),
    Row<&DotGridAt>(26, "DotGridAt", "shapes/dot_grid.cpp", {kWord, kWord, kWord}),
    Row<&PlotPoints>(27, "PlotPoints", "shapes/points.cpp", {kWord, kFarData}),
    Row<&Line>(28, "Line", "shapes/line.cpp", {kWord, kWord, kWord, kWord}),
    Row<&LineRel>(29, "LineRel", "shapes/line.cpp", {kWord, kWord}),
    Row<&MoveTo>(30, "MoveTo", "state/position.cpp", {kWord, kWord}),
    Row<&MoveRel>(31, "MoveRel", "state/position.cpp", {kWord, kWord}),
    Row<&PutImageRel>(32, "PutImageRel", "image/put_image.cpp",
                      {kFarData, kWord, kWord, kWord, kWord, kWord, kWord, kLowByte}),
    Row<&DrawCText>(33, "DrawCText", "text/bitmap_text.cpp", {kWord, kFarCString, kWord, kWord}),
    Row<&DrawCTextRel>(34, "DrawCTextRel", "text/bitmap_text.cpp",
                       {kWord, kFarCString, kWord, kWord}),
    Row<&DrawCTextSized>(35, "DrawCTextSized", "text/stroke_text.cpp",
                         {kWord, kFarCString, kWord, kWord, kWord}),
    Row<&DrawCTextSizedRel>(36, "DrawCTextSizedRel", "text/stroke_text.cpp",
                            {kWord, kFarCString, kWord, kWord, kWord}),
    Row<&DrawText>(37, "DrawText", "text/bitmap_text.cpp", {kFarLString, kWord, kWord}),
    Row<&DrawTextRel>(38, "DrawTextRel", "text/bitmap_text.cpp", {kFarLString, kWord, kWord}),
    Row<&DrawTextSized>(39, "DrawTextSized", "text/stroke_text.cpp",
                        {kFarLString, kWord, kWord, kWord}),
    Row<&DrawTextSizedRel>(40, "DrawTextSizedRel", "text/stroke_text.cpp",
                           {kFarLString, kWord, kWord, kWord}),
    Row<&ThickLine>(41, "ThickLine", "shapes/thick_line.cpp",
                    {kWord, kWord, kWord, kWord, kWord, kLowByte}),
    Row<&ThickLineRel>(42, "ThickLineRel", "shapes/thick_line.cpp",
                       {kWord, kWord, kWord, kLowByte}),
    Row<&EraseRect>(43, "EraseRect", "shapes/rect.cpp", {kWord, kWord, kWord, kWord}),
    Row<&FillRect>(44, "FillRect", "shapes/rect.cpp", {kWord, kWord, kWord, kWord}),
    Row<&InvertRect>(45, "InvertRect", "shapes/rect.cpp", {kWord, kWord, kWord, kWord}),
    Row<&SetHighlightXorMode>(46, "SetHighlightXorMode", "raster/write_mode.cpp", {}),
    Row<&SetNormalMode>(47, "SetNormalMode", "raster/write_mode.cpp", {}),
    Row<&SetXorMode>(48, "SetXorMode", "raster/write_mode.cpp", {}),
    Row<&SaveRect>(49, "SaveRect", "interact/save_rect.cpp", {kWord, kWord, kWord, kWord}),
    Row<&RestoreRect>(50, "RestoreRect", "interact/save_rect.cpp", {}),
    Row<&DumpBand>(51, "DumpBand", "interact/band_dump.cpp", {kWord, kWord, kFarOutBand}),
};

// Evaluated by the compiler alone, so a table that breaks its rules stops the build instead of
// misrouting a call.
consteval bool TableIsConsistent() {
  for (int i = 0; i < kEntryCount; ++i) {
    const EntryInfo& e = kTable[i];
    // With MoveTo and MoveRel swapped, slot 30 would hold index 31 and fail here. The size bound
    // exists because the image returns through stubs that remove an entry's argument bytes.
    if (e.index != i || e.bytes > kMaxEntryBytes) return false;
  }
  return true;
}
static_assert(TableIsConsistent(), "every entry stands at its index and fits a return stub");

// Ignores case. The sizes are compared first because std::equal gets only the start of b and would
// read past the end of a shorter one.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // A plain char may be negative, and std::tolower is undefined for negative values other
           // than EOF, hence the casts.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::span<const EntryInfo> Entries() {
  return kTable;
}
// An index outside the table throws std::out_of_range. That covers negative ones, since the cast
// turns -1 into the largest std::size_t.
const EntryInfo& Entry(int index) {
  return kTable.at(static_cast<std::size_t>(index));
}

// Returns null when no row has the name. The whole name must match: "drawtext" finds row 37,
// DrawText, and not DrawTextRel.
const EntryInfo* FindEntry(std::string_view name) {
  for (const EntryInfo& e : kTable) {
    if (SameName(e.name, name)) return &e;
  }
  return nullptr;
}

}  // namespace pc98drv
