/*
 * Prints reference text to standard output: all entries as plain text or Markdown, or a single
 * entry looked up by name. Argument errors are settled before anything is printed, so standard
 * output holds either a full answer or nothing from here.
 */
#include "command/entries_command.h"

#include <cstdio>

#include "command/command_line.h"
#include "command/exit_codes.h"
#include "entries/entry_table.h"
#include "script/entry_reference.h"
#include "script/nearest_names.h"

namespace pc98drv::internal {

int EntriesMain(int argc, char** argv) {
  const option options[] = {{"markdown", no_argument, nullptr, 'm'},
                            {"help", no_argument, nullptr, 'h'},
                            {nullptr, 0, nullptr, 0}};
  bool markdown = false;
  // Resets glibc's getopt, which otherwise carries on from an earlier parse.
  optind = 0;
  for (int c; (c = getopt_long(argc, argv, ":h", options, nullptr)) != -1;) {
    if (c == 'h') return PrintHelp("entries");
    if (c != 'm') return UsageError("entries", OptionProblem(c, argv, options));
    markdown = true;
  }
  if (optind + 1 < argc)
    return UsageError("entries", "unexpected argument '" + std::string(argv[optind + 1]) + "'");
  // Reached with one operand at most, so this only has to tell whether a name was given.
  if (markdown && optind < argc)
    return UsageError("entries", "--markdown prints every entry; give no NAME");
  if (markdown) return std::fputs(EntryReferenceMarkdown().c_str(), stdout), kExitOk;
  if (optind == argc) return std::fputs(EntryReferenceText().c_str(), stdout), kExitOk;
  // An unknown name is a usage error, and the message offers the nearest entry names.
  const EntryInfo* entry = FindEntry(argv[optind]);
  if (entry == nullptr)
    return UsageError("entries", "no entry named '" + std::string(argv[optind]) + "'" +
                                     DidYouMean(NearestEntryNames(argv[optind])));
  std::fputs(EntryReferenceText(*entry).c_str(), stdout);
  return kExitOk;
}

}  // namespace pc98drv::internal
