// The call-script parser and runner: the input is a script's text. A script the parser refuses
// must be refused with one line naming a line of the text; a script it accepts is played as
// `run` plays it. When its far addresses are all the script's own (strings, blocks, cells), so
// that no entry is handed the image or the calling routine, it is also played on the emulated
// processor, and both routes must agree on every call, the log, the machine's memory (but for
// the caller's stack and calling routine) and what DOS, the BIOS and the interrupt flag saw.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "command/run_command.h"
#include "cpu/cpu_call_path.h"
#include "fuzz_support.h"
#include "script/script.h"

namespace pc98drv::internal::fuzz {
namespace {

bool OneLine(const std::string& s) {
  return s.find_first_of("\r\n") == std::string::npos;
}

int Calls(const Script& script) {
  int n = 0;
  for (const Statement& s : script.statements) n += s.kind == Statement::Kind::Call ? 1 : 0;
  return n;
}

bool OwnAddressesOnly(const Script& script) {
  for (const Statement& s : script.statements) {
    for (const ScriptArg& a : s.args) {
      if (a.form == ScriptArg::Form::Address) return false;
    }
  }
  return true;
}

// The failure of a call that names `@workbuffer` before any work buffer is allocated.
bool NoWorkBuffer(const Error& e) {
  return e.message.find(": @workbuffer: no work buffer is allocated") != std::string::npos;
}

void PlayBothRoutes(std::string_view text, const Script& script, CallCounter& counter) {
  Result<PlayedScript> native = PlayScriptText(text, "fuzz.calls", CallRoute::Native);
  if (!native) {
    if (!OneLine(native.error().text())) Fail("multi-line error: " + native.error().text());
    return;
  }
  counter.calls(static_cast<unsigned long long>(Calls(script)));
  if (native->failure && !OneLine(native->failure->text()))
    Fail("multi-line error: " + native->failure->text());
  if (!OwnAddressesOnly(script)) return;
  // With the script's own addresses no call can fail on either route, but for the one failure
  // the format documents: `@workbuffer` while no work buffer exists, which stops both routes at
  // the same call.
  if (native->failure && !NoWorkBuffer(*native->failure))
    Fail("a call failed on the native route: " + native->failure->text());
  Result<PlayedScript> cpu = PlayScriptText(text, "fuzz.calls", CallRoute::Cpu);
  if (!cpu) Fail("the CPU route refused what the native route played: " + cpu.error().text());
  if (cpu->failure.has_value() != native->failure.has_value() ||
      (cpu->failure && cpu->failure->text() != native->failure->text())) {
    Fail("the routes failed differently: " +
         (cpu->failure ? cpu->failure->text() : std::string("no failure on the CPU route")));
  }
  if (cpu->log != native->log) Fail("the routes logged differently");
  Session& a = *native->session;
  Session& b = *cpu->session;
  const u32 callerTail = Memory::Linear(a.callerSegment(), kCallCodeOffset);
  const u32 callerEnd = Memory::Linear(a.callerSegment(), 0) + 0x10000;
  for (const auto& [begin, end] : {std::pair<u32, u32>{0, callerTail}, {callerEnd, kMemorySize}}) {
    const u32 at = FirstDifference(a.memory().data(), b.memory().data(), begin, end);
    if (at != end) Fail("the routes left different memory at linear " + Hex(at, 5));
  }
  if (a.machine().dos.console() != b.machine().dos.console() ||
      a.machine().bios.calls() != b.machine().bios.calls() ||
      a.machine().bios.portWrites() != b.machine().bios.portWrites() ||
      a.machine().interrupts.changes() != b.machine().interrupts.changes()) {
    Fail("the routes differ in what DOS, the BIOS or the interrupt flag saw");
  }
  if (!(a.driver().state == b.driver().state)) Fail("the routes left different driver state");
}

}  // namespace
}  // namespace pc98drv::internal::fuzz

// Calls a script plays at most: the text after the line of the last one is parsed but not played,
// so that an input stays inside the fuzzer's second on both routes whatever its entries draw.
constexpr int kMaxPlayedCalls = 16;

// The text up to the line of the kMaxPlayedCalls-th call, and that script.
std::string_view PlayedPart(std::string_view text, const pc98drv::internal::Script& script) {
  int calls = 0;
  for (const pc98drv::internal::Statement& s : script.statements) {
    if (s.kind != pc98drv::internal::Statement::Kind::Call || ++calls < kMaxPlayedCalls) continue;
    std::size_t at = 0;
    for (int line = 1; line <= s.line && at != std::string_view::npos; ++line) {
      at = text.find('\n', at);
      if (at != std::string_view::npos) ++at;
    }
    return at == std::string_view::npos ? text : text.substr(0, at);
  }
  return text;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pc98drv::internal;
  using namespace pc98drv::internal::fuzz;
  static CallCounter counter("call_script");
  counter.input();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Result<Script> script = ParseScript(text, "fuzz.calls");
  if (!script) {
    const Error& e = script.error();
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (!OneLine(e.text())) Fail("multi-line error: " + e.text());
    if (e.line < 1 || e.line > lines)
      Fail("error on line " + std::to_string(e.line) + " of " + std::to_string(lines) + ": " +
           e.text());
    return 0;
  }
  const std::string_view played = PlayedPart(text, *script);
  if (played.size() == text.size()) {
    PlayBothRoutes(text, *script, counter);
  } else {
    Result<Script> part = ParseScript(played, "fuzz.calls");
    if (!part) Fail("a script's first lines did not parse: " + part.error().text());
    PlayBothRoutes(played, *part, counter);
  }
  return 0;
}
