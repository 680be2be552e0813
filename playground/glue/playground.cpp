// The playground's face to JavaScript (bound with embind): plays a call script on a fresh session
// the way `pc98drv run` does, and hands the page the screen codes, the plane bytes, the log, the
// driver's state after the last call and what the machine model recorded during each call.
//
//   MarkingPath   the session's call path with a mark around every call
//   TraceLines    the machine's records, call by call, as the trace panel shows them
//   EntryRecord   one entry of the entry table for the page's reference
//   Playground    the bound class: run, screen, planes, state
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "display/screen.h"
#include "frame/entry_table.h"
#include "host/runner.h"
#include "host/script.h"
#include "host/session.h"

namespace pc98drv {
namespace {

using emscripten::val;

std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

// Where each of the machine's logs stood when a call began and when it ended.
struct CallMarks {
  int entry = -1;  // index into the entry table; -1 the hand-shake
  std::size_t biosBegin = 0, biosEnd = 0;
  std::size_t portBegin = 0, portEnd = 0;
  std::size_t dosBegin = 0, dosEnd = 0;
  std::size_t flagBegin = 0, flagEnd = 0;
  std::size_t consoleBegin = 0, consoleEnd = 0;
};

// The session's own path, marking the machine's logs around each call, so that a record can be
// put down to the call that made it. The runner sees an ordinary call path.
class MarkingPath final : public CallPath {
 public:
  explicit MarkingPath(Session& session) : session_(session) {}

  Result<u16> init(u16 magic) override {
    begin(-1);
    Result<u16> r = session_.init(magic);
    end();
    return r;
  }
  Result<CallOutcome> call(int index, std::span<const PushedArg> args) override {
    begin(index);
    Result<CallOutcome> r = session_.call(index, args);
    end();
    return r;
  }
  const std::vector<CallMarks>& marks() const { return marks_; }

 private:
  void begin(int entry) {
    const Machine& m = session_.machine();
    CallMarks c;
    c.entry = entry;
    c.biosBegin = m.bios.calls().size();
    c.portBegin = m.bios.portWrites().size();
    c.dosBegin = m.dos.requests().size();
    c.flagBegin = m.interrupts.changes().size();
    c.consoleBegin = m.dos.console().size();
    marks_.push_back(c);
  }
  void end() {
    const Machine& m = session_.machine();
    CallMarks& c = marks_.back();
    c.biosEnd = m.bios.calls().size();
    c.portEnd = m.bios.portWrites().size();
    c.dosEnd = m.dos.requests().size();
    c.flagEnd = m.interrupts.changes().size();
    c.consoleEnd = m.dos.console().size();
  }

  Session& session_;
  std::vector<CallMarks> marks_;
};

std::string BiosText(const BiosCall& c) {
  std::string text = "int 18h AH=" + Hex(c.ah, 2) + "h";
  if (c.ah == 0x42 || c.ah == 0x4A) text += " CH=" + Hex(c.ch, 2) + "h";
  if (c.ah == 0x43) text += " DS:BX=" + Hex(c.ds, 4) + ":" + Hex(c.bx, 4);
  return text;
}

std::string DosText(const DosRequest& r) {
  std::string text = "int 21h AH=" + Hex(r.function, 2) + "h";
  if (r.function == 0x48 || r.function == 0x4A) text += " BX=" + Hex(r.bx, 4) + "h";
  if (r.function == 0x49 || r.function == 0x4A) text += " ES=" + Hex(r.segment, 4) + "h";
  if (r.function == 0x09) return text + " DS=" + Hex(r.segment, 4) + "h";
  text += r.result.carry ? " -> CF=1 AX=" : " -> AX=";
  text += Hex(r.result.ax, 4) + "h";
  if (r.result.carry) text += " BX=" + Hex(r.result.bx, 4) + "h";
  return text;
}

// The platform trace: for every call that made the machine do something, a line `LINE: Entry`
// and then its records, indented: display BIOS calls, port writes, DOS requests, interrupt-flag
// changes and the text printed to the console, each kind in the order it happened. `lines`
// holds the script line of each call in the order the runner made them (0 for the hand-shake the
// runner adds before a script that does not begin with `init`).
//
// When the runner grows a trace of its own (the one `run --trace` prints), the panel should show
// that text instead: this is the one function to replace.
std::vector<std::string> TraceLines(const Machine& m, const std::vector<CallMarks>& marks,
                                    const std::vector<int>& lines) {
  std::vector<std::string> out;
  for (std::size_t k = 0; k < marks.size(); ++k) {
    const CallMarks& c = marks[k];
    std::vector<std::string> records;
    for (std::size_t i = c.biosBegin; i < c.biosEnd; ++i)
      records.push_back(BiosText(m.bios.calls()[i]));
    for (std::size_t i = c.portBegin; i < c.portEnd; ++i) {
      const DisplayBios::PortWrite& w = m.bios.portWrites()[i];
      records.push_back("out " + Hex(w.port, 2) + "h, " + Hex(w.value, 2) + "h");
    }
    for (std::size_t i = c.dosBegin; i < c.dosEnd; ++i)
      records.push_back(DosText(m.dos.requests()[i]));
    for (std::size_t i = c.flagBegin; i < c.flagEnd; ++i)
      records.push_back(m.interrupts.changes()[i] ? "sti" : "cli");
    if (c.consoleEnd > c.consoleBegin) {
      std::string printed = m.dos.console().substr(c.consoleBegin, c.consoleEnd - c.consoleBegin);
      for (char& ch : printed)
        if (ch == '\r' || ch == '\n') ch = ' ';
      records.push_back("console: " + printed);
    }
    if (records.empty()) continue;
    const int line = k < lines.size() ? lines[k] : 0;
    const std::string name = c.entry < 0 ? "init" : std::string(Entry(c.entry).name);
    out.push_back((line > 0 ? std::to_string(line) : std::string("-")) + ": " + name);
    for (const std::string& r : records) out.push_back("    " + r);
  }
  return out;
}

// The script lines of the calls the runner makes, in order: its hand-shake first unless the
// script begins with `init`, then every `init` and entry call.
std::vector<int> CallLines(const Script& script) {
  std::vector<int> lines;
  const std::vector<Statement>& all = script.statements;
  if (all.empty() || all.front().kind != Statement::Kind::Init) lines.push_back(0);
  for (const Statement& s : all)
    if (s.kind != Statement::Kind::Block) lines.push_back(s.line);
  return lines;
}

std::string_view ArgKindName(ArgKind k) {
  switch (k) {
    case ArgKind::Word:
      return "Word";
    case ArgKind::LowByte:
      return "LowByte";
    case ArgKind::FarData:
      return "FarData";
    case ArgKind::FarLString:
      return "FarLString";
    case ArgKind::FarCString:
      return "FarCString";
    case ArgKind::FarOutByte:
      return "FarOutByte";
    case ArgKind::FarOutWord:
      return "FarOutWord";
    case ArgKind::FarOutBand:
      return "FarOutBand";
  }
  return "?";
}

std::string_view ResultKindName(ResultKind k) {
  switch (k) {
    case ResultKind::None:
      return "None";
    case ResultKind::Word:
      return "Word";
    case ResultKind::Byte:
      return "Byte";
    case ResultKind::Far:
      return "Far";
  }
  return "?";
}

val Text(std::string_view s) {
  return val(std::string(s));
}

// One entry as the page's reference shows it. The page prints every key of an entry and of an
// argument, so a field added to EntryInfo (an argument's name, a line saying what the entry
// does) needs only its one `set` here to appear.
val EntryRecord(const EntryInfo& e) {
  val entry = val::object();
  entry.set("index", e.index);
  entry.set("name", Text(e.name));
  val args = val::array();
  for (int k = 0; k < e.argCount; ++k) {
    val arg = val::object();
    arg.set("kind", Text(ArgKindName(e.args[k])));
    arg.set("far", IsFar(e.args[k]));
    if (OutputBytes(e.args[k]) > 0) arg.set("writes", OutputBytes(e.args[k]));
    args.call<void>("push", arg);
  }
  entry.set("args", args);
  entry.set("bytes", e.bytes);
  entry.set("result", Text(ResultKindName(e.result)));
  entry.set("file", Text(e.file));
  return entry;
}

val EntryList() {
  val all = val::array();
  for (const EntryInfo& e : pc98drv::Entries()) all.call<void>("push", EntryRecord(e));
  return all;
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
  //   { ok, error: "FILE:LINE: error: MESSAGE" or null, errorLine, log: [...], trace: [...],
  //     steps: [line of each init and entry call of the whole script] }
  val run(const std::string& text, const std::string& name, int lastLine) {
    session_.reset();
    val out = val::object();
    out.set("log", val::array());
    out.set("trace", val::array());
    out.set("steps", val::array());
    Result<Script> whole = ParseScript(text, name);
    if (!whole) return Failed(out, whole.error());
    std::vector<int> steps = CallLines(*whole);
    if (!steps.empty() && steps.front() == 0) steps.erase(steps.begin());
    out.set("steps", Ints(steps));
    Result<Script> script = lastLine > 0 ? ParseScript(FirstLines(text, lastLine), name) : whole;
    if (!script) return Failed(out, script.error());

    session_ = Session::CreateBuiltIn();
    MarkingPath path(*session_);
    const RunTarget own = TargetOf(*session_);
    std::vector<std::string> log;
    Result<Ok> played = PlayScript(*script, RunTarget{path, own.memory, own.scratch}, log);
    out.set("log", Strings(log));
    out.set("trace", Strings(TraceLines(session_->machine(), path.marks(), CallLines(*script))));
    if (!played) return Failed(out, played.error());
    out.set("ok", true);
    out.set("error", val::null());
    out.set("errorLine", 0);
    return out;
  }

  // The 640 x 400 palette codes of the screen as the last run left it (all 0 without one). The
  // view lies in the module's memory: copy it before the next call.
  val screen() {
    if (session_) {
      screen_ = ScreenImage(session_->memory()).pixels;
    } else {
      screen_.assign(640 * 400, 0);
    }
    return val(emscripten::typed_memory_view(screen_.size(), screen_.data()));
  }
  // The 131,072 bytes of the four plane windows, as `run --planes` writes them.
  val planes() {
    if (session_) {
      planes_ = PlaneBytes(session_->memory());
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
}  // namespace pc98drv

EMSCRIPTEN_BINDINGS(pc98drv_playground) {
  using pc98drv::Playground;
  emscripten::class_<Playground>("Playground")
      .constructor<>()
      .function("run", &Playground::run)
      .function("screen", &Playground::screen)
      .function("planes", &Playground::planes)
      .function("state", &Playground::state);
  emscripten::function("entries", &pc98drv::EntryList);
  emscripten::function("palette", &pc98drv::PowerOnPalette);
}
