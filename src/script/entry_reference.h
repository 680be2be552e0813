// The entry reference, generated from the entry table: what `pc98drv entries` prints, what
// docs/entries.md holds, and what the playground shows beside a script.
#pragma once

#include <string>
#include <string_view>

#include "entries/entry_table.h"

namespace pc98drv::internal {

// How the reference names an argument kind and a result kind.
std::string_view ArgKindName(ArgKind kind);
std::string_view ResultKindName(ResultKind kind);

// The call as a script writes it: the entry's name and its arguments' names.
std::string EntryUsage(const EntryInfo& entry);

// Every entry in table order, each with its usage and a line saying what it does.
std::string EntryReferenceText();
// One entry: what it does, each argument with its kind and meaning, and the result.
std::string EntryReferenceText(const EntryInfo& entry);
// The whole reference as Markdown, exactly as docs/entries.md is checked in.
std::string EntryReferenceMarkdown();

}  // namespace pc98drv::internal
