#include "frame/entry_table.h"

#include <algorithm>
#include <cctype>

#include "display/mode_switch.h"
#include "display/scale.h"
#include "frame/image_head.h"
#include "frame/state_entries.h"
#include "interact/band_dump.h"
#include "interact/cursor.h"
#include "interact/save_rect.h"
#include "raster/color.h"
#include "raster/image.h"
#include "raster/pixels.h"
#include "shapes/arc.h"
#include "shapes/bold_line.h"
#include "shapes/dashed_line.h"
#include "shapes/line.h"
#include "shapes/oval.h"
#include "shapes/points.h"
#include "shapes/thick_line.h"
#include "text/bitmap_text.h"
#include "text/stroke_text.h"

namespace pc98drv {
namespace {

using K = ArgKind;
using R = ResultKind;
using A = const EntryArgs&;
constexpr K W = K::Word;
constexpr K B = K::LowByte;

constexpr u32 Far(FarPtr p) {
  return u32{p.segment} << 16 | p.offset;
}

constexpr std::array<EntryInfo, kEntryCount> kTable = {{
    {0, "OpenGraphics", {K::FarOutWord, W, K::FarOutByte}, 3, 10, R::Word,
     [](Driver& d, A a) -> u32 { return OpenGraphics(d, a.far(0), a.word(1), a.far(2)); }},
    {1, "CloseGraphics", {}, 0, 0, R::None, [](Driver& d, A) -> u32 { return CloseGraphics(d), 0; }},
    {2, "OpenBuffers", {K::FarOutWord, W, K::FarOutByte}, 3, 10, R::Word,
     [](Driver& d, A a) -> u32 { return OpenBuffers(d, a.far(0), a.word(1), a.far(2)); }},
    {3, "ReleaseBuffers", {}, 0, 0, R::None, [](Driver& d, A) -> u32 { return ReleaseBuffers(d), 0; }},
    {4, "GetWorkBuffer", {}, 0, 0, R::Far, [](Driver& d, A) -> u32 { return Far(GetWorkBuffer(d)); }},
    {5, "ShowSignOn", {}, 0, 0, R::None, [](Driver& d, A) -> u32 { return ShowSignOn(d), 0; }},
    {6, "GetScreenLimits", {K::FarOutWord, K::FarOutWord}, 2, 8, R::None,
     [](Driver& d, A a) -> u32 { return GetScreenLimits(d, a.far(0), a.far(1)), 0; }},
    {7, "GetColor", {}, 0, 0, R::Byte, [](Driver& d, A) -> u32 { return GetColor(d); }},
    {8, "SetColor", {B}, 1, 2, R::None, [](Driver& d, A a) -> u32 { return SetColor(d, a.word(0)), 0; }},
    {9, "GetScale", {}, 0, 0, R::Word, [](Driver& d, A) -> u32 { return GetScale(d); }},
    {10, "SetScale", {W}, 1, 2, R::None, [](Driver& d, A a) -> u32 { return SetScale(d, a.word(0)), 0; }},
    {11, "SetClipWindow", {W, W, W, W}, 4, 8, R::None,
     [](Driver& d, A a) -> u32 {
       return SetClipWindow(d, a.sword(0), a.sword(1), a.sword(2), a.sword(3)), 0;
     }},
    {12, "SetOrigin", {W, W}, 2, 4, R::None,
     [](Driver& d, A a) -> u32 { return SetOrigin(d, a.sword(0), a.sword(1)), 0; }},
    {13, "SetCursor", {B, W, W}, 3, 6, R::None,
     [](Driver& d, A a) -> u32 { return SetCursor(d, a.word(0), a.sword(1), a.sword(2)), 0; }},
    {14, "SetCursorStyle", {B, W}, 2, 4, R::None,
     [](Driver& d, A a) -> u32 { return SetCursorStyle(d, a.word(0), a.sword(1)), 0; }},
    {15, "SaveState", {}, 0, 0, R::None, [](Driver& d, A) -> u32 { return SaveState(d), 0; }},
    {16, "RestoreState", {}, 0, 0, R::None, [](Driver& d, A) -> u32 { return RestoreState(d), 0; }},
    {17, "DrawArc", {W, W, W, W, W, W, W, W}, 8, 16, R::None,
     [](Driver& d, A a) -> u32 {
       return DrawArc(d, a.sword(0), a.sword(1), a.sword(2), a.sword(3), a.sword(4), a.sword(5),
                      a.sword(6), a.sword(7)),
              0;
     }},
    {18, "NoOperation", {W, W, W}, 3, 6, R::None,
     [](Driver& d, A a) -> u32 { return NoOperation(d, a.word(0), a.word(1), a.word(2)), 0; }},
    {19, "BoldLine", {W, W, W, W}, 4, 8, R::None,
     [](Driver& d, A a) -> u32 { return BoldLine(d, a.sword(0), a.sword(1), a.sword(2), a.sword(3)), 0; }},
    {20, "BoldLineRel", {W, W}, 2, 4, R::None,
     [](Driver& d, A a) -> u32 { return BoldLineRel(d, a.sword(0), a.sword(1)), 0; }},
    {21, "DrawOval", {W, W, W, W, B}, 5, 10, R::None,
     [](Driver& d, A a) -> u32 {
       return DrawOval(d, a.sword(0), a.sword(1), a.sword(2), a.sword(3), a.word(4)), 0;
     }},
    {22, "DrawOvalRel", {W, W, W, W, B}, 5, 10, R::None,
     [](Driver& d, A a) -> u32 {
       return DrawOvalRel(d, a.sword(0), a.sword(1), a.sword(2), a.sword(3), a.word(4)), 0;
     }},
    {23, "DashedLine", {W, W, W, W}, 4, 8, R::None,
     [](Driver& d, A a) -> u32 {
       return DashedLine(d, a.sword(0), a.sword(1), a.sword(2), a.sword(3)), 0;
     }},
    {24, "DashedLineRel", {W, W}, 2, 4, R::None,
     [](Driver& d, A a) -> u32 { return DashedLineRel(d, a.sword(0), a.sword(1)), 0; }},
    {25, "DotGrid", {W}, 1, 2, R::None, [](Driver& d, A a) -> u32 { return DotGrid(d, a.sword(0)), 0; }},
    {26, "DotGridAt", {W, W, W}, 3, 6, R::None,
     [](Driver& d, A a) -> u32 { return DotGridAt(d, a.sword(0), a.sword(1), a.sword(2)), 0; }},
    {27, "PlotPoints", {W, K::FarData}, 2, 6, R::None,
     [](Driver& d, A a) -> u32 { return PlotPoints(d, a.sword(0), a.far(1)), 0; }},
    {28, "Line", {W, W, W, W}, 4, 8, R::None,
     [](Driver& d, A a) -> u32 { return Line(d, a.sword(0), a.sword(1), a.sword(2), a.sword(3)), 0; }},
    {29, "LineRel", {W, W}, 2, 4, R::None,
     [](Driver& d, A a) -> u32 { return LineRel(d, a.sword(0), a.sword(1)), 0; }},
    {30, "MoveTo", {W, W}, 2, 4, R::None,
     [](Driver& d, A a) -> u32 { return MoveTo(d, a.sword(0), a.sword(1)), 0; }},
    {31, "MoveRel", {W, W}, 2, 4, R::None,
     [](Driver& d, A a) -> u32 { return MoveRel(d, a.sword(0), a.sword(1)), 0; }},
    {32, "PutImageRel", {K::FarData, W, W, W, W, W, W, B}, 8, 18, R::None,
     [](Driver& d, A a) -> u32 {
       return PutImageRel(d, a.far(0), a.sword(1), a.sword(2), a.sword(3), a.sword(4), a.sword(5),
                          a.sword(6), a.word(7)),
              0;
     }},
    {33, "DrawCText", {W, K::FarCString, W, W}, 4, 10, R::None,
     [](Driver& d, A a) -> u32 { return DrawCText(d, a.sword(0), a.far(1), a.sword(2), a.sword(3)), 0; }},
    {34, "DrawCTextRel", {W, K::FarCString, W, W}, 4, 10, R::None,
     [](Driver& d, A a) -> u32 {
       return DrawCTextRel(d, a.sword(0), a.far(1), a.sword(2), a.sword(3)), 0;
     }},
    {35, "DrawCTextSized", {W, K::FarCString, W, W, W}, 5, 12, R::None,
     [](Driver& d, A a) -> u32 {
       return DrawCTextSized(d, a.sword(0), a.far(1), a.sword(2), a.sword(3), a.sword(4)), 0;
     }},
    {36, "DrawCTextSizedRel", {W, K::FarCString, W, W, W}, 5, 12, R::None,
     [](Driver& d, A a) -> u32 {
       return DrawCTextSizedRel(d, a.sword(0), a.far(1), a.sword(2), a.sword(3), a.sword(4)), 0;
     }},
    {37, "DrawText", {K::FarLString, W, W}, 3, 8, R::None,
     [](Driver& d, A a) -> u32 { return DrawText(d, a.far(0), a.sword(1), a.sword(2)), 0; }},
    {38, "DrawTextRel", {K::FarLString, W, W}, 3, 8, R::None,
     [](Driver& d, A a) -> u32 { return DrawTextRel(d, a.far(0), a.sword(1), a.sword(2)), 0; }},
    {39, "DrawTextSized", {K::FarLString, W, W, W}, 4, 10, R::None,
     [](Driver& d, A a) -> u32 {
       return DrawTextSized(d, a.far(0), a.sword(1), a.sword(2), a.sword(3)), 0;
     }},
    {40, "DrawTextSizedRel", {K::FarLString, W, W, W}, 4, 10, R::None,
     [](Driver& d, A a) -> u32 {
       return DrawTextSizedRel(d, a.far(0), a.sword(1), a.sword(2), a.sword(3)), 0;
     }},
    {41, "ThickLine", {W, W, W, W, W, B}, 6, 12, R::None,
     [](Driver& d, A a) -> u32 {
       return ThickLine(d, a.sword(0), a.sword(1), a.sword(2), a.sword(3), a.sword(4), a.word(5)), 0;
     }},
    {42, "ThickLineRel", {W, W, W, B}, 4, 8, R::None,
     [](Driver& d, A a) -> u32 {
       return ThickLineRel(d, a.sword(0), a.sword(1), a.sword(2), a.word(3)), 0;
     }},
    {43, "EraseRect", {W, W, W, W}, 4, 8, R::None,
     [](Driver& d, A a) -> u32 { return EraseRect(d, a.sword(0), a.sword(1), a.sword(2), a.sword(3)), 0; }},
    {44, "FillRect", {W, W, W, W}, 4, 8, R::None,
     [](Driver& d, A a) -> u32 { return FillRect(d, a.sword(0), a.sword(1), a.sword(2), a.sword(3)), 0; }},
    {45, "InvertRect", {W, W, W, W}, 4, 8, R::None,
     [](Driver& d, A a) -> u32 {
       return InvertRect(d, a.sword(0), a.sword(1), a.sword(2), a.sword(3)), 0;
     }},
    {46, "SetHighlightXorMode", {}, 0, 0, R::None,
     [](Driver& d, A) -> u32 { return SetHighlightXorMode(d), 0; }},
    {47, "SetNormalMode", {}, 0, 0, R::None, [](Driver& d, A) -> u32 { return SetNormalMode(d), 0; }},
    {48, "SetXorMode", {}, 0, 0, R::None, [](Driver& d, A) -> u32 { return SetXorMode(d), 0; }},
    {49, "SaveRect", {W, W, W, W}, 4, 8, R::None,
     [](Driver& d, A a) -> u32 { return SaveRect(d, a.sword(0), a.sword(1), a.sword(2), a.sword(3)), 0; }},
    {50, "RestoreRect", {}, 0, 0, R::None, [](Driver& d, A) -> u32 { return RestoreRect(d), 0; }},
    {51, "DumpBand", {W, W, K::FarOutBand}, 3, 8, R::None,
     [](Driver& d, A a) -> u32 { return DumpBand(d, a.sword(0), a.sword(1), a.far(2)), 0; }},
}};

consteval bool TableIsConsistent() {
  for (int i = 0; i < kEntryCount; ++i) {
    const EntryInfo& e = kTable[i];
    if (e.index != i || e.handler == nullptr) return false;
    int bytes = 0;
    for (int k = 0; k < e.argCount; ++k) bytes += ArgBytes(e.args[k]);
    if (bytes != e.bytes || bytes > 18 || bytes % 2 != 0) return false;
  }
  return true;
}
static_assert(TableIsConsistent(), "indices, handlers and byte counts agree with the arguments");

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::span<const EntryInfo> Entries() {
  return kTable;
}
const EntryInfo& Entry(int index) {
  return kTable.at(static_cast<std::size_t>(index));
}

const EntryInfo* FindEntry(std::string_view name) {
  for (const EntryInfo& e : kTable) {
    if (SameName(e.name, name)) return &e;
  }
  return nullptr;
}

}  // namespace pc98drv
