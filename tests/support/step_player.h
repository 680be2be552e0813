// Plays a parsed call script one statement at a time, so that tests can stop between two calls
// (to save a state, to switch to another driver) or interleave the calls of two sessions.
//
// Each step plays a script of one statement with all of the script's blocks through the runner,
// so strings, cells and the log are made exactly as in a whole run. The blocks are placed again
// before every step: the same as one whole run as long as no entry writes into a block, which
// holds for every example (their output arguments are `*`).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "caller/session.h"
#include "script/runner.h"
#include "script/script.h"

namespace pc98drv::internal::test {

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::string ExamplePath(const std::string& name) {
  return std::string(PC98DRV_SOURCE_DIR) + "/examples/" + name + ".calls";
}

inline Script ParseExample(const std::string& name) {
  const std::string path = ExamplePath(name);
  Result<Script> script = ParseScript(ReadText(path), path);
  EXPECT_TRUE(script.ok()) << script.error().text();
  return script ? std::move(*script) : Script{};
}

// The names of examples/*.calls, sorted.
inline std::vector<std::string> ExampleNames() {
  std::vector<std::string> names;
  for (const auto& e :
       std::filesystem::directory_iterator(std::string(PC98DRV_SOURCE_DIR) + "/examples")) {
    if (e.path().extension() == ".calls") names.push_back(e.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class StepPlayer {
 public:
  // Plays `script` from statement `from` through `path` over `session`'s memory. A player that
  // starts after the hand-shake (`initialised`) never performs the runner's default one.
  StepPlayer(const Script& script, Session& session, CallPath& path, std::size_t from = 0,
             bool initialised = false)
      : StepPlayer(script, TargetOf(session).memory, TargetOf(session).scratch, path, from,
                   initialised) {}
  // The same over any guest memory, the script's data in `scratch`: a driver of the public
  // interfaces with a CallPath through them.
  StepPlayer(const Script& script, Memory& memory, ScratchArea scratch, CallPath& path,
             std::size_t from = 0, bool initialised = false)
      : script_(script),
        memory_(memory),
        scratch_(scratch),
        gate_(path, initialised),
        next_(from) {}

  bool done() const { return next_ >= script_.statements.size(); }
  std::size_t position() const { return next_; }
  std::size_t callsPlayed() const { return callsPlayed_; }
  const std::vector<std::string>& log() const { return log_; }

  // Plays the next statement; block definitions are passed over, they place nothing.
  void step() {
    const Statement& s = script_.statements[next_++];
    if (s.kind == Statement::Kind::Block) return;
    Script one{script_.file, {s}, script_.blocks};
    gate_.explicitInit = s.kind == Statement::Kind::Init;
    Result<Ok> r = PlayScript(one, RunTarget{gate_, memory_, scratch_}, log_);
    ASSERT_TRUE(r.ok()) << r.error().text();
    if (s.kind == Statement::Kind::Call) ++callsPlayed_;
  }
  // Plays statements until `calls` entry calls have been played in all, or the script ends.
  void playCalls(std::size_t calls) {
    while (!done() && callsPlayed_ < calls) step();
  }
  void playToEnd() {
    while (!done()) step();
  }

 private:
  // Passes everything on but the runner's default hand-shake once the driver has had one: a
  // one-statement script that does not begin with `init` asks for it again each time.
  class Gate : public CallPath {
   public:
    Gate(CallPath& path, bool initialised) : path_(path), initialised_(initialised) {}
    Result<u16> init(u16 magic) override {
      if (initialised_ && !explicitInit) return u16{0};
      initialised_ = true;
      return path_.init(magic);
    }
    Result<CallOutcome> call(int index, std::span<const PushedArg> args) override {
      return path_.call(index, args);
    }
    Result<CallOutcome> callUnobserved(int index, std::span<const PushedArg> args) override {
      return path_.callUnobserved(index, args);
    }
    bool explicitInit = false;  // the statement played is an `init` of the script

   private:
    CallPath& path_;
    bool initialised_;
  };

  const Script& script_;
  Memory& memory_;
  ScratchArea scratch_;
  Gate gate_;
  std::size_t next_;
  std::size_t callsPlayed_ = 0;
  std::vector<std::string> log_;
};

}  // namespace pc98drv::internal::test
