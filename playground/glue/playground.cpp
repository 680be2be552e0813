// The playground's face to JavaScript (bound with embind): plays a call script on a fresh session
// the way `pc98drv run` does, and hands the page the screen codes, the plane bytes, the log, the
// platform trace (the text `run --trace` writes), the driver's state after the last call and what
// that call changed; and the frames of an animation, one per call that changed the screen.
//
//   CallLines     the script lines the step mode stops at
//   EntryRecord   one entry of the entry table, with the facts `pc98drv entries NAME` prints
//   DirectiveList the script's directives, as the reference shows them
//   GifLook       the frame delay and change mark of `run --gif`, which the page's GIF shares
//   Playground    the bound class: run, animate, screen, planes, state
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "api/screen_view.h"
#include "caller/session.h"
#include "command/gif.h"
#include "display/screen.h"
#include "entries/entry_table.h"
#include "script/directives.h"
#include "script/entry_reference.h"
#include "script/runner.h"
#include "script/script.h"
#include "script/trace.h"
#include "script/warnings.h"

namespace pc98drv::internal {
namespace {

using emscripten::val;

// The script lines of the calls the script makes, in order: every `init` and entry call (the
// hand-shake the runner adds before a script that does not begin with `init` has no line).
std::vector<int> CallLines(const Script& script) {
  std::vector<int> lines;
  for (const Statement& s : script.statements)
    if (s.kind != Statement::Kind::Block) lines.push_back(s.line);
  return lines;
}

val Text(std::string_view s) {
  return val(std::string(s));
}

// One entry as the page's reference shows it: the facts `pc98drv entries NAME` prints, each
// kind named as it names them, and for a far argument what it points to, so the page can say how
// a script writes it.
val EntryRecord(const EntryInfo& e) {
  val entry = val::object();
  entry.set("index", e.index);
  entry.set("name", Text(e.name));
  entry.set("usage", EntryUsage(e));
  entry.set("summary", Text(e.summary));
  val args = val::array();
  for (int k = 0; k < e.argCount; ++k) {
    val arg = val::object();
    arg.set("name", Text(e.argInfo[k].name));
    arg.set("kind", Text(ArgKindName(e.args[k])));
    arg.set("meaning", Text(e.argInfo[k].meaning));
    arg.set("far", IsFar(e.args[k]));
    arg.set("writes", OutputBytes(e.args[k]));
    args.call<void>("push", arg);
  }
  entry.set("args", args);
  entry.set("bytes", e.bytes);
  entry.set("result", Text(ResultKindName(e.result)));
  entry.set("resultMeaning", Text(e.resultMeaning));
  entry.set("file", Text(e.file));
  return entry;
}

val EntryList() {
  val all = val::array();
  for (const EntryInfo& e : pc98drv::internal::Entries()) all.call<void>("push", EntryRecord(e));
  return all;
}

val DirectiveList() {
  val all = val::array();
  for (const DirectiveInfo& d : kDirectives) {
    val directive = val::object();
    directive.set("name", Text(d.name));
    directive.set("usage", Text(d.usage));
    directive.set("meaning", Text(d.meaning));
    all.call<void>("push", directive);
  }
  return all;
}

val Area(const ScreenRect& r) {
  val area = val::object();
  area.set("x", r.x);
  area.set("y", r.y);
  area.set("width", r.width);
  area.set("height", r.height);
  return area;
}

// `run --gif`'s frame time by default and the code and colour of its change mark (the GIF writer
// itself, on giflib, is not built here: the page writes its GIF in JavaScript).
val GifLook() {
  val look = val::object();
  look.set("delayMs", GifOptions{}.delay * 10);
  look.set("markCode", kMarkCode);
  val rgb = val::array();
  rgb.call<void>("push", kMarkColor.r);
  rgb.call<void>("push", kMarkColor.g);
  rgb.call<void>("push", kMarkColor.b);
  look.set("markColour", rgb);
  return look;
}

val PowerOnPalette() {
  val all = val::array();
  for (const Rgb& c : kPowerOnPalette) {
    val rgb = val::array();
    rgb.call<void>("push", c.r);
    rgb.call<void>("push", c.g);
    rgb.call<void>("push", c.b);
    all.call<void>("push", rgb);
  }
  return all;
}

val Strings(const std::vector<std::string>& lines) {
  val all = val::array();
  for (const std::string& l : lines) all.call<void>("push", l);
  return all;
}

val Ints(const std::vector<int>& values) {
  val all = val::array();
  for (int v : values) all.call<void>("push", v);
  return all;
}

// The text up to and including line `lastLine` (counted from 1); all of it when 0.
std::string_view FirstLines(std::string_view text, int lastLine) {
  if (lastLine <= 0) return text;
  std::size_t end = 0;
  for (int line = 0; line < lastLine && end < text.size(); ++line) {
    const std::size_t next = text.find('\n', end);
    end = next == std::string_view::npos ? text.size() : next + 1;
  }
  return text.substr(0, end);
}

class Playground {
 public:
  // Plays the first `lastLine` lines of `text` (all of it when 0) on a new session, as `run`
  // plays a file named `name` holding them. The whole text is parsed first, so an error anywhere
  // in it is reported whatever `lastLine` is, and nothing runs. Returns
  //   { ok, error: "FILE:LINE: error: MESSAGE" or null, errorLine, log: [...],
  //     trace: the text `run --trace` writes ("" when nothing ran, as run writes no trace then),
  //     warnings: ["FILE:LINE: warning: MESSAGE", ...] as run writes them for the lines played,
  //     steps: [line of each init and entry call of the whole script],
  //     ran: whether a session stood and calls were made (false: the script has an error),
  //     changed: { x, y, width, height } of the plane bytes the last call changed, as the
  //       driver's change report gives them (all 0 when it changed nothing) }
  val run(const std::string& text, const std::string& name, int lastLine) {
    return play(text, name, lastLine, nullptr);
  }

  // Plays the whole of `text` as `run` does and calls `onFrame(codes, line)` after each call that
  // changed the screen, with the 640 x 400 palette codes as that call left them (a view into the
  // module's memory, valid during the call) and the call's script line. Returns what run returns.
  val animate(const std::string& text, const std::string& name, val onFrame) {
    return play(text, name, 0, &onFrame);
  }

 private:
  val play(const std::string& text, const std::string& name, int lastLine, val* onFrame) {
    session_.reset();
    val out = val::object();
    out.set("log", val::array());
    out.set("trace", std::string());
    out.set("steps", val::array());
    out.set("warnings", val::array());
    out.set("ran", false);
    out.set("changed", Area({}));
    Result<Script> whole = ParseScript(text, name);
    if (!whole) return Failed(out, whole.error());
    out.set("steps", Ints(CallLines(*whole)));
    Result<Script> script = lastLine > 0 ? ParseScript(FirstLines(text, lastLine), name) : whole;
    if (!script) return Failed(out, script.error());

    session_ = Session::CreateBuiltIn();
    // Data that cannot fit the caller's memory is the script's error, as for `run`: nothing runs.
    if (Result<ScriptLayout> fits = LayOutScript(*script, TargetOf(*session_).scratch); !fits) {
      session_.reset();
      return Failed(out, fits.error());
    }
    out.set("ran", true);
    // As `run` does: the trace starts once the session stands, and takes each statement's events.
    PlatformTrace trace(session_->machine());
    ScreenChanges changes(session_->video());
    ScreenRect lastChange;
    std::vector<std::string> log;
    ScriptWarnings warnings(*script, session_->driver());
    Result<Ok> played = PlayScript(
        *script, TargetOf(*session_), log,
        [&](int line, std::string_view caller) {
          trace.take(line, caller);
          lastChange = changes.take(session_->video()).area;
          if (onFrame != nullptr && lastChange.width > 0) (*onFrame)(screen(), line);
        },
        &warnings);
    std::vector<std::string> warned;
    for (const Error& w : warnings.warnings()) warned.push_back(WarningText(w));
    out.set("warnings", Strings(warned));
    out.set("log", Strings(log));
    out.set("trace", trace.text());
    out.set("changed", Area(lastChange));
    if (!played) return Failed(out, played.error());
    out.set("ok", true);
    out.set("error", val::null());
    out.set("errorLine", 0);
    return out;
  }

 public:
  // The 640 x 400 palette codes of the screen as the last run left it (all 0 without one). The
  // view lies in the module's memory: copy it before the next call.
  val screen() {
    if (session_) {
      screen_ = ScreenImage(session_->video()).pixels;
    } else {
      screen_.assign(640 * 400, 0);
    }
    return val(emscripten::typed_memory_view(screen_.size(), screen_.data()));
  }
  // The 131,072 bytes of the four plane windows, as `run --planes` writes them.
  val planes() {
    if (session_) {
      planes_ = PlaneBytes(session_->video());
    } else {
      planes_.assign(4 * 0x8000, 0);
    }
    return val(emscripten::typed_memory_view(planes_.size(), planes_.data()));
  }
  // The driver's state after the last call; null when nothing ran.
  val state() const {
    if (!session_) return val::null();
    const Driver& d = session_->driver();
    const GraphicsState& s = d.state;
    val out = val::object();
    out.set("curX", s.curX);
    out.set("curY", s.curY);
    out.set("clipXMin", s.clipXMin);
    out.set("clipYMin", s.clipYMin);
    out.set("clipXMax", s.clipXMax);
    out.set("clipYMax", s.clipYMax);
    out.set("originX", s.originX);
    out.set("originY", s.originY);
    out.set("scale", s.scale);
    out.set("colorIndex", s.colorIndex);
    out.set("hwColor", d.color.hwColor & 0x0F);
    out.set("writeMode", Text(d.color.writeMode == WriteMode::Xor ? "Xor" : "Or"));
    out.set("graphicsOn", s.graphicsOn != 0);
    out.set("cursorVisible", s.cursorVisible != 0);
    return out;
  }

 private:
  static val Failed(val& out, const Error& e) {
    out.set("ok", false);
    out.set("error", e.text());
    out.set("errorLine", e.line);
    return out;
  }

  std::unique_ptr<Session> session_;
  std::vector<u8> screen_;
  std::vector<u8> planes_;
};

}  // namespace
}  // namespace pc98drv::internal

EMSCRIPTEN_BINDINGS(pc98drv_playground) {
  using pc98drv::internal::Playground;
  emscripten::class_<Playground>("Playground")
      .constructor<>()
      .function("run", &Playground::run)
      .function("animate", &Playground::animate)
      .function("screen", &Playground::screen)
      .function("planes", &Playground::planes)
      .function("state", &Playground::state);
  emscripten::function("entries", &pc98drv::internal::EntryList);
  emscripten::function("directives", &pc98drv::internal::DirectiveList);
  emscripten::function("gifLook", &pc98drv::internal::GifLook);
  emscripten::function("palette", &pc98drv::internal::PowerOnPalette);
}
