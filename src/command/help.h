// The help texts of the pc98drv command, built from one table of its commands and the table of
// exit statuses, so that `pc98drv --help`, `pc98drv help COMMAND`, `pc98drv COMMAND --help` and
// the man page's tests all see the same commands.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace pc98drv::internal {

struct CommandHelp {
  std::string_view name;      // image, info, run, ...
  std::string_view synopsis;  // what follows "pc98drv " on the usage line
  std::string_view summary;   // one line for the overview
  std::string_view details;   // the command's own help below its usage line
};

std::span<const CommandHelp> Commands();
// The command of this name; null when there is none.
const CommandHelp* FindCommand(std::string_view name);

// `pc98drv --help`: usage, commands, options, exit statuses.
std::string MainHelp();
// `pc98drv help COMMAND` and `pc98drv COMMAND --help`.
std::string CommandHelpText(const CommandHelp& command);
// The second line of every usage error: where to read more.
std::string UsageHint(std::string_view command = {});

}  // namespace pc98drv::internal
