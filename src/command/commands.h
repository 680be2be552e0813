// The commands of pc98drv, in one table: each command's name, its help and the function that
// runs it. `pc98drv COMMAND` is dispatched through it, and `pc98drv --help`, `pc98drv help
// COMMAND`, `pc98drv COMMAND --help` and the man page's tests all list the same commands from it.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace pc98drv::internal {

struct Command {
  std::string_view name;      // image, info, run, ...
  std::string_view synopsis;  // what follows "pc98drv " on the usage line
  std::string_view summary;   // one line for the overview
  std::string_view details;   // the command's own help below its usage line
  // Reads the command's options and arguments (argv[0] is the command's name) and runs it;
  // returns an exit status of command/exit_codes.h.
  int (*main)(int argc, char** argv);
};

// In the order the help lists them.
std::span<const Command> Commands();
// The command of this name; null when there is none.
const Command* FindCommand(std::string_view name);
// The command names a misspelt `name` was probably meant to be.
std::vector<std::string_view> NearestCommandNames(std::string_view name);

}  // namespace pc98drv::internal
