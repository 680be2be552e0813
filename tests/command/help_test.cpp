// The command's help, version and usage errors as a user meets them, and the man page held to
// the same commands, options and exit statuses as `pc98drv --help`.
#include "command/help.h"

#include <gtest/gtest.h>
#include <pc98drv/version.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "command/commands.h"
#include "command/exit_codes.h"
#include "support/output_dir.h"

namespace pc98drv::internal {
namespace {

namespace fs = std::filesystem;

using test::Slurp;

struct Ran {
  // -1 stays distinct from every exit status, so a tool ended by a signal cannot pass for one that
  // returned a status.
  int status = -1;
  std::string out, err;
};

// The tool with `args` (a shell word list), its standard streams caught in files of the test's
// own, since CTest runs tests side by side.
Ran Tool(const std::string& args) {
  // The directory is named after the running test, so this can be called only from inside one.
  // Calls within a test overwrite the same two files, which is fine because both are read into the
  // result before the function returns.
  const fs::path dir = fs::path(PC98DRV_BINARY_DIR) / "test-output" /
                       ::testing::UnitTest::GetInstance()->current_test_info()->name();
  fs::create_directories(dir);
  // Standard input is empty, so a command that reads it meets end of file instead of waiting.
  // `args` is pasted in unquoted and the shell splits it into words.
  const std::string command = std::string(PC98DRV_TOOL) + " " + args + " </dev/null >" +
                              (dir / "out").string() + " 2>" + (dir / "err").string();
  const int status = std::system(command.c_str());
  Ran r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = Slurp(dir / "out");
  r.err = Slurp(dir / "err");
  return r;
}

TEST(Help, main_help_and_version_go_to_standard_output_with_status_0) {
  for (const char* args : {"--help", "-h", "help"}) {
    const Ran r = Tool(args);
    EXPECT_EQ(r.status, kExitOk) << args;
    // The text the tool prints is held to what `MainHelp` returns in this process, so the help can
    // be reworded without touching this test.
    EXPECT_EQ(r.out, MainHelp()) << args;
    EXPECT_EQ(r.err, "") << args;
  }
  for (const char* args : {"--version", "-V"}) {
    const Ran r = Tool(args);
    EXPECT_EQ(r.status, kExitOk);
    EXPECT_EQ(r.out, "pc98drv " PC98DRV_VERSION_STRING "\n");
    EXPECT_EQ(r.err, "");
  }
}

TEST(Help, every_command_has_its_help_both_ways) {
  for (const Command& c : Commands()) {
    const std::string name(c.name);
    const Ran asked = Tool("help " + name);
    const Ran option = Tool(name + " --help");
    EXPECT_EQ(asked.status, kExitOk) << name;
    EXPECT_EQ(option.status, kExitOk) << name;
    EXPECT_EQ(asked.out, CommandHelpText(c)) << name;
    EXPECT_EQ(option.out, asked.out) << name;
    EXPECT_EQ(option.err, "") << name;
    // The usage line must be the very first line, with the synopsis unchanged; the match is tried
    // at position 0 only.
    EXPECT_EQ(asked.out.rfind("Usage: pc98drv " + std::string(c.synopsis) + "\n", 0), 0u);
  }
}

// Each error is one line naming the problem, then the hint; nothing on standard output.
TEST(Help, usage_errors_are_one_line_and_the_hint_on_standard_error) {
  // The test creates none of the files named here, such as a.calls or p, so the expected line has
  // to come from the arguments before any file is opened. Close misspellings get a suggestion, as
  // 'imgae' does, while 'draw' gets none; '--pn' begins three options and is refused rather than
  // resolved to one of them.
  const struct {
    const char* args;
    const char* line;
    const char* hint;  // the command whose help the hint names, or ""
  } cases[] = {
      {"", "pc98drv: missing command", ""},
      {"draw", "pc98drv: unknown command 'draw'", ""},
      {"--colour", "pc98drv: unrecognized option '--colour'", ""},
      {"run", "pc98drv run: missing SCRIPT", "run"},
      {"run a.calls b.calls", "pc98drv run: unexpected argument 'b.calls'", "run"},
      {"run a.calls --bogus", "pc98drv run: unrecognized option '--bogus'", "run"},
      {"run a.calls --png", "pc98drv run: option '--png' requires an argument", "run"},
      {"run a.calls --png-zoom 9",
       "pc98drv run: --png-zoom takes a whole number from 1 to 8, not '9'", "run"},
      {"run a.calls --png - --planes -", "pc98drv run: only one output can go to standard output",
       "run"},
      {"run a.calls --gif-delay 70000",
       "pc98drv run: --gif-delay takes hundredths of a second from 0 to 65535, not '70000'", "run"},
      {"run a.calls --gif - --png -", "pc98drv run: only one output can go to standard output",
       "run"},
      {"info", "pc98drv info: missing FILE", "info"},
      {"info --help=no", "pc98drv info: option '--help' takes no argument", "info"},
      {"run a.calls --pngg x", "pc98drv run: unrecognized option '--pngg'; did you mean --png?",
       "run"},
      {"run a.calls --pn x",
       "pc98drv run: option '--pn' is ambiguous; it could be --png, --png-zoom or --png-planes",
       "run"},
      {"show p --regoin 1,2,3,4",
       "pc98drv show: unrecognized option '--regoin'; did you mean --region?", "show"},
      {"imgae", "pc98drv: unknown command 'imgae'; did you mean image?", ""},
      {"help shwo", "pc98drv help: no command named 'shwo'; did you mean show?", "help"},
      {"entries FilRect", "pc98drv entries: no entry named 'FilRect'; did you mean FillRect?",
       "entries"},
      {"entries DrawCircle", "pc98drv entries: no entry named 'DrawCircle'; did you mean DrawOval?",
       "entries"},
      {"image", "pc98drv image: missing -o FILE", "image"},
      {"image -x", "pc98drv image: unrecognized option '-x'", "image"},
      {"entries NoSuchEntry", "pc98drv entries: no entry named 'NoSuchEntry'", "entries"},
      {"entries Line --markdown", "pc98drv entries: --markdown prints every entry; give no NAME",
       "entries"},
      {"show", "pc98drv show: missing PLANES", "show"},
      {"show p --region 1,2,3", "pc98drv show: --region takes X,Y,W,H, not '1,2,3'", "show"},
      {"show p --region 10,10,0,3", "pc98drv show: --region takes X,Y,W,H, not '10,10,0,3'",
       "show"},
      {"help draw", "pc98drv help: no command named 'draw'", "help"},
  };
  for (const auto& c : cases) {
    const Ran r = Tool(c.args);
    EXPECT_EQ(r.status, kExitUsage) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
    // The whole of standard error is compared, so an extra line fails the case as surely as a
    // wrong one.
    EXPECT_EQ(r.err, std::string(c.line) + "\n" + UsageHint(c.hint)) << c.args;
  }
}

TEST(Help, main_help_lists_every_command_and_the_exit_status_table) {
  const std::string help = MainHelp();
  for (const Command& c : Commands()) {
    // The newline and the two spaces tie the synopsis to the start of a list line, so a mention in
    // running text does not count; the space after it keeps a longer word from matching.
    EXPECT_NE(help.find("\n  " + std::string(c.synopsis) + " "), std::string::npos) << c.name;
  }
  for (const ExitCode& e : kExitCodes) {
    // Here the match runs to the end of the line, so the meaning must stand complete and unwrapped
    // beside its number.
    EXPECT_NE(help.find("\n  " + std::to_string(e.status) + "  " + std::string(e.meaning) + "\n"),
              std::string::npos)
        << e.status;
  }
  // The main help and every command's help are joined so that one loop can hold each line to 80
  // bytes.
  std::string all = help;
  for (const Command& c : Commands()) all += CommandHelpText(c);
  std::istringstream lines(all);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

// The man page, read from its roff source: a section per command, its options as tagged
// paragraphs, and the exit statuses as a list.
struct ManPage {
  std::vector<std::string> synopses;                  // the .SS lines under COMMANDS
  // Entry i belongs to `synopses[i]`; both vectors grow together, and a command without options
  // still has its empty set.
  std::vector<std::set<std::string>> options;         // long options of each, in that order
  std::vector<std::pair<int, std::string>> statuses;  // EXIT STATUS
  std::string version;                                // from .TH
};

// Takes out the roff escapes so that the page can be compared with plain help text:
// `\fB\-\-png\fR` becomes `--png`. Other escapes are left as they are.
std::string Plain(std::string s) {
  s = std::regex_replace(s, std::regex(R"(\\-)"), "-");
  s = std::regex_replace(s, std::regex(R"(\\f[BIRP])"), "");
  return s;
}

std::set<std::string> LongOptions(const std::string& text) {
  std::set<std::string> out;
  // An option counts only at the start of the text or after a space or comma, and the second group
  // leaves that separator out. "-h, --help" gives just "--help"; short options and argument names
  // are passed over.
  const std::regex option(R"((^|[ ,])(--[a-z][a-z-]*))");
  for (std::sregex_iterator i(text.begin(), text.end(), option), end; i != end; ++i) {
    out.insert((*i)[2]);
  }
  return out;
}

// Reads the page line by line, with three pieces of state: the section it is in, whether the next
// line is the tag of a `.TP` paragraph, and the exit status still waiting for its meaning. The
// order of the branches matters: headings are recognised before tags, and tags before ordinary
// text.
ManPage ReadManPage(const std::string& roff) {
  ManPage page;
  std::istringstream in(roff);
  std::string section;
  bool tagNext = false;
  int status = -1;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(".TH ", 0) == 0) {
      std::smatch m;
      // The raw string needs its own delimiter x because the pattern itself contains a closing
      // parenthesis followed by a quote, which would end a plain one.
      if (std::regex_search(line, m, std::regex(R"x("pc98drv ([0-9.]+)")x"))) page.version = m[1];
    } else if (line.rfind(".SH ", 0) == 0) {
      section = Plain(line.substr(4));
      // A title of two words may be quoted in the source; without its quotes it can be compared
      // with EXIT STATUS.
      section.erase(std::remove(section.begin(), section.end(), '"'), section.end());
    } else if (section == "COMMANDS" && line.rfind(".SS ", 0) == 0) {
      std::string s = Plain(line.substr(4));
      // Drops the first and the last character, the quotes around the heading, so each `.SS`
      // argument under COMMANDS has to be quoted.
      page.synopses.push_back(s.substr(1, s.size() - 2));
      // Opens the set that the following tags fill through `back()`, until the next command's
      // heading.
      page.options.emplace_back();
    } else if (line == ".TP") {
      tagNext = true;
    } else if (tagNext) {
      tagNext = false;
      const std::string tag = Plain(line);
      // A tagged paragraph ahead of the first command has no set to go into, and `back()` on the
      // empty vector would be undefined.
      if (section == "COMMANDS" && !page.options.empty()) {
        // Drops the first word, the font macro: ".B --png FILE" leaves "--png FILE". With no space
        // in the tag, `find` gives npos, adding 1 wraps to 0 and the whole tag is kept.
        for (const std::string& o : LongOptions(tag.substr(tag.find(' ') + 1))) {
          page.options.back().insert(o);
        }
      } else if (section == "EXIT STATUS") {
        // Skips the three characters of ".B " in front of the number, so ".B 2" gives 2; `stoi`
        // throws if no number follows.
        status = std::stoi(tag.substr(3));
      }
    } else if (section == "EXIT STATUS" && status >= 0) {
      page.statuses.push_back({status, Plain(line)});
      // Only the first line after the tag is taken as the meaning, so in the page's source each
      // meaning has to fit on one line.
      status = -1;
    }
  }
  return page;
}

TEST(Help, man_page_shows_the_commands_options_and_exit_statuses_of_the_help) {
  const ManPage page = ReadManPage(Slurp(fs::path(PC98DRV_SOURCE_DIR) / "man" / "pc98drv.1"));
  EXPECT_EQ(page.version, PC98DRV_VERSION_STRING);
  // Asserted, not expected, because the loop indexes the page's vectors by the command's number.
  // The commands must also come in the same order in both places.
  ASSERT_EQ(page.synopses.size(), Commands().size());
  for (std::size_t i = 0; i < Commands().size(); ++i) {
    const Command& c = Commands()[i];
    EXPECT_EQ(page.synopses[i], "pc98drv " + std::string(c.synopsis));
    std::set<std::string> helpOptions;
    std::istringstream details{std::string(c.details)};
    for (std::string line; std::getline(details, line);) {
      if (line.rfind("  -", 0) != 0) continue;  // option lines start with two spaces and a dash
      // The search starts behind the indent and cuts at the next double space, where the
      // description begins. An option that is only mentioned in a description is therefore not
      // taken for one the command has.
      for (const std::string& o : LongOptions(line.substr(0, line.find("  ", 2)))) {
        helpOptions.insert(o);
      }
    }
    helpOptions.erase("--help");  // the man page gives -h, --help once, under OPTIONS
    EXPECT_EQ(page.options[i], helpOptions) << c.name;
  }
  std::vector<std::pair<int, std::string>> statuses;
  for (const ExitCode& e : kExitCodes) statuses.push_back({e.status, std::string(e.meaning)});
  // Order counts as well as content: the page must list the same statuses with the same words in
  // the order of `kExitCodes`.
  EXPECT_EQ(page.statuses, statuses);
}

// `cmake --install` puts the page where man finds it.
TEST(Help, install_puts_the_man_page_in_section_1) {
  const fs::path prefix = fs::path(PC98DRV_BINARY_DIR) / "test-output" / "install";
  // A page left by an earlier run would satisfy the check below even if nothing were installed
  // now.
  fs::remove_all(prefix);
  const std::string command = "cmake --install \"" + std::string(PC98DRV_BINARY_DIR) +
                              "\" --prefix \"" + prefix.string() + "\" >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const fs::path installed = prefix / "share" / "man" / "man1" / "pc98drv.1";
  ASSERT_TRUE(fs::exists(installed));
  EXPECT_EQ(Slurp(installed), Slurp(fs::path(PC98DRV_SOURCE_DIR) / "man" / "pc98drv.1"));
}

}  // namespace
}  // namespace pc98drv::internal
