// The `show` command without a process around it: a planes dump back into a picture, or a region
// of it as rows of colour codes.
#pragma once

#include <iosfwd>
#include <string>

#include "command/pictures.h"

namespace pc98drv::internal {

struct ShowFiles {
  std::string planes;    // the dump; "-": standard input
  std::string png = {};  // empty: print the region instead; "-": standard output
  int pngZoom = 1;
  Region region = {};
};

// Returns an exit status of command/exit_codes.h.
int ShowCommand(const ShowFiles& files, std::istream& in, std::ostream& out, std::ostream& err);

// `pc98drv show`: reads the options and arguments (argv[0] is the command's name) and runs it.
int ShowMain(int argc, char** argv);

}  // namespace pc98drv::internal
