// `pc98drv image`: the driver image this build makes, written to a file.
#pragma once

namespace pc98drv::internal {

// argv[0] is the command's name; returns an exit status of command/exit_codes.h.
int ImageMain(int argc, char** argv);

}  // namespace pc98drv::internal
