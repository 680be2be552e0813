/*
 * Runs a parsed script against a call path in two phases. Player::layOut first has LayOutScript
 * check that all data fits, then copies the blocks into guest memory. Player::play then walks the
 * statements, and for a call Player::call places its strings and cells behind the blocks, pushes
 * the arguments, calls the entry and logs the result and cells. TemporaryBytes serves both the
 * check and the placing, so the two must keep agreeing on sizes.
 */
#include "script/runner.h"

#include <cstdio>

#include "caller/session.h"
#include "machine/hex.h"

namespace pc98drv::internal {
namespace {

// Rounds up to an even count, so 5 gives 6 and 6 stays 6; from an even start, data laid end to end
// stays on even offsets.
std::size_t Even(std::size_t n) {
  return (n + 1) & ~std::size_t{1};
}

// Bytes of the caller's memory that one argument needs for the duration of its call.
std::size_t TemporaryBytes(const ScriptArg& a) {
  if (a.form == ScriptArg::Form::Cell) return kCellBytes;
  // A 5-byte literal takes 16 bytes and a 21-byte one takes 22.
  if (a.form == ScriptArg::Form::Bytes)
    return Even(std::max<std::size_t>(a.bytes.size(), kCellBytes));
  // Numbers are pushed as they are, and the other forms point at memory that already has its
  // place.
  return 0;
}

// The offset is cut to 16 bits, so bytes that run past FFFFh go on at the start of the same
// segment.
void Store(Memory& m, FarPtr p, std::span<const u8> bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i)
    m.store8(p.segment, static_cast<u16>(p.offset + i), bytes[i]);
}

// Numbers are logged unsigned: AX = FFFFh gives 65535 as a Word and 255 as a Byte. A Far result
// has its segment in DX and its offset in AX.
std::string ResultText(ResultKind kind, const CallOutcome& r) {
  switch (kind) {
    case ResultKind::Word:
      return std::to_string(r.ax);
    case ResultKind::Byte:
      return std::to_string(r.ax & 0xFF);
    case ResultKind::Far:
      return Hex4(r.dx) + ":" + Hex4(r.ax);
    case ResultKind::None:
      break;
  }
  return {};
}

class Player {
 public:
  Player(const Script& script, const RunTarget& target, std::vector<std::string>& log,
         const StatementObserver& observer, CallWatcher* watcher)
      : script_(script), target_(target), log_(log), observer_(observer), watcher_(watcher) {}

  // Places the blocks where Layout put them, before anything is called.
  Result<Ok> layOut() {
    // A layout error returns before the first Store, so guest memory is then left as it was.
    Result<ScriptLayout> layout = LayOutScript(script_, target_.scratch);
    if (!layout) return layout.error();
    blockAt_ = std::move(layout->blocks);
    temporaries_ = layout->temporaries;
    for (std::size_t i = 0; i < script_.blocks.size(); ++i)
      Store(target_.memory, blockAt_[i], script_.blocks[i].bytes);
    return Ok{};
  }

  Result<Ok> play() {
    const std::vector<Statement>& all = script_.statements;
    if (all.empty() || all.front().kind != Statement::Kind::Init) {
      Result<u16> r = target_.path.init(kDefaultCallerMagic);
      observed(0, "init");
      if (!r) return Error{r.error().message, script_.file, all.empty() ? 0 : all.front().line};
    }
    for (const Statement& s : all) {
      if (s.kind == Statement::Kind::Init) {
        Result<u16> r = target_.path.init(s.magic);
        observed(s.line, "init");
        if (!r) return Error{r.error().message, script_.file, s.line};
      } else if (s.kind == Statement::Kind::Call) {
        if (watcher_) watcher_->before(s);
        Result<Ok> r = call(s);
        // The watcher and then the observer are told before the error is returned, so both also
        // hear of the call that stops the run.
        if (watcher_) watcher_->after(s, r.ok());
        observed(s.line, s.entry->name);
        if (!r) return r;
      }
    }
    return Ok{};
  }

 private:
  void observed(int line, std::string_view name) {
    if (observer_) observer_(line, name);
  }

  // The work buffer's address as the driver reports it now.
  Result<FarPtr> workBuffer() {
    // The address is asked for at each use, not remembered, so a buffer allocated by an earlier
    // statement is found. A segment of zero in DX means there is none.
    const EntryInfo* get = FindEntry("GetWorkBuffer");
    Result<CallOutcome> r = target_.path.callUnobserved(get->index, {});
    if (!r) return r.error();
    if (r->dx == 0) return Error{"@workbuffer: no work buffer is allocated (OpenGraphics first)"};
    return FarPtr{r->dx, r->ax};
  }

  Result<Ok> call(const Statement& s) {
    const EntryInfo& e = *s.entry;
    Memory& m = target_.memory;
    std::vector<PushedArg> pushed;
    // Indexed by argument position, so that the logging loop can match a cell to its argument; the
    // places of other arguments stay unused.
    std::vector<FarPtr> cells(s.args.size());
    // Each call starts again at the same offset and overwrites the strings and cells of the call
    // before, while the blocks in front stay intact. A 5-byte literal followed by a cell lie at
    // temporaries_ and temporaries_ + 16.
    u16 next = static_cast<u16>(temporaries_);
    const auto take = [&](std::size_t bytes) {
      const FarPtr p{target_.scratch.segment, next};
      next = static_cast<u16>(next + bytes);
      return p;
    };
    for (std::size_t k = 0; k < s.args.size(); ++k) {
      const ScriptArg& a = s.args[k];
      FarPtr p = {};
      switch (a.form) {
        case ScriptArg::Form::Number:
          pushed.push_back({a.number, false});
          // A number is pushed here as a plain value, so it must skip the far push at the end of
          // the loop.
          continue;
        case ScriptArg::Form::Bytes:
          p = take(TemporaryBytes(a));
          Store(m, p, a.bytes);
          break;
        case ScriptArg::Form::Cell: {
          p = take(kCellBytes);
          // Clearing matters because the area is reused: an entry that writes nothing then logs
          // zeros, not leftovers of an earlier call.
          const std::array<u8, kCellBytes> zeros = {};
          Store(m, p, zeros);
          cells[k] = p;
          break;
        }
        case ScriptArg::Form::Block:
          p = blockAt_[a.block];
          break;
        case ScriptArg::Form::Address:
          p = a.address;
          break;
        case ScriptArg::Form::WorkBuffer: {
          Result<FarPtr> w = workBuffer();
          if (!w)
            return Error{std::string(e.name) + ": " + w.error().message, script_.file, s.line};
          p = *w;
          break;
        }
      }
      // The segment goes in the high half: 1F00:0010 becomes 1F000010h.
      pushed.push_back({u32{p.segment} << 16 | p.offset, true});
    }
    Result<CallOutcome> r = target_.path.call(e.index, pushed);
    if (!r) return Error{std::string(e.name) + ": " + r.error().message, script_.file, s.line};
    const std::string prefix = std::to_string(s.line) + ": " + std::string(e.name);
    if (e.result != ResultKind::None) log_.push_back(prefix + " = " + ResultText(e.result, *r));
    for (std::size_t k = 0; k < s.args.size(); ++k) {
      if (s.args[k].form != ScriptArg::Form::Cell) continue;
      std::string line = prefix + " arg" + std::to_string(k + 1) + " =";
      // Only the bytes that the entry's argument kind puts out are logged, not the cell's full 16.
      for (int i = 0; i < OutputBytes(e.args[k]); ++i) {
        line.push_back(' ');
        // Hex4 gives four digits and the last two are kept: 7 becomes "0007" and is logged as
        // "07".
        line.append(Hex4(m.load8(cells[k], static_cast<u16>(i))), 2, 2);
      }
      log_.push_back(std::move(line));
    }
    return Ok{};
  }

  // References only: the Player lives within one PlayScript call, whose arguments outlast it.
  const Script& script_;
  const RunTarget& target_;
  std::vector<std::string>& log_;
  const StatementObserver& observer_;
  CallWatcher* watcher_;
  std::vector<FarPtr> blockAt_;  // where each block lies
  std::size_t temporaries_ = 0;  // offset of the per-call strings and cells, behind the blocks
};

}  // namespace

Result<ScriptLayout> LayOutScript(const Script& script, const ScratchArea& area) {
  ScriptLayout layout;
  std::size_t next = area.begin;
  const auto tooMuch = [&](int line) {
    return Error{"the script's data does not fit the caller's scratch memory", script.file, line};
  };
  for (const ScriptBlock& b : script.blocks) {
    // With begin at 100h, blocks of 5 and 4 bytes lie at 100h and 106h, and temporaries start at
    // 10Ah. The sum is made in size_t, so it cannot wrap at 64 KB and pass the test wrongly.
    if (next + b.bytes.size() > area.end) return tooMuch(b.line);
    layout.blocks.push_back({area.segment, static_cast<u16>(next)});
    next += Even(b.bytes.size());
  }
  layout.temporaries = next;
  // Every statement is measured from the same start since calls reuse the space: the largest call
  // has to fit, not the sum of them.
  for (const Statement& s : script.statements) {
    std::size_t need = 0;
    for (const ScriptArg& a : s.args) need += TemporaryBytes(a);
    if (layout.temporaries + need > area.end) return tooMuch(s.line);
  }
  return layout;
}

RunTarget TargetOf(Session& session) {
  return {session, session.memory(), {session.callerSegment(), kCallerScratch, kCallerScratchEnd}};
}

Result<Ok> PlayScript(const Script& script, const RunTarget& target, std::vector<std::string>& log,
                      const StatementObserver& observer, CallWatcher* watcher) {
  Player player(script, target, log, observer, watcher);
  // Must precede play, which relies on the block addresses and the temporaries' offset set here.
  Result<Ok> laid = player.layOut();
  if (!laid) return laid;
  return player.play();
}

}  // namespace pc98drv::internal
