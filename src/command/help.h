// The help texts of the pc98drv command, built from the table of its commands
// (command/commands.h) and the table of exit statuses.
#pragma once

#include <string>
#include <string_view>

#include "command/commands.h"

namespace pc98drv::internal {

// `pc98drv --help`: usage, commands, options, exit statuses.
std::string MainHelp();
// `pc98drv help COMMAND` and `pc98drv COMMAND --help`.
std::string CommandHelpText(const Command& command);
// The second line of every usage error: where to read more.
std::string UsageHint(std::string_view command = {});

// `pc98drv help [COMMAND]`.
int HelpMain(int argc, char** argv);

}  // namespace pc98drv::internal
