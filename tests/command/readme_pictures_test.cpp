// The pictures of docs/pictures/ are what the README's commands write: the animation of `run
// --gif` byte for byte (giflib writes the same bytes for the same frames), the picture of `diff
// --png` code for code. PC98DRV_UPDATE_GOLDEN=1 writes them anew.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "command/png.h"
#include "support/output_dir.h"

namespace pc98drv::internal {
namespace {

namespace fs = std::filesystem;

struct CommandPicture {
  const char* picture;  // under docs/pictures/
  const char* command;  // the arguments of pc98drv, OUT standing for the file it writes
  int status;
};

const CommandPicture kPictures[] = {
    {"house.gif", "run examples/house.calls --gif OUT --gif-mark --gif-delay 40 --log /dev/null",
     0},
    {"house_diff.png", "diff examples/house.calls docs/pictures/house_door.calls --png OUT", 1},
};

TEST(ReadmePictures, each_is_what_its_command_writes) {
  const fs::path root(PC98DRV_SOURCE_DIR);
  const fs::path dir = fs::path(PC98DRV_BINARY_DIR) / "test-output" / "readme_pictures";
  fs::create_directories(dir);
  const char* flag = std::getenv("PC98DRV_UPDATE_GOLDEN");
  const bool update = flag != nullptr && std::string_view(flag) == "1";
  for (const CommandPicture& p : kPictures) {
    const fs::path made = dir / p.picture;
    std::string args = p.command;
    args.replace(args.find("OUT"), 3, made.string());
    const std::string command =
        "cd \"" + root.string() + "\" && " + PC98DRV_TOOL + " " + args + " >/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, p.status) << command;
    const fs::path kept = root / "docs" / "pictures" / p.picture;
    if (update) fs::copy_file(made, kept, fs::copy_options::overwrite_existing);
    if (made.extension() == ".png") {
      Result<IndexedImage> a = ReadPng(made.string()), b = ReadPng(kept.string());
      ASSERT_TRUE(a.ok() && b.ok()) << kept;
      EXPECT_TRUE(a->pixels == b->pixels && a->palette == b->palette)
          << kept << " is not what `pc98drv " << p.command << "` writes: " << made;
    } else {
      EXPECT_EQ(test::Slurp(made), test::Slurp(kept))
          << kept << " is not what `pc98drv " << p.command << "` writes: " << made;
    }
  }
}

}  // namespace
}  // namespace pc98drv::internal
