// The platform trace: everything the driver asked of the machine during a script, in order and
// attributed to the script line that caused it: display BIOS calls with the inputs each function
// reads, port writes, DOS requests with their inputs and results, and interrupt-flag changes.
// Built on the records the machine's models keep (machine/platform_journal.h), so the same run
// gives the same trace whichever call route it took. docs/call-scripts.md describes the format.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "machine/machine.h"

namespace pc98drv::internal {

// The trace's first line, with its line feed: it names the format's number.
inline constexpr std::string_view kTraceHeader = "# pc98drv platform trace, format 1\n";

class PlatformTrace {
 public:
  // Traces what `machine` records from now on; what it recorded before is left out.
  explicit PlatformTrace(const Machine& machine);

  // Appends one line for each event recorded since the last call (or since construction),
  // as "LINE: CALLER: EVENT".
  void take(int line, std::string_view caller);

  // Each without its line feed.
  const std::vector<std::string>& lines() const { return lines_; }
  // The header line and the lines, each ended by a line feed.
  std::string text() const;

 private:
  const Machine& machine_;
  std::size_t journalSeen_ = 0;
  std::size_t biosSeen_ = 0;
  std::size_t portsSeen_ = 0;
  std::size_t dosSeen_ = 0;
  std::size_t flagSeen_ = 0;
  std::vector<std::string> lines_;
};

// One event as the trace writes it.
std::string BiosCallText(const BiosCall& call);
std::string PortWriteText(const DisplayBios::PortWrite& write);
std::string DosRequestText(const DosRequest& request);
std::string InterruptFlagText(bool enabled);
// An event's line "LINE: CALLER: EVENT" with its line feed: with kTraceHeader the one writer of
// the trace's text, which the C interface also hands to emulators.
std::string TraceLine(int line, std::string_view caller, std::string_view event);

}  // namespace pc98drv::internal
