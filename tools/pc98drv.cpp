// pc98drv: writes and inspects the driver image, plays call scripts through it and prints the
// entry reference. Each command is a row of one table (command/commands.h): its help and the
// function that reads its options and runs it; `pc98drv --help` lists them with the exit
// statuses (command/exit_codes.h), and man/pc98drv.1 says the same at more length.
//
// A usage error prints one line naming the problem and one pointing to the help, on standard
// error, and exits with 1 (`diff`, whose statuses are cmp's, with 2).
#include <pc98drv/version.h>

#include <cstdio>
#include <string>

#include "command/command_line.h"
#include "command/commands.h"
#include "command/exit_codes.h"
#include "command/help.h"
#include "script/nearest_names.h"

int main(int argc, char** argv) {
  using namespace pc98drv::internal;
  const option options[] = {{"help", no_argument, nullptr, 'h'},
                            {"version", no_argument, nullptr, 'V'},
                            {nullptr, 0, nullptr, 0}};
  opterr = 0;
  // '+': stop at the command, whose options are its own.
  for (int c; (c = getopt_long(argc, argv, "+:hV", options, nullptr)) != -1;) {
    if (c == 'h') return std::fputs(MainHelp().c_str(), stdout), kExitOk;
    if (c == 'V') return std::puts("pc98drv " PC98DRV_VERSION_STRING), kExitOk;
    return UsageError("", OptionProblem(c, argv, options));
  }
  if (optind == argc) return UsageError("", "missing command");
  const std::string name = argv[optind];
  const Command* command = FindCommand(name);
  if (command == nullptr) {
    return UsageError("", "unknown command '" + name + "'" + DidYouMean(NearestCommandNames(name)));
  }
  return command->main(argc - optind, argv + optind);
}
