/*
 * Gives the commands one way to word option mistakes, read numbers and report failures. Problems
 * are built as text first and printed by UsageError or Report, which return the status they are
 * given, so a command can print and return in one statement.
 */
#include "command/command_line.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

#include "command/commands.h"
#include "command/exit_codes.h"
#include "command/help.h"
#include "script/nearest_names.h"

namespace pc98drv::internal {

int UsageError(std::string_view command, const std::string& problem) {
  return UsageError(command, problem, kExitUsage);
}

int UsageError(std::string_view command, const std::string& problem, int status) {
  // The precision is needed because a string_view need not end in NUL. An empty command also drops
  // the space, giving "pc98drv: ".
  std::fprintf(stderr, "pc98drv%s%.*s: %s\n", command.empty() ? "" : " ",
               static_cast<int>(command.size()), command.data(), problem.c_str());
  std::fputs(UsageHint(command).c_str(), stderr);
  return status;
}

std::string OptionProblem(int c, char** argv, const option* options) {
  // For a long option, getopt_long has already moved optind past the element it refused, so that
  // element is the one before.
  const char* token = optind > 0 ? argv[optind - 1] : "";
  std::string option;
  const bool isLong = std::strncmp(token, "--", 2) == 0;
  if (isLong) {
    option = token;
    // Drops an attached value: "--png-zom=3" is reported as "--png-zom".
    option = option.substr(0, option.find('='));
  } else {
    option = std::string("-") + static_cast<char>(optopt);
  }
  if (c == ':') return "option '" + option + "' requires an argument";
  std::string problem = "unrecognized option '" + option + "'";
  if (!isLong) return problem;
  const std::string_view name = std::string_view(option).substr(2);
  std::vector<std::string_view> names, starting;
  for (const struct option* o = options; o->name != nullptr; ++o) {
    // A name that exists in full was refused for its attached value, as in "--help=x".
    if (o->name == name) return "option '" + option + "' takes no argument";
    names.push_back(o->name);
    if (std::string_view(o->name).starts_with(name)) starting.push_back(o->name);
  }
  // getopt_long takes a unique beginning of a name; one that several names begin with is refused.
  if (starting.size() > 1) {
    std::string text = "option '" + option + "' is ambiguous; it could be ";
    for (std::size_t i = 0; i < starting.size(); ++i) {
      // Three candidates read "--a, --b or --c".
      if (i > 0) text.append(i + 1 == starting.size() ? " or " : ", ");
      text.append("--").append(starting[i]);
    }
    return text;
  }
  return problem + DidYouMean(NearestNames(name, names), "--");
}

// The name must be in the command table, since the result of the lookup is used without a test.
int PrintHelp(std::string_view name) {
  std::fputs(CommandHelpText(*FindCommand(name)).c_str(), stdout);
  return kExitOk;
}

std::optional<int> WholeNumber(const char* text) {
  int value = 0;
  const char* end = text + std::strlen(text);
  // from_chars takes a minus sign but no plus sign or leading space. Empty text and a number too
  // large for int set ec; "12x" stops at the x, short of the end.
  const auto [stop, ec] = std::from_chars(text, end, value);
  if (ec != std::errc{} || stop != end) return std::nullopt;
  return value;
}

Result<int> NumberOption(std::string_view name, std::string_view what, int low, int high,
                         const char* text) {
  const std::optional<int> n = WholeNumber(text);
  // Both bounds are allowed; text that is no number and a number out of range get the same
  // message.
  if (n && *n >= low && *n <= high) return *n;
  return Error{"--" + std::string(name) + " takes " + std::string(what) + " from " +
               std::to_string(low) + " to " + std::to_string(high) + ", not '" + text + "'"};
}

int Report(const Error& e, int status) {
  std::fprintf(stderr, "%s\n", e.text().c_str());
  return status;
}

}  // namespace pc98drv::internal
