#include "script/warnings.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include "driver/video_memory.h"

namespace pc98drv::internal {
namespace {

constexpr std::size_t kPlanesBytes = std::size_t{4} * kPlaneWindow;

bool Named(const Statement& s, std::string_view name) {
  return s.entry->name == name;
}

// The word argument `k` as the driver reads it; nullopt when the script gave no number there.
std::optional<i32> Word(const Statement& s, std::size_t k) {
  if (k >= s.args.size() || s.args[k].form != ScriptArg::Form::Number) return std::nullopt;
  return i32{AsSigned(s.args[k].number)};
}

// Entries that draw through the clip window: the figures and the text. Their rows name the
// folder of the file that defines them; the sign-on line is written at a fixed place instead.
bool DrawsThroughWindow(const EntryInfo& e) {
  const auto in = [&](std::string_view folder) { return e.file.starts_with(folder); };
  return (in("shapes/") || in("text/") || in("image/")) && e.name != "ShowSignOn";
}

bool DrawsOnScreen(const Statement& s) {
  return DrawsThroughWindow(*s.entry) || Named(s, "ShowSignOn") ||
         (Named(s, "SetCursor") && Word(s, 0).value_or(0) & 0xFF);
}

// A figure's extent in logical units, inclusive, made generous: it only has to tell a figure wholly
// outside the clip window from one that reaches it.
struct Extent {
  i32 x1, y1, x2, y2;
  bool meets(const Extent& e) const { return x2 >= e.x1 && x1 <= e.x2 && y2 >= e.y1 && y1 <= e.y2; }
  bool meets(const GraphicsState& g) const {
    return meets(Extent{g.clipXMin, g.clipYMin, g.clipXMax, g.clipYMax});
  }
};

Extent Around(i32 xa, i32 ya, i32 xb, i32 yb, i32 margin) {
  return {std::min(xa, xb) - margin, std::min(ya, yb) - margin, std::max(xa, xb) + margin,
          std::max(ya, yb) + margin};
}

// The characters a text argument holds, when the script wrote them (a literal or a block).
std::optional<i32> TextLength(const Script& script, const Statement& s, std::size_t k) {
  if (k >= s.args.size()) return std::nullopt;
  const ScriptArg& a = s.args[k];
  const std::vector<u8>* bytes = a.form == ScriptArg::Form::Bytes   ? &a.bytes
                                 : a.form == ScriptArg::Form::Block ? &script.blocks[a.block].bytes
                                                                    : nullptr;
  if (bytes == nullptr || bytes->empty()) return std::nullopt;
  if (s.entry->args[k] == ArgKind::FarLString) return (*bytes)[0];
  const auto nul = std::find(bytes->begin(), bytes->end(), u8{0});
  const i32 limit = std::min<i32>(Word(s, 0).value_or(254) + 1, 255);
  return std::min<i32>(static_cast<i32>(nul - bytes->begin()), limit);
}

// Where a drawing call's figure lies, from its arguments and the state before it; nullopt for
// the entries whose figure fills the window (dot grids) or lies in guest memory (point lists).
std::optional<Extent> FigureExtent(const Script& script, const Statement& s,
                                   const GraphicsState& g) {
  const std::string_view name = s.entry->name;
  const bool relative = name.ends_with("Rel");
  const auto arg = [&](std::size_t k) { return Word(s, k); };
  const auto moved = [&](std::size_t k, i16 from) -> std::optional<i32> {
    const std::optional<i32> d = arg(k);
    if (!d) return std::nullopt;
    return relative ? i32{Add16(from, static_cast<i16>(*d))} : *d;
  };
  const i32 scale = std::max<i32>(g.scale, 1);
  if (name.starts_with("Line") || name.starts_with("DashedLine") || name.starts_with("BoldLine") ||
      name.starts_with("ThickLine")) {
    const std::size_t end = relative ? 0 : 2;  // index of the end point's x
    const std::optional<i32> xa = relative ? std::optional<i32>(g.curX) : arg(0);
    const std::optional<i32> ya = relative ? std::optional<i32>(g.curY) : arg(1);
    const std::optional<i32> xb = moved(end, g.curX), yb = moved(end + 1, g.curY);
    if (!xa || !ya || !xb || !yb) return std::nullopt;
    i32 margin = 2 * scale;
    if (name.starts_with("ThickLine")) margin += std::abs(arg(end + 2).value_or(0)) + scale;
    return Around(*xa, *ya, *xb, *yb, margin);
  }
  if (name == "FillRect" || name == "EraseRect" || name == "InvertRect") {
    const auto x1 = arg(0), y1 = arg(1), x2 = arg(2), y2 = arg(3);
    if (!x1 || !y1 || !x2 || !y2 || *x1 > *x2 || *y1 > *y2) return std::nullopt;
    return Extent{*x1, *y1, *x2, *y2};
  }
  if (name.starts_with("DrawOval")) {
    const std::optional<i32> x = moved(0, g.curX), y = moved(1, g.curY);
    const auto rx = arg(2), ry = arg(3);
    if (!x || !y || !rx || !ry) return std::nullopt;
    return Extent{*x - std::abs(*rx) - scale, *y - std::abs(*ry) - scale,
                  *x + std::abs(*rx) + scale, *y + std::abs(*ry) + scale};
  }
  if (name == "DrawArc") {
    const auto cx = arg(0), cy = arg(1), r = arg(6), w = arg(7);
    if (!cx || !cy || !r || !w) return std::nullopt;
    const i32 outer = std::abs(*r) + std::abs(*w) + scale;
    return Around(*cx, *cy, *cx, *cy, outer);
  }
  if (name == "PutImageRel") {
    const std::optional<i32> x = moved(3, g.curX), y = moved(4, g.curY);
    const auto rows = arg(1), bytes = arg(2);
    if (!x || !y || !rows || !bytes) return std::nullopt;
    // Up to 65,535 bytes of 8 pixels at a divisor up to 7FFFh: beyond 32 bits, so the far
    // corner is taken in 64 bits and held at the end of the range, which every window is inside.
    const auto corner = [](i32 at, i32 count, i32 unit) {
      const std::int64_t end = std::int64_t{at} + std::int64_t{count & 0xFFFF} * unit;
      return static_cast<i32>(std::min<std::int64_t>(end, std::numeric_limits<i32>::max()));
    };
    return Extent{*x, *y, corner(*x, *bytes, 8 * scale), corner(*y, *rows, scale)};
  }
  if (name.starts_with("DrawText") || name.starts_with("DrawCText")) {
    const bool c = name.starts_with("DrawC");
    const std::size_t first = c ? 2 : 1;  // index of x (or dx)
    const std::optional<i32> x = moved(first, g.curX), y = moved(first + 1, g.curY);
    const std::optional<i32> n = TextLength(script, s, c ? 1 : 0);
    // An empty string draws nothing wherever it is (the symbol escape is one).
    if (!x || !y || !n || *n == 0) return std::nullopt;
    const i32 size = name.find("Sized") != std::string_view::npos ? arg(first + 2).value_or(1) : 1;
    const i32 unit = std::max<i32>(std::abs(size), 1);
    // A column (negative size) runs downwards; every glyph stays within its 8 x 10 cell.
    const i32 across = size < 0 ? 8 * unit : 8 * unit * std::max<i32>(*n, 1);
    const i32 down = size < 0 ? 10 * unit * std::max<i32>(*n, 1) : 3 * unit;
    return Extent{*x - unit, *y - 10 * unit, *x + across + unit, *y + down};
  }
  return std::nullopt;
}

std::string Window(const GraphicsState& g) {
  char text[64];
  std::snprintf(text, sizeof text, "(%d, %d) to (%d, %d)", g.clipXMin, g.clipYMin, g.clipXMax,
                g.clipYMax);
  return text;
}

bool IsPointWindow(const GraphicsState& g) {
  return g.clipXMin == 0 && g.clipYMin == 0 && g.clipXMax == 0 && g.clipYMax == 0;
}

}  // namespace

ScriptWarnings::ScriptWarnings(const Script& script, const Driver& driver)
    : script_(script), driver_(driver), planesBefore_(kPlanesBytes) {}

void ScriptWarnings::warn(const Statement& call, std::string message) {
  warnings_.emplace_back(std::move(message), script_.file, call.line);
}

bool ScriptWarnings::planesChanged() const {
  for (int k = 0; k < 4; ++k) {
    if (std::memcmp(driver_.video.plane(k).base(), &planesBefore_[std::size_t{kPlaneWindow} * k],
                    kPlaneWindow) != 0)
      return true;
  }
  return false;
}

void ScriptWarnings::before(const Statement& call) {
  stateBefore_ = driver_.state;
  bufferBefore_ = driver_.limits.workBuffer.segment != 0;
  // The planes are compared only after a drawing call and while a cursor is on the screen.
  const bool cursorCall = Named(call, "SetCursor") || Named(call, "SetCursorStyle");
  if (!DrawsThroughWindow(*call.entry) && !cursorCall && !stateBefore_.cursorVisible) return;
  for (int k = 0; k < 4; ++k) {
    std::memcpy(&planesBefore_[std::size_t{kPlaneWindow} * k], driver_.video.plane(k).base(),
                kPlaneWindow);
  }
}

void ScriptWarnings::after(const Statement& call, bool completed) {
  if (!completed) return;
  checkState(call);
  checkNeeds(call);
  checkWindow(call);
  checkCursor(call);
  if (Named(call, "OpenGraphics") || Named(call, "OpenBuffers")) {
    openLine_ = call.line;
    openedBy_ = call.entry->name;
    maxScale_ = static_cast<u16>(Word(call, 1).value_or(1));
  }
  if (Named(call, "SetClipWindow")) {
    windowSet_ = true;
    emptyWarned_ = false;
  }
}

// Settings the driver ignores: a colour index or a divisor it has no table for.
void ScriptWarnings::checkState(const Statement& call) {
  const GraphicsState& now = driver_.state;
  if (Named(call, "SetColor")) {
    const int color = Word(call, 0).value_or(0) & 0xFF;
    if (color > 15) {
      warn(call, "colour index " + std::to_string(color) +
                     " is outside 0..15: SetColor ignores it and the colour stays " +
                     std::to_string(now.colorIndex));
    }
  }
  if (Named(call, "SetScale")) {
    const u16 divisor = static_cast<u16>(Word(call, 0).value_or(1));
    if (now.scale == divisor) return;
    const std::string stays =
        ": SetScale ignores it and the divisor stays " + std::to_string(now.scale);
    if (divisor == 0 || divisor >= 0x8000) {
      warn(call, "divisor " + std::to_string(divisor) + " is no divisor" + stays);
    } else if (openLine_ == 0) {
      warn(call, "divisor " + std::to_string(divisor) +
                     " needs the scale table, which OpenGraphics allocates: SetScale comes "
                     "before it and is ignored");
    } else if (divisor > maxScale_) {
      warn(call, "divisor " + std::to_string(divisor) + " is above the maxScale " +
                     std::to_string(maxScale_) + " given to " + openedBy_ + " on line " +
                     std::to_string(openLine_) + stays);
    } else {
      warn(call, "divisor " + std::to_string(divisor) + " has no scale table" + stays);
    }
  }
}

// Entries that need graphics mode or the work buffer, called before they are open.
void ScriptWarnings::checkNeeds(const Statement& call) {
  const std::string_view name = call.entry->name;
  // Once for each stretch without graphics mode: before OpenGraphics, or after CloseGraphics.
  if (driver_.state.graphicsOn != 0) graphicsWarned_ = false;
  if (DrawsOnScreen(call) && stateBefore_.graphicsOn == 0 && !graphicsWarned_) {
    graphicsWarned_ = true;
    warn(call, std::string(name) +
                   (closedLine_ == 0
                        ? " draws before OpenGraphics has entered graphics mode: the display shows "
                          "the text screen, and OpenGraphics clears the planes when it comes"
                        : " draws after CloseGraphics on line " + std::to_string(closedLine_) +
                              " has left graphics mode: the display shows the text screen"));
  }
  if (name == "CloseGraphics") closedLine_ = call.line;
  const bool needsBuffer = name == "SaveRect" || name == "RestoreRect" || name == "DumpBand" ||
                           name == "DrawArc" ||
                           (name == "PutImageRel" && (Word(call, 7).value_or(0) & 0xFF) != 0);
  if (needsBuffer && !bufferBefore_) {
    const char* what = name == "SaveRect"      ? "nothing is saved"
                       : name == "RestoreRect" ? "nothing is put back"
                       : name == "DumpBand"    ? "no band is made"
                                               : "nothing is drawn";
    warn(call, std::string(name) +
                   " needs the work buffer, which OpenGraphics or OpenBuffers allocates and "
                   "none is allocated now: " +
                   what);
  } else if (name == "RestoreRect" && stateBefore_.saveRectValid == 0) {
    warn(call,
         "RestoreRect has nothing to put back: no SaveRect since the last RestoreRect "
         "(or the rectangle saved was off the screen)");
  }
}

// Figures that cannot reach the clip window: a window never set, an empty one, or a figure wholly
// outside it.
void ScriptWarnings::checkWindow(const Statement& call) {
  if (!DrawsThroughWindow(*call.entry) || stateBefore_.graphicsOn == 0) return;
  if (!windowSet_ && IsPointWindow(stateBefore_)) {
    if (!windowWarned_) {
      windowWarned_ = true;
      warn(call, std::string(call.entry->name) +
                     " comes before any SetClipWindow: the clip window is still the single "
                     "point (0, 0), so nothing outside that point is drawn");
    }
    return;
  }
  if (planesChanged()) return;
  const GraphicsState& g = stateBefore_;
  if (g.clipXMin > g.clipXMax || g.clipYMin > g.clipYMax) {
    // Every figure is clipped away: said once for each such window.
    if (!emptyWarned_) {
      emptyWarned_ = true;
      warn(call, std::string(call.entry->name) + " draws nothing: the clip window " + Window(g) +
                     " is empty, its minimum beyond its maximum (SetClipWindow takes xmin ymin "
                     "xmax ymax)");
    }
    return;
  }
  const std::optional<Extent> figure = FigureExtent(script_, call, stateBefore_);
  if (figure && !figure->meets(stateBefore_)) {
    warn(call, std::string(call.entry->name) + " lies wholly outside the clip window " +
                   Window(stateBefore_) + ": nothing is drawn");
  }
}

// A cursor taken away after a call changed the screen under it: the arrow puts back the bytes it
// saved when it was shown, the crosshair inverts its bars again, so what was drawn under either
// is undone (or inverted) there.
void ScriptWarnings::checkCursor(const Statement& call) {
  const bool cursorCall = Named(call, "SetCursor") || Named(call, "SetCursorStyle");
  const GraphicsState& now = driver_.state;
  const auto planeByte = [&](u32 at) {
    return driver_.video.plane(static_cast<int>(at >> 15)).base()[at & kPlaneWindowMask];
  };
  if (!cursorCall) {
    if (changedUnderCursor_ != 0 || !stateBefore_.cursorVisible || !now.cursorVisible) return;
    // A figure drawn in OR over the crosshair's lit pixels may change none of their bits, yet
    // taking the crosshair away inverts them: a change in the bytes that hold its bars counts
    // too when the figure reaches a bar.
    bool bits = false, bytes = false;
    for (const CursorByte& b : cursorBytes_) {
      const u8 changed = static_cast<u8>(planeByte(b.at) ^ planesBefore_[b.at]);
      bits = bits || (changed & b.bits) != 0;
      bytes = bytes || changed != 0;
    }
    const auto reachesBar = [&] {
      const std::optional<Extent> figure = FigureExtent(script_, call, stateBefore_);
      const i32 x = now.cursorX, y = now.cursorY, size = now.cursorSize;
      return figure && (figure->meets(Extent{x, y - size, x, y + size}) ||
                        figure->meets(Extent{x - size, y, x + size, y}));
    };
    if (bits || (bytes && now.cursorStyle != 0 && reachesBar())) changedUnderCursor_ = call.line;
    return;
  }
  if (stateBefore_.cursorVisible && changedUnderCursor_ != 0) {
    const std::string line = std::to_string(changedUnderCursor_);
    warn(call, stateBefore_.cursorStyle == 0
                   ? std::string(call.entry->name) +
                         " takes the arrow away by putting back the bytes it covered when it was "
                         "shown: what line " +
                         line + " drew under it is undone there"
                   : std::string(call.entry->name) +
                         " takes the crosshair away by inverting its bars again: what line " +
                         line + " drew under them is left inverted there");
  }
  changedUnderCursor_ = 0;
  std::vector<CursorByte> previous = std::move(cursorBytes_);
  cursorBytes_.clear();
  if (!now.cursorVisible) return;
  if (now.cursorStyle == 0) {
    // The arrow puts whole bytes back: every bit of them counts.
    const CursorSaveArea& area = driver_.interact.cursorSaveArea;
    for (u32 k = 0; k < 4; ++k) {
      for (u32 r = 0; r < area.rows; ++r) {
        for (u32 j = 0; j < area.bytesPerRow; ++j) {
          const u32 offset = (area.offset + kPitch * r + j) & kPlaneWindowMask;
          cursorBytes_.push_back({k << 15 | offset, 0xFF});
        }
      }
    }
    return;
  }
  // The crosshair's bits are those its inversion changed. When the call moved it, the bits of
  // the old place changed too; they are left out, and with them any the two places share.
  std::sort(previous.begin(), previous.end(),
            [](const CursorByte& a, const CursorByte& b) { return a.at < b.at; });
  for (u32 at = 0; at < kPlanesBytes; ++at) {
    u8 bits = static_cast<u8>(planeByte(at) ^ planesBefore_[at]);
    if (bits == 0) continue;
    const auto old = std::lower_bound(previous.begin(), previous.end(), at,
                                      [](const CursorByte& b, u32 key) { return b.at < key; });
    if (old != previous.end() && old->at == at) bits = static_cast<u8>(bits & ~old->bits);
    if (bits != 0) cursorBytes_.push_back({at, bits});
  }
}

std::string WarningText(const Error& warning) {
  std::string out = warning.file;
  if (!out.empty() && warning.line > 0) out.append(":").append(std::to_string(warning.line));
  if (!out.empty()) out.append(": ");
  return out.append("warning: ").append(warning.message);
}

}  // namespace pc98drv::internal
