/*
 * Assembles the help texts as strings and prints the one that `pc98drv help` asks for. MainHelp
 * walks the command table and the exit status table, so a new row in either appears in the text
 * without a change here. HelpMain parses its options first, then prints either the general text or
 * that of the one command named; a wrong command line goes to UsageError instead.
 */
#include "command/help.h"

#include <algorithm>
#include <cstdio>

#include "command/command_line.h"
#include "command/commands.h"
#include "command/exit_codes.h"
#include "script/nearest_names.h"

namespace pc98drv::internal {

std::string MainHelp() {
  std::string text =
      "Usage: pc98drv COMMAND [ARGUMENT]...\n"
      "  or:  pc98drv --help | --version\n"
      "Write and inspect the NEC PC-9801 display driver image, and play call scripts\n"
      "through it.\n"
      "\n"
      "Commands:\n";
  for (const Command& c : Commands()) {
    // The summary starts at column 32, or two spaces after a longer synopsis: 10 characters make a
    // line of 12 that is padded to 32, while 40 make 42, padded to 44.
    std::string line = "  " + std::string(c.synopsis);
    line.resize(std::max<std::size_t>(line.size() + 2, 32), ' ');
    text += line + std::string(c.summary) + "\n";
  }
  text +=
      "\n"
      "Options:\n"
      "  -h, --help                    print this help and exit\n"
      "  -V, --version                 print the version and exit\n"
      "\n"
      "Exit status:\n";
  for (const ExitCode& e : kExitCodes) {
    text += "  " + std::to_string(e.status) + "  " + std::string(e.meaning) + "\n";
  }
  text += "diff exits as cmp does: 0 the same screen, 1 different screens, 2 trouble.\n";
  text +=
      "\n"
      "'pc98drv COMMAND --help' describes a command's options. The call-script format\n"
      "is in call-scripts.md, a first script in first-script.md, every entry in\n"
      "entries.md: installed in share/doc/pc98drv/docs of the prefix, and in docs/ of\n"
      "the source tree; see also pc98drv(1).\n";
  return text;
}

// Adds no newline after the details, so the table's text has to bring its own.
std::string CommandHelpText(const Command& command) {
  return "Usage: pc98drv " + std::string(command.synopsis) + "\n" + std::string(command.details);
}

std::string UsageHint(std::string_view command) {
  return command.empty()
             ? "Try 'pc98drv --help' for more information.\n"
             : "Try 'pc98drv " + std::string(command) + " --help' for more information.\n";
}

int HelpMain(int argc, char** argv) {
  const option options[] = {{"help", no_argument, nullptr, 'h'}, {nullptr, 0, nullptr, 0}};
  // With glibc, 0 rather than 1 makes getopt_long start afresh and forget an earlier scan in this
  // process.
  optind = 0;
  for (int c; (c = getopt_long(argc, argv, ":h", options, nullptr)) != -1;) {
    if (c == 'h') return PrintHelp("help");
    return UsageError("help", OptionProblem(c, argv, options));
  }
  if (optind == argc) return std::fputs(MainHelp().c_str(), stdout), kExitOk;
  // optind is below argc here, so argv[optind] is the command's name and argv[optind + 1], if
  // there is one, the first argument too many.
  if (optind + 1 != argc)
    return UsageError("help", "unexpected argument '" + std::string(argv[optind + 1]) + "'");
  const Command* command = FindCommand(argv[optind]);
  if (command == nullptr)
    return UsageError("help", "no command named '" + std::string(argv[optind]) + "'" +
                                  DidYouMean(NearestCommandNames(argv[optind])));
  std::fputs(CommandHelpText(*command).c_str(), stdout);
  return kExitOk;
}

}  // namespace pc98drv::internal
