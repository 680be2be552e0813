/*
 * Rebuilds a screen from a planes dump, then either prints a region of it as colour codes or
 * writes an enlarged PNG. The steps run in order, and the first one to fail reports on `err` and
 * sets the exit status.
 */
#include "command/show_command.h"

#include <ostream>

#include "command/exit_codes.h"
#include "command/output_files.h"
#include "command/png.h"

namespace pc98drv::internal {

int ShowCommand(const ShowFiles& files, std::istream& in, std::ostream& out, std::ostream& err) {
  // Checked before any input is read, even when only rows are printed and the zoom goes unused.
  if (files.pngZoom < 1 || files.pngZoom > kMaxPngZoom) {
    err << "pc98drv show: --png-zoom takes a whole number from 1 to " << kMaxPngZoom << "\n"
        << "Try 'pc98drv show --help' for more information.\n";
    return kExitUsage;
  }
  const std::string name =
      files.planes == kStandardStream ? std::string(kStandardInputName) : files.planes;
  Result<std::vector<u8>> dump = ReadInput(files.planes, in);
  if (!dump) return err << dump.error().text() << "\n", kExitBadInput;
  Result<IndexedImage> screen = ScreenFromPlanes(*dump);
  // `ScreenFromPlanes` gets only the bytes, so the input's name is joined to its message here.
  if (!screen) return err << Error{screen.error().message, name}.text() << "\n", kExitBadInput;
  if (files.png.empty()) {
    out << CodeRows(*screen, files.region);
    return kExitOk;
  }
  Result<std::vector<u8>> png = EncodePng(Enlarged(*screen, files.pngZoom));
  if (!png) return err << Error{png.error().message, files.png}.text() << "\n", kExitBadInput;
  const OutputFile file{files.png, std::move(*png)};
  Result<Ok> written = WriteOutputFiles(std::span(&file, 1), out);
  if (!written) return err << written.error().text() << "\n", kExitBadInput;
  return kExitOk;
}

}  // namespace pc98drv::internal
