// The guides' scripts do what the guides say. Every indented block of docs/first-script.md and
// docs/common-mistakes.md that is a call script is played: it must parse and run (a whole script,
// one that opens graphics, without a warning the text does not quote). A block quoted as
// "[examples/NAME.calls](...):" is that file, byte for byte. A block of log lines ("2:
// OpenGraphics = 0") holds lines of the log of the script before it; a block of "FILE:LINE:
// warning:" or "error:" lines is exactly what `run` says of the script before it, played as FILE.
// A picture docs/mistakes/NAME.png is what the script before it draws; PC98DRV_UPDATE_GOLDEN=1
// writes it anew, as `run --png` would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

#include "command/png.h"
#include "command/run_command.h"
#include "display/screen.h"
#include "script/warnings.h"
#include "support/output_dir.h"

namespace pc98drv::internal {
namespace {

namespace fs = std::filesystem;
using test::Slurp;

bool UpdateRequested() {
  const char* flag = std::getenv("PC98DRV_UPDATE_GOLDEN");
  return flag != nullptr && std::string_view(flag) == "1";
}

// A run of lines indented by four spaces (blank lines inside it kept), without the indent, and
// the paragraph line just before it.
struct Block {
  std::string text;
  std::string before;
  int line = 0;  // of the document
};

// The document's indented blocks and its pictures, in order; a picture is a Block whose text is
// its path, with `line` negative.
std::vector<Block> Pieces(const std::string& doc) {
  std::vector<Block> pieces;
  std::istringstream in(doc);
  std::string line, previous;
  const std::regex picture(R"(!\[[^\]]*\]\(([^)]+)\))");
  std::optional<Block> open;
  std::string blanks;
  for (int n = 1; std::getline(in, line); ++n) {
    if (line.starts_with("    ")) {
      if (!open) open = Block{"", previous, n};
      open->text += blanks + line.substr(4) + "\n";
      blanks.clear();
      continue;
    }
    if (open && line.empty()) {
      blanks += "\n";
      continue;
    }
    if (open) pieces.push_back(*open), open.reset(), blanks.clear();
    std::smatch m;
    if (std::regex_search(line, m, picture)) pieces.push_back({m[1].str(), "", -n});
    if (!line.empty()) previous = line;
  }
  if (open) pieces.push_back(*open);
  return pieces;
}

bool AllLinesMatch(const std::string& text, const std::regex& pattern) {
  std::istringstream in(text);
  bool any = false;
  for (std::string line; std::getline(in, line);) {
    if (!std::regex_match(line, pattern)) return false;
    any = true;
  }
  return any;
}

// A script begins, after comments and blank lines, with an entry name or a directive.
bool IsScript(const std::string& text) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || line[start] == '#') continue;
    const std::string word = line.substr(start, line.find(' ', start) - start);
    return FindEntry(word) != nullptr || word == "init" || word == "data" || word == "words";
  }
  return false;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// What `run` writes on standard error for `script` played as `name`: the script's error, or its
// warnings.
std::vector<std::string> Said(const std::string& script, const std::string& name) {
  Result<PlayedScript> played = PlayScriptText(script, name);
  if (!played) return {played.error().text()};
  std::vector<std::string> said;
  for (const Error& w : played->warnings) said.push_back(WarningText(w));
  if (played->failure) said.push_back(played->failure->text());
  return said;
}

void CheckGuide(const fs::path& doc) {
  const fs::path root(PC98DRV_SOURCE_DIR);
  const std::regex logLine(R"(\d+: [A-Za-z]+( arg\d+)? = .*)");
  const std::regex saidLine(R"(\S+:\d+: (warning|error): .*)");
  const std::regex quotedFile(R"(\(\.\./(examples/[a-z_]+\.calls)\):$)");
  std::optional<std::string> script;  // the last script block
  int scriptLine = 0;
  bool scriptQuoted = false;  // its warnings or error have been quoted
  const auto settle = [&] {
    // A whole script whose messages the guide does not quote must have none.
    if (!script || scriptQuoted || script->find("OpenGraphics") == std::string::npos) return;
    EXPECT_EQ(Said(*script, "s.calls"), std::vector<std::string>{})
        << doc << ":" << scriptLine << ": a script with warnings the guide does not show";
  };
  int scripts = 0;
  for (const Block& b : Pieces(Slurp(doc))) {
    const std::string where = doc.filename().string() + ":" + std::to_string(std::abs(b.line));
    if (b.line < 0) {
      const fs::path target = (doc.parent_path() / b.text).lexically_normal();
      if (target.parent_path().filename() != "mistakes") continue;
      ASSERT_TRUE(script) << where << ": a picture with no script before it";
      Result<PlayedScript> played = PlayScriptText(*script, "s.calls");
      ASSERT_TRUE(played.ok()) << where << ": " << played.error().text();
      const IndexedImage actual = ScreenImage(played->session->video());
      if (UpdateRequested()) {
        ASSERT_TRUE(WritePng(target.string(), actual).ok()) << target;
        continue;
      }
      Result<IndexedImage> expected = ReadPng(target.string());
      ASSERT_TRUE(expected.ok()) << where << ": " << expected.error().text();
      EXPECT_TRUE(expected->pixels == actual.pixels && expected->width == actual.width)
          << where << ": " << target << " is not what its script draws"
          << " (PC98DRV_UPDATE_GOLDEN=1 writes it anew)";
      continue;
    }
    if (IsScript(b.text)) {
      settle();
      script = b.text;
      scriptLine = b.line;
      scriptQuoted = false;
      ++scripts;
      std::smatch m;
      if (std::regex_search(b.before, m, quotedFile)) {
        EXPECT_EQ(b.text, Slurp(root / m[1].str())) << where << ": the quote of " << m[1];
      }
      continue;
    }
    if (AllLinesMatch(b.text, saidLine)) {
      ASSERT_TRUE(script) << where << ": messages with no script before them";
      const std::vector<std::string> quoted = Lines(b.text);
      const std::string name = quoted[0].substr(0, quoted[0].find(':'));
      EXPECT_EQ(Said(*script, name), quoted) << where;
      scriptQuoted = true;
      continue;
    }
    if (AllLinesMatch(b.text, logLine)) {
      ASSERT_TRUE(script) << where << ": log lines with no script before them";
      Result<PlayedScript> played = PlayScriptText(*script, "s.calls");
      ASSERT_TRUE(played.ok() && !played->failure) << where;
      for (const std::string& line : Lines(b.text)) {
        EXPECT_NE(std::find(played->log.begin(), played->log.end(), line), played->log.end())
            << where << ": the script's log has no line \"" << line << "\"";
      }
      continue;
    }
  }
  settle();
  EXPECT_GT(scripts, 0) << doc;
}

TEST(DocsScripts, first_script_guide_plays_as_it_says) {
  CheckGuide(fs::path(PC98DRV_SOURCE_DIR) / "docs" / "first-script.md");
}

TEST(DocsScripts, common_mistakes_warn_and_draw_as_the_page_shows) {
  CheckGuide(fs::path(PC98DRV_SOURCE_DIR) / "docs" / "common-mistakes.md");
}

}  // namespace
}  // namespace pc98drv::internal
