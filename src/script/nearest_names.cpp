/*
 * Finds likely meanings for an unknown name and words them as a question. NearestNames scores
 * every candidate with Distance and keeps those tied at the lowest count within reach.
 * NearestEntryNames feeds it the entry table's names and turns to FigureEntries, a lookup by
 * figure word, only when that gives nothing. DidYouMean takes either result and builds text to
 * append to a message. No state is kept between calls.
 */
#include "script/nearest_names.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "entries/entry_table.h"

namespace pc98drv::internal {
namespace {

// Edits (insertions, deletions, substitutions and swaps of two neighbours) from a to b, ignoring
// case: a swap is one slip of the keyboard, as a wrong key is.
std::size_t Distance(std::string_view a, std::string_view b) {
  // The casts to unsigned char are needed because tolower is undefined for negative values, which
  // a plain char above 7Fh may have.
  const auto same = [&](std::size_t i, std::size_t j) {
    return std::tolower(static_cast<unsigned char>(a[i])) ==
           std::tolower(static_cast<unsigned char>(b[j]));
  };
  const std::size_t width = b.size() + 1;
  // Cell (i, j) holds the edits that turn the first i characters of a into the first j of b. The
  // whole table is kept, not just the last row, because a swap looks two rows back.
  std::vector<std::size_t> d((a.size() + 1) * width);
  const auto at = [&](std::size_t i, std::size_t j) -> std::size_t& { return d[i * width + j]; };
  for (std::size_t i = 0; i <= a.size(); ++i) at(i, 0) = i;
  for (std::size_t j = 0; j <= b.size(); ++j) at(0, j) = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      at(i, j) = std::min(
          {at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + (same(i - 1, j - 1) ? 0 : 1)});
      // A swap costs one edit where two substitutions would cost two: "DrwaArc" is 1 away from
      // "DrawArc". The tests on i and j come first, as they keep the indexes from going below
      // zero.
      if (i > 1 && j > 1 && same(i - 1, j - 2) && same(i - 2, j - 1)) {
        at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
      }
    }
  }
  return at(a.size(), b.size());
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

// Words for a figure and the entries that draw it; a name is looked up without a leading verb
// (Draw, Fill, ...) and without a trailing Rel, which picks the relative form.
struct FigureWord {
  std::string_view word;
  std::array<std::string_view, 2> entries;  // absolute forms; an empty second when one
};
// Words are in lower case because they are compared with a lowered name. Every non-empty entry
// name must exist in the entry table: FigureEntries uses the absolute form's lookup without a null
// check.
constexpr std::array<FigureWord, 21> kFigureWords = {{
    {"circle", {"DrawOval", ""}},
    {"ellipse", {"DrawOval", ""}},
    {"oval", {"DrawOval", ""}},
    {"disc", {"DrawOval", ""}},
    {"disk", {"DrawOval", ""}},
    {"arc", {"DrawArc", ""}},
    {"pie", {"DrawArc", ""}},
    {"ring", {"DrawArc", ""}},
    {"rectangle", {"FillRect", ""}},
    {"rect", {"FillRect", ""}},
    {"box", {"FillRect", ""}},
    {"bar", {"FillRect", ""}},
    {"square", {"FillRect", ""}},
    {"clear", {"EraseRect", ""}},
    {"text", {"DrawText", "DrawCText"}},
    {"string", {"DrawText", "DrawCText"}},
    {"point", {"PlotPoints", ""}},
    {"pixel", {"PlotPoints", ""}},
    {"dot", {"PlotPoints", ""}},
    {"image", {"PutImageRel", ""}},
    {"bitmap", {"PutImageRel", ""}},
}};
constexpr std::array<std::string_view, 6> kVerbs = {"draw", "fill", "paint", "plot", "put", "set"};

// Traced for "FillRectangleRel": lowered, then cut to "fillrectangle", then to "rectangle", which
// leads to FillRect and, as Rel was given, to FillRectRel if the table has it. The size tests keep
// a bare "rel" or "draw" from being cut to nothing.
std::vector<std::string_view> FigureEntries(std::string_view name) {
  std::string word = Lower(name);
  bool relative = false;
  if (word.size() > 3 && word.ends_with("rel")) {
    relative = true;
    word.resize(word.size() - 3);
  }
  for (std::string_view verb : kVerbs) {
    if (StartsWith(word, verb) && word.size() > verb.size()) {
      word.erase(0, verb.size());
      break;
    }
  }
  std::vector<std::string_view> out;
  for (const FigureWord& f : kFigureWords) {
    if (word != f.word && word != std::string(f.word) + "s") continue;  // Circle, Circles
    for (std::string_view e : f.entries) {
      if (e.empty()) continue;
      // The joined string is only a search key. The view returned is the table's own name, so it
      // does not dangle when the temporary string is gone; without a relative form the absolute
      // one is offered.
      const EntryInfo* rel = relative ? FindEntry(std::string(e) + "Rel") : nullptr;
      out.push_back(rel != nullptr ? rel->name : FindEntry(e)->name);
    }
  }
  return out;
}

}  // namespace

std::vector<std::string_view> NearestNames(std::string_view name,
                                           std::span<const std::string_view> candidates) {
  // A slip of one or two keys; a short name must be nearer still to count.
  const std::size_t reach = name.size() <= 4 ? 1 : name.size() <= 8 ? 2 : 3;
  // Starting one above reach lets the first acceptable candidate become the best. A closer one
  // later discards those collected so far, so the survivors all have the same distance and stand
  // in candidate order.
  std::size_t best = reach + 1;
  std::vector<std::string_view> nearest;
  for (std::string_view c : candidates) {
    const std::size_t d = Distance(name, c);
    if (d > reach || d > best) continue;
    if (d < best) nearest.clear();
    best = d;
    nearest.push_back(c);
  }
  if (nearest.size() > 3) nearest.resize(3);
  return nearest;
}

std::vector<std::string_view> NearestEntryNames(std::string_view name) {
  std::vector<std::string_view> names;
  for (const EntryInfo& e : Entries()) names.push_back(e.name);
  std::vector<std::string_view> nearest = NearestNames(name, names);
  return nearest.empty() ? FigureEntries(name) : nearest;
}

std::string DidYouMean(const std::vector<std::string_view>& names, std::string_view prefix) {
  if (names.empty()) return {};
  std::string text = "; did you mean ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    // With three names the separators are ", " and then " or "; with two, just " or ".
    if (i > 0) text.append(i + 1 == names.size() ? " or " : ", ");
    text.append(prefix).append(names[i]);
  }
  return text + "?";
}

}  // namespace pc98drv::internal
