// `pc98drv info`: the head and entry table of a driver image file.
#pragma once

namespace pc98drv::internal {

// argv[0] is the command's name; returns an exit status of command/exit_codes.h.
int InfoMain(int argc, char** argv);

}  // namespace pc98drv::internal
