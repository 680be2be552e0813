// Call recording: every call the dispatcher reports becomes a line of the call-script format
// (docs/call-scripts.md), so that a session captured inside an emulator replays through
// `pc98drv run`. Far addresses are written as the data they point at where its length follows
// from the call: strings as literals, images and point lists as `data` and `words` blocks defined
// on the lines before the call (an empty length-prefixed string as a block too, since the byte
// behind it can make it the symbol escape), output cells as `*`. Other far addresses, data too
// large for the runner's scratch memory, and data and cells in video memory (which a replay holds
// at the same addresses) are written as SSSS:OOOO, which a replay passes unchanged. A call whose
// data lies partly in video memory is marked by a comment on its line.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "caller/session.h"
#include "entries/call_entry.h"

namespace pc98drv::internal {

class CallRecorder : public CallObserver {
 public:
  // Without a sink the lines are kept for text(); with one, each line is handed to it as it is
  // made (without its line end) and nothing is kept.
  using LineSink = std::function<void(std::string_view line)>;
  CallRecorder() = default;
  explicit CallRecorder(LineSink sink) : sink_(std::move(sink)) {}

  void onInit(u16 magic) override;
  void onCall(const GuestMemory& memory, const EntryInfo& entry, const u16* words) override;

  // The script recorded so far, one statement a line, each ended by LF.
  std::string text() const;
  const std::vector<std::string>& lines() const { return lines_; }
  // Entry calls recorded (the hand-shake not counted).
  std::size_t calls() const { return calls_; }

 private:
  // The token for a far address whose data is `bytes`: the name of a block holding them,
  // defined now unless an earlier one holds the same bytes, or the address when the blocks
  // would outgrow the runner's scratch memory.
  enum class BlockKind : u8 { Image, Points, Text };  // Points as `words`, the others as `data`
  std::string blockToken(const std::vector<u8>& bytes, BlockKind kind, FarPtr address);
  void emit(std::string line);

  LineSink sink_;
  std::vector<std::string> lines_;
  std::map<std::string, std::string> blocks_;  // bytes of each block defined -> its name
  std::size_t blockBytes_ = 0;                 // scratch the blocks take in a replay
  std::size_t calls_ = 0;
};

// Bytes all blocks of a recording may take: the runner's scratch memory less room for the
// strings and output cells of the largest call.
inline constexpr std::size_t kRecordedBlockBudget = kCallerScratchEnd - kCallerScratch - 0x400;

// A string literal of the call-script format holding exactly `bytes`.
std::string ScriptLiteral(std::span<const u8> bytes);

}  // namespace pc98drv::internal
