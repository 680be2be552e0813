/*
 * Plays a call script against a driver one statement at a time. Each step wraps the next statement
 * in a script of its own and hands it to PlayScript, which calls back into Impl, and Impl turns
 * those calls into C interface calls on the driver. The position, the call count, the log and the
 * hand-shake flag live in Impl, so they carry over from one step to the next. A failed parse or
 * statement is reported as a test failure and does not throw.
 */
#include "api/public_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>

#include "host/call_path.h"
#include "machine/memory.h"
#include "script/runner.h"
#include "script/script.h"

namespace pc98drv::internal::test {
namespace {

constexpr u16 kParamBlock = 0x0010;
constexpr u16 kScratchBegin = 0x0100;
constexpr u16 kScratchEnd = 0xE000;
constexpr u16 kCallerMagicOffset = 6;

std::string ExamplesDir() {
  return std::string(PC98DRV_SOURCE_DIR) + "/examples";
}

}  // namespace

std::vector<std::string> CallExamples() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(ExamplesDir())) {
    if (e.path().extension() == ".calls") names.push_back(e.path().stem().string());
  }
  // Directory iteration has no specified order, so sorting keeps the list the same from run to
  // run.
  std::sort(names.begin(), names.end());
  return names;
}

std::string CallExampleText(const std::string& name) {
  std::ifstream in(ExamplesDir() + "/" + name + ".calls", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The call path the runner plays through: the C interface's own calls, nothing else.
struct PublicPlayer::Impl : CallPath {
  Impl(pc98drv_driver* d, u16 host, std::size_t from, bool init)
      : driver(d),
        hostSegment(host),
        memory(std::span<u8>(pc98drv_memory(d, nullptr), kMemorySize)),
        next(from),
        initialised(init) {}

  Result<u16> init(u16 magic) override {
    // A one-statement script that does not begin with `init` asks for the hand-shake again.
    if (initialised && !explicitInit) return u16{0};
    initialised = true;
    // The magic must be in guest memory before the driver is called, since the call passes only
    // the block's address; it lands at offset 0016h.
    memory.store16(hostSegment, kParamBlock + kCallerMagicOffset, magic);
    u16 resident = 0;
    const pc98drv_error e = pc98drv_init_driver(driver, hostSegment, kParamBlock, &resident);
    if (e != PC98DRV_OK) return Error(pc98drv_strerror(e));
    return resident;
  }

  Result<CallOutcome> call(int index, std::span<const PushedArg> args) override {
    std::vector<u16> words;
    for (const PushedArg& a : args) {
      // A far argument takes two words, high half first: 0x12345678 is passed as 0x1234, 0x5678.
      if (a.far) words.push_back(static_cast<u16>(a.value >> 16));
      words.push_back(static_cast<u16>(a.value));
    }
    u32 result = 0;
    const pc98drv_error e = pc98drv_call(driver, index, words.data(), words.size(), &result);
    if (e != PC98DRV_OK) return Error(pc98drv_strerror(e));
    CallOutcome out;
    out.ax = static_cast<u16>(result);
    out.dx = static_cast<u16>(result >> 16);
    return out;
  }

  Result<CallOutcome> callUnobserved(int index, std::span<const PushedArg> args) override {
    if (ownCall != nullptr) *ownCall = true;
    Result<CallOutcome> r = call(index, args);
    // Lowered on failure too, because call() reports errors in its result.
    if (ownCall != nullptr) *ownCall = false;
    return r;
  }

  Script script;
  pc98drv_driver* driver;
  u16 hostSegment;
  Memory memory;  // a view of the driver's guest memory
  std::size_t next;
  bool initialised;
  bool explicitInit = false;  // the statement played is an `init` of the script
  std::size_t calls = 0;
  std::vector<std::string> log;
  bool* ownCall = nullptr;
};

PublicPlayer::PublicPlayer(const std::string& script, pc98drv_driver* driver, u16 hostSegment,
                           std::size_t from, bool initialised)
    : impl_(std::make_unique<Impl>(driver, hostSegment, from, initialised)) {
  // After a failed parse the script stays empty, so done() is true at once and the play loops end.
  Result<Script> parsed = ParseScript(script, "script");
  if (parsed) {
    impl_->script = std::move(*parsed);
  } else {
    ADD_FAILURE() << parsed.error().text();
  }
}

// Defined here because unique_ptr needs the complete Impl to delete it.
PublicPlayer::~PublicPlayer() = default;

bool PublicPlayer::done() const {
  return impl_->next >= impl_->script.statements.size();
}
std::size_t PublicPlayer::position() const {
  return impl_->next;
}
std::size_t PublicPlayer::callsPlayed() const {
  return impl_->calls;
}
const std::vector<std::string>& PublicPlayer::log() const {
  return impl_->log;
}
void PublicPlayer::setOwnCallFlag(bool* flag) {
  impl_->ownCall = flag;
}

// Must not be called once done() is true, as the index is unchecked. The position moves on before
// playing, so a failed statement is not retried.
void PublicPlayer::step() {
  Impl& p = *impl_;
  const Statement& s = p.script.statements[p.next++];
  if (s.kind == Statement::Kind::Block) return;
  // The statement alone with all of the script's blocks: strings, cells and the log are made as
  // in a whole run, and the blocks placed again, which no example's calls write into.
  const Script one{p.script.file, {s}, p.script.blocks};
  // Set before PlayScript, because init() reads it to tell a scripted `init` from the runner's
  // default one.
  p.explicitInit = s.kind == Statement::Kind::Init;
  const RunTarget target{p, p.memory, {p.hostSegment, kScratchBegin, kScratchEnd}};
  const Result<Ok> r = PlayScript(one, target, p.log);
  if (!r) ADD_FAILURE() << r.error().text();
  if (s.kind == Statement::Kind::Call) ++p.calls;
}

// The target is this player's running total, not an increment: after three calls, playCalls(3)
// plays nothing.
void PublicPlayer::playCalls(std::size_t calls) {
  while (!done() && impl_->calls < calls) step();
}

void PublicPlayer::playToEnd() {
  while (!done()) step();
}

}  // namespace pc98drv::internal::test
