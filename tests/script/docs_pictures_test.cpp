// Every picture the documents show is the golden picture of an example script, so the golden
// tests keep it true: a picture in README.md or docs/*.md is tests/golden/NAME.png beside
// examples/NAME.calls. The one other kind is the playground's screenshot, a picture of the page
// that its browser test takes (make playground-screenshot), not of the driver's screen; the
// pictures of docs/mistakes/ belong to the scripts of docs/common-mistakes.md, docs/dos-program.png
// to the DOS program of docs/dos-program.md, and those of docs/pictures/ to the commands of the
// README (tests/command/readme_pictures_test.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "support/output_dir.h"

namespace pc98drv::internal {
namespace {

namespace fs = std::filesystem;

TEST(DocsPictures, every_picture_in_the_docs_is_an_example_s_golden_picture) {
  const fs::path root(PC98DRV_SOURCE_DIR);
  std::vector<fs::path> docs = {root / "README.md"};
  for (const auto& e : fs::directory_iterator(root / "docs")) {
    if (e.path().extension() == ".md") docs.push_back(e.path());
  }
  const std::regex picture(R"(!\[[^\]]*\]\(([^)]+)\))");
  int pictures = 0;
  for (const fs::path& doc : docs) {
    const std::string text = test::Slurp(doc);
    for (std::sregex_iterator i(text.begin(), text.end(), picture), end; i != end; ++i) {
      ++pictures;
      const fs::path target = (doc.parent_path() / (*i)[1].str()).lexically_normal();
      const fs::path relative = target.lexically_relative(root);
      if (relative == fs::path("docs/playground.png")) continue;
      // The common mistakes' pictures are drawn by the scripts beside them on their page, and
      // checked by the test of that page's scripts.
      if (relative.parent_path() == fs::path("docs/mistakes")) continue;
      // The DOS program's picture is held to the calls its page shows, and to the program's
      // screenshot inside DOSBox-X, by tests/integrations/dos_program.py.
      if (relative == fs::path("docs/dos-program.png")) continue;
      // The README's command pictures are what its commands write (readme_pictures_test.cpp).
      if (relative.parent_path() == fs::path("docs/pictures")) continue;
      EXPECT_EQ(relative.parent_path(), fs::path("tests/golden")) << doc << ": " << (*i)[1];
      EXPECT_EQ(relative.extension(), ".png") << doc << ": " << (*i)[1];
      EXPECT_TRUE(fs::exists(target)) << doc << ": " << (*i)[1];
      const fs::path script = root / "examples" / relative.stem().concat(".calls");
      EXPECT_TRUE(fs::exists(script)) << doc << ": " << (*i)[1] << " has no script " << script;
    }
  }
  EXPECT_GT(pictures, 0);
}

}  // namespace
}  // namespace pc98drv::internal
