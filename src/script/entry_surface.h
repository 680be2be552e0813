// The public headers' part that the entry table writes: the C interface's entry constants and
// the C++ interface's 52 typed entry methods. Each lies in its header between two marker lines;
// `make docs` writes it again (tools/write_entry_headers.cpp) and a test fails while a checked-in
// header differs from what the table gives.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "entries/entry_table.h"

namespace pc98drv::internal {

// PC98DRV_ENTRY_LINE for Line: the name in capitals, its words joined by underscores.
std::string EntryConstantName(const EntryInfo& entry);

// The part of pc98drv.h: an enum of every entry's constant, with its index.
std::string EntryConstantsC();
// The part of pc98drv.hpp: one member function of Driver for every entry, its parameters named
// and explained as `pc98drv entries` names and explains them.
std::string EntryMethodsCpp();

// `header` with the text between its marker lines of that language (the lines themselves kept)
// replaced by `body`; nullopt when the header lacks them.
enum class HeaderLanguage { C, Cpp };
std::optional<std::string> WithGeneratedPart(std::string_view header, HeaderLanguage language,
                                             std::string_view body);

}  // namespace pc98drv::internal
