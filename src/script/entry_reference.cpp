/*
 * Renders the entry table as a plain list, as one entry's details and as a whole Markdown
 * document. Each renderer reads EntryInfo records and returns a new string, keeping no state
 * between calls. Plain text is wrapped at 80 columns, while Markdown paragraphs and table rows are
 * left on one line. Names and meanings come from argInfo[k] and kinds from args[k], so both must
 * describe the same argument at each k.
 */
#include "script/entry_reference.h"

#include <algorithm>
#include <cctype>

namespace pc98drv::internal {
namespace {

// Turns a table phrase into a sentence: "draws a line" becomes "Draws a line.", a final full stop
// is not doubled, and empty text stays empty. The cast to unsigned char is needed because toupper
// is undefined for negative char values.
std::string Sentence(std::string_view s) {
  std::string out(s);
  if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
  if (!out.empty() && out.back() != '.') out.push_back('.');
  return out;
}

// Text already at or over the width is returned whole, never cut.
std::string Padded(std::string_view s, std::size_t width) {
  std::string out(s);
  if (out.size() < width) out.resize(width, ' ');
  return out;
}

// `text` in lines of at most `width` characters, each after `indent`, broken at spaces.
std::string Wrapped(std::string_view text, std::string_view indent, std::size_t width) {
  std::string out;
  std::string line(indent);
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    // The first test keeps a line from being broken before its first word, so a word too long for
    // the width stands alone and overruns it. With a 4-space indent and width 10, "ab cd ef"
    // breaks before "ef": the line holds 9 characters and would grow to 12.
    if (line.size() > indent.size() && line.size() + 1 + word.size() > width) {
      out.append(line).push_back('\n');
      line = indent;
    }
    if (line.size() > indent.size()) line.push_back(' ');
    line.append(word);
    // Drops the word and the space after it; the last word has no space, so the whole rest goes
    // and the loop ends.
    text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
  }
  return out.append(line).append("\n");
}

// GitHub's anchor of a heading that is one entry name.
std::string Anchor(std::string_view name) {
  std::string out;
  for (char c : name) out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return out;
}

std::string ArgNames(const EntryInfo& e, std::string_view separator) {
  std::string out;
  for (int k = 0; k < e.argCount; ++k) {
    if (k > 0) out.append(separator);
    out.append(e.argInfo[k].name);
  }
  return out;
}

}  // namespace

std::string_view ArgKindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::Word:
      return "word";
    case ArgKind::LowByte:
      return "low byte";
    case ArgKind::FarData:
      return "far: data read";
    case ArgKind::FarLString:
      return "far: length-prefixed string";
    case ArgKind::FarCString:
      return "far: NUL-terminated string";
    case ArgKind::FarOutByte:
      return "far: byte written";
    case ArgKind::FarOutWord:
      return "far: word written";
    case ArgKind::FarOutBand:
      return "far: 6 bytes written";
  }
  // Reached only for a value outside the cases above. Without a default label, a compiler can
  // still warn when a new enumerator has no case.
  return "?";
}

std::string_view ResultKindName(ResultKind kind) {
  return NamesOf(kind).reference;
}

std::string EntryUsage(const EntryInfo& e) {
  std::string out(e.name);
  if (e.argCount > 0) out.append(" ").append(ArgNames(e, " "));
  return out;
}

std::string EntryReferenceText() {
  // The count in this heading is literal text, while the loop follows Entries(); a change in the
  // table's size must be made here and in the Markdown heading too.
  std::string out =
      "The driver's 52 entries in table order, each with its arguments in the order\n"
      "pushed (the order a call script writes them); 'pc98drv entries NAME' explains\n"
      "one of them.\n\n";
  for (const EntryInfo& e : Entries()) {
    std::string usage = EntryUsage(e);
    if (e.result != ResultKind::None) usage.append("  -> ").append(ResultKindName(e.result));
    const std::string index = std::to_string(e.index);
    // One-digit numbers get a leading space, so number and gap take four columns and the summary's
    // indent lines up with the usage.
    out += std::string(index.size() < 2 ? 1 : 0, ' ') + index + "  " + usage + "\n" +
           Wrapped(e.summary, "    ", 80);
  }
  return out;
}

std::string EntryReferenceText(const EntryInfo& e) {
  std::string out = std::string(e.name) + ": entry " + std::to_string(e.index) + ", removes " +
                    std::to_string(e.bytes) + " argument bytes (src/" + std::string(e.file) +
                    ")\n" + Wrapped(Sentence(e.summary), "", 80) + "\n";
  out += "Script: " + EntryUsage(e) + "\n";
  if (e.argCount == 0) {
    out += "Arguments: none\n";
  } else {
    std::size_t width = 0;
    // The longest name sets the column for all the kinds.
    for (int k = 0; k < e.argCount; ++k) width = std::max(width, e.argInfo[k].name.size());
    out += "Arguments, in the order pushed:\n";
    for (int k = 0; k < e.argCount; ++k) {
      // With a longest name of 5, the kind's parenthesis follows 9 characters (2 + 7) and the
      // meaning is indented by 11, two columns further in.
      out += "  " + Padded(e.argInfo[k].name, width + 2) + "(" +
             std::string(ArgKindName(e.args[k])) + ")\n" +
             Wrapped(e.argInfo[k].meaning, std::string(width + 6, ' '), 80);
    }
  }
  out += "Result: " + std::string(ResultKindName(e.result));
  if (e.result != ResultKind::None) out += ", " + std::string(e.resultMeaning);
  out += "\n";
  return out;
}

std::string EntryReferenceMarkdown() {
  std::string out =
      "<!-- Generated from src/entries/entry_table.cpp by `pc98drv entries --markdown`; do not\n"
      "     edit. `make docs` writes it again, and a test fails when it is out of date. -->\n"
      "# Entry reference\n"
      "\n"
      "The driver's 52 entries in the order of its entry table. Arguments are listed in the order\n"
      "the caller pushes them, which is the order a call script writes them\n"
      "([call-scripts.md](call-scripts.md)); `pc98drv entries NAME` prints the same for one\n"
      "entry. Coordinates are logical units, clipped against the clip window and mapped through "
      "the\n"
      "origin and the zoom divisor, unless an argument says screen pixels. A word argument is a\n"
      "number in a script; a far argument is a string literal, `@name`, `*` (an output cell whose\n"
      "bytes are logged) or `SSSS:OOOO`. A first script is explained in\n"
      "[first-script.md](first-script.md).\n"
      "\n"
      "| # | entry | arguments | result | what it does |\n"
      "|---|---|---|---|---|\n";
  for (const EntryInfo& e : Entries()) {
    // The link works only while Anchor matches the identifier GitHub derives from the "## "
    // heading written below. Cell text goes in unescaped, so a summary must hold no vertical bar
    // or line break.
    out += "| " + std::to_string(e.index) + " | [`" + std::string(e.name) + "`](#" +
           Anchor(e.name) + ") | " + (e.argCount == 0 ? std::string("none") : ArgNames(e, ", ")) +
           " | " + std::string(ResultKindName(e.result)) + " | " + std::string(e.summary) + " |\n";
  }
  for (const EntryInfo& e : Entries()) {
    out += "\n## " + std::string(e.name) + "\n\n";
    out += "Entry " + std::to_string(e.index) + ", removes " + std::to_string(e.bytes) +
           " argument bytes, defined in `src/" + std::string(e.file) + "` of the source.\n\n";
    out += Sentence(e.summary) + "\n\n";
    // Four leading spaces make this a Markdown code block, which needs the blank line before it.
    out += "    " + EntryUsage(e) + "\n\n";
    if (e.argCount > 0) {
      out += "| # | argument | kind | meaning |\n|---|---|---|---|\n";
      for (int k = 0; k < e.argCount; ++k) {
        out += "| " + std::to_string(k + 1) + " | `" + std::string(e.argInfo[k].name) + "` | " +
               std::string(ArgKindName(e.args[k])) + " | " + std::string(e.argInfo[k].meaning) +
               " |\n";
      }
      // The blank line ends the table; without it the result line would be taken as another row.
      out += "\n";
    }
    out += "Result: " + std::string(ResultKindName(e.result));
    if (e.result != ResultKind::None) out += ", " + std::string(e.resultMeaning);
    out += ".\n";
  }
  return out;
}

}  // namespace pc98drv::internal
