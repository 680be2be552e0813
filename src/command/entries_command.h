// `pc98drv entries`: the entry reference, or one entry's.
#pragma once

namespace pc98drv::internal {

// argv[0] is the command's name; returns an exit status of command/exit_codes.h.
int EntriesMain(int argc, char** argv);

}  // namespace pc98drv::internal
