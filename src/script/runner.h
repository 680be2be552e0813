// Plays a parsed call script through a call path: places the script's blocks, strings and output
// cells in guest memory, performs the hand-shake and calls the entries in order, and writes the
// log lines. The runner knows the driver only through the call path and guest memory, so the
// native path and an emulated one play the same script the same way.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "caller/call_path.h"
#include "machine/memory.h"
#include "script/script.h"

namespace pc98drv::internal {

class Session;

// The caller's memory that the runner may fill: offsets [begin, end) of `segment`, used by nothing
// else while the script runs (not the stack, not the parameter block).
struct ScratchArea {
  u16 segment = 0;
  u16 begin = 0;
  u16 end = 0;
};

struct RunTarget {
  CallPath& path;
  Memory& memory;
  ScratchArea scratch;
};

// The native path of a session with the whole of its scratch area: addresses that
// Session::callerAlloc handed out before a run may be overwritten by it.
RunTarget TargetOf(Session& session);

// Bytes given to each string literal and `*` argument at least: an output cell is 16 zero bytes.
inline constexpr u16 kCellBytes = 16;
// The magic of the hand-shake the runner performs when a script does not begin with `init`.
inline constexpr u16 kDefaultCallerMagic = 0xA55A;

// Told after each hand-shake and each call, also one that failed: the statement's line (0 for the
// hand-shake made before the first statement) and the entry's name, or "init".
using StatementObserver = std::function<void(int line, std::string_view name)>;

// Told just before and just after each entry call of the script, also one that failed, so that
// it can compare the driver on both sides (script/warnings.h). Not told of the hand-shake, nor of
// the GetWorkBuffer call that resolves `@workbuffer`.
class CallWatcher {
 public:
  virtual ~CallWatcher() = default;
  virtual void before(const Statement& call) = 0;
  virtual void after(const Statement& call, bool completed) = 0;
};

// Where the script's blocks lie in the scratch area, and where each call's strings and cells
// begin behind them. An error for the first block or call that does not fit: data too large for
// the caller's memory is an error of the script, found before anything is called.
struct ScriptLayout {
  std::vector<FarPtr> blocks;   // one per block of the script
  std::size_t temporaries = 0;  // offset of the per-call strings and cells
};
Result<ScriptLayout> LayOutScript(const Script& script, const ScratchArea& area);

// Plays `script`, appending one log line (without its line end) per result and per `*` argument.
// When the blocks and a call's temporaries cannot fit the scratch area, nothing is called. A call
// that fails stops the run with an error for its line; the lines logged before it stay.
// `@workbuffer` is resolved by a GetWorkBuffer call just before the call that names it; with no
// work buffer allocated that call fails.
Result<Ok> PlayScript(const Script& script, const RunTarget& target, std::vector<std::string>& log,
                      const StatementObserver& observer = {}, CallWatcher* watcher = nullptr);

}  // namespace pc98drv::internal
