/*
 * Parses the options of `image`, builds one of two driver images in memory and hands it to
 * WriteOutputFiles, with the real-mode image as the default and --trap choosing the other. Nothing
 * is built until the command line has been accepted.
 */
#include "command/image_command.h"

#include <iostream>

#include "command/command_line.h"
#include "command/exit_codes.h"
#include "command/output_files.h"
#include "executable/image_builder.h"
#include "realmode/real_mode_image.h"

namespace pc98drv::internal {

int ImageMain(int argc, char** argv) {
  // The value getopt_long returns for --trap, which has no short form; it must differ from the
  // characters 'o', 'h', ':' and '?'.
  enum : int { kTrap = 1 };
  const option options[] = {{"output", required_argument, nullptr, 'o'},
                            {"trap", no_argument, nullptr, kTrap},
                            {"help", no_argument, nullptr, 'h'},
                            {nullptr, 0, nullptr, 0}};
  std::string output;
  bool trap = false;
  optind = 0;
  for (int c; (c = getopt_long(argc, argv, ":o:h", options, nullptr)) != -1;) {
    if (c == 'h') return PrintHelp("image");
    if (c == kTrap) {
      trap = true;
      continue;
    }
    if (c != 'o') return UsageError("image", OptionProblem(c, argv, options));
    output = optarg;
  }
  if (optind != argc)
    return UsageError("image", "unexpected argument '" + std::string(argv[optind]) + "'");
  // An empty name, as in -o "", is refused here as well.
  if (output.empty()) return UsageError("image", "missing -o FILE");
  const OutputFile file{output, trap ? BuildImage() : BuildRealModeDriverImage()};
  Result<Ok> written = WriteOutputFiles(std::span(&file, 1), std::cout);
  return written ? kExitOk : Report(written.error(), kExitBadInput);
}

}  // namespace pc98drv::internal
