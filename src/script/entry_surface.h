// What the entry table writes for others: the C interface's entry constants and the C++
// interface's 52 typed entry methods, each in its public header between two marker lines, and the
// include file of nasm programs. `make docs` writes them again (tools/write_entry_headers.cpp) and
// a test fails while a checked-in file differs from what the table gives.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "entries/entry_table.h"

namespace pc98drv::internal {

// PC98DRV_ENTRY_LINE for Line: the name in capitals, its words joined by underscores.
std::string EntryConstantName(const EntryInfo& entry);

// The part of pc98drv.h: an enum of every entry's constant, with its index, their count and the
// hook markers' numbers.
std::string EntryConstantsC();
// The whole of src/entries/entries.inc, the same facts for nasm programs: each entry's number and
// argument bytes, the result kinds, InitDriver's parameter block, the trap vector and markers.
std::string EntryConstantsAsm();
// The part of pc98drv.hpp: one member function of Driver for every entry, its parameters named
// and explained as `pc98drv entries` names and explains them.
std::string EntryMethodsCpp();

// `header` with the text between its marker lines of that language (the lines themselves kept)
// replaced by `body`; nullopt when the header lacks them.
enum class HeaderLanguage { C, Cpp };
std::optional<std::string> WithGeneratedPart(std::string_view header, HeaderLanguage language,
                                             std::string_view body);

}  // namespace pc98drv::internal
