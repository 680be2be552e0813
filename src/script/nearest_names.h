// The names a misspelt one was probably meant to be: entries for a script's or `pc98drv
// entries`' unknown name, options and commands for the command line's. A slip of the keyboard is
// found by edits (ignoring case); an entry is also found from a word people use for the figure
// it draws (Circle, FillRectangle), since the driver's own names are not always those words.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pc98drv::internal {

// The `candidates` closest to `name` by edits, ignoring case, nearest first, at most three; none
// when nothing is close enough to be a slip of the keyboard.
std::vector<std::string_view> NearestNames(std::string_view name,
                                           std::span<const std::string_view> candidates);

// The entries `name` was probably meant to be: the nearest entry names, or else the entries that
// draw the figure a word such as Circle, DrawCircle or FillRectangle names.
std::vector<std::string_view> NearestEntryNames(std::string_view name);

// "; did you mean A, B or C?" with `prefix` before each name; empty for no names.
std::string DidYouMean(const std::vector<std::string_view>& names, std::string_view prefix = {});

}  // namespace pc98drv::internal
