// The `diff` command without a process around it: two screens, each from a planes dump or played
// from a call script, compared pixel by pixel; how many pixels differ and where, and on request
// a picture of the differences over the second screen dimmed.
#pragma once

#include <iosfwd>
#include <string>

#include "command/pictures.h"
#include "display/screen.h"

namespace pc98drv::internal {

// The exit statuses of `diff`, as cmp gives them: a usage error is trouble too.
inline constexpr int kDiffSame = 0;
inline constexpr int kDiffDifferent = 1;
inline constexpr int kDiffTrouble = 2;

struct DiffFiles {
  std::string a, b;      // planes dumps or call scripts; one of them may be "-": standard input
  std::string png = {};  // empty: no picture; "-": standard output, in place of the report
  int pngZoom = 1;
};

// `b` dimmed, in its own colours at a third of their light over a dark grey, with the pixels
// where `a` differs from it in kDifferenceColor (code 16).
inline constexpr Rgb kDifferenceColor = {0xFF, 0x88, 0x00};
IndexedImage DifferencePicture(const IndexedImage& a, const IndexedImage& b);

// `pc98drv diff`: the report on `out` (or the picture, for --png -), errors on `err`.
int DiffCommand(const DiffFiles& files, std::istream& in, std::ostream& out, std::ostream& err);

// `pc98drv diff`: reads the options and arguments (argv[0] is the command's name) and runs it.
int DiffMain(int argc, char** argv);

}  // namespace pc98drv::internal
