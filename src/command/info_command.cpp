/*
 * Reads a driver image from a file or standard input, has ReadImageHead decode its head, and
 * prints the fields followed by one row per entry. Both reading steps end the command on an error
 * before the first line is printed, so a bad image leaves standard output empty. The rows join two
 * sources: names, codes and sizes come from the program's own entry table, offsets from the image.
 */
#include "command/info_command.h"

#include <cstdio>
#include <iostream>

#include "command/command_line.h"
#include "command/exit_codes.h"
#include "command/output_files.h"
#include "driver/image_head.h"
#include "entries/entry_table.h"
#include "executable/loader.h"

namespace pc98drv::internal {

int InfoMain(int argc, char** argv) {
  const option options[] = {{"help", no_argument, nullptr, 'h'}, {nullptr, 0, nullptr, 0}};
  optind = 0;
  for (int c; (c = getopt_long(argc, argv, ":h", options, nullptr)) != -1;) {
    if (c == 'h') return PrintHelp("info");
    return UsageError("info", OptionProblem(c, argv, options));
  }
  if (optind == argc) return UsageError("info", "missing FILE");
  if (optind + 1 != argc)
    return UsageError("info", "unexpected argument '" + std::string(argv[optind + 1]) + "'");
  const std::string path = argv[optind];
  // Messages about the image's contents use this name, so that input from "-" is not reported
  // under a bare dash.
  const std::string name = path == kStandardStream ? std::string(kStandardInputName) : path;
  Result<std::vector<u8>> bytes = ReadInput(path, std::cin);
  if (!bytes) return Report(bytes.error(), kExitBadInput);
  Result<ImageHead> head = ReadImageHead(*bytes, name);
  if (!head) return Report(head.error(), kExitBadInput);
  std::printf("name:      %s\n", head->driverName.c_str());
  std::printf("version:   %s\n", head->versionText.c_str());
  std::printf("sign-on:   %s\n", head->signOnLine.c_str());
  std::printf("kind:      %s\n", head->kind == ImageKind::RealMode
                                     ? "real-mode code (a 386 or later)"
                                     : "trap (int F1h, for an emulator that answers it)");
  // A paragraph is 16 bytes, so 256 paragraphs print as 4096 bytes. The same count serves below as
  // the paragraph where the data begins, directly after the code.
  std::printf("code:      %u bytes (%u paragraphs)\n", head->codeParagraphs * 16u,
              static_cast<unsigned>(head->codeParagraphs));
  std::printf("data:      %u bytes at paragraph %u\n", static_cast<unsigned>(head->dataBytes),
              static_cast<unsigned>(head->codeParagraphs));
  std::printf("resident:  %u paragraphs\n", static_cast<unsigned>(head->residentParagraphs));
  std::printf("entries:   %d at %04Xh\n", kEntryCount, kEntryTableOffset);
  std::printf("  #  name                 code   bytes\n");
  for (const EntryInfo& e : Entries()) {
    // The name is a view with no promised terminating zero, hence the explicit length in %.*s;
    // names under 20 characters are padded to keep the columns aligned.
    std::printf("%3d  %-20.*s %04Xh  %5d\n", e.index, static_cast<int>(e.name.size()),
                e.name.data(), head->entryOffsets[e.index], e.bytes);
  }
  return kExitOk;
}

}  // namespace pc98drv::internal
