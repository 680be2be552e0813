// Call scripts: a text naming entries of the entry table with their arguments, plus the
// directives `data`, `words` and `init`. The whole text is parsed before anything runs, so a
// script with an error never reaches the driver. docs/call-scripts.md describes the format.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "entries/entry_table.h"
#include "result/result.h"

namespace pc98drv::internal {

// One argument of an entry call, as written in the script.
struct ScriptArg {
  enum class Form : u8 {
    Number,      // a word argument
    Bytes,       // a string literal for a far address: `bytes` are placed in guest memory
    Block,       // `@name`: the block `block` of the script
    Cell,        // `*`: a fresh 16-byte output cell whose bytes are logged after the call
    Address,     // `SSSS:OOOO`: passed as it is
    WorkBuffer,  // `@workbuffer`: the work buffer's address when the call is made
  };
  Form form = Form::Number;
  u16 number = 0;         // Number: the word as pushed (two's complement)
  std::vector<u8> bytes;  // Bytes: with the length byte or the NUL already applied
  int block = 0;          // Block: index into Script::blocks
  FarPtr address = {};    // Address
};

// A block of bytes defined by `data` or `words`.
struct ScriptBlock {
  std::string name;
  std::vector<u8> bytes;
  int line = 0;
};

struct Statement {
  enum class Kind : u8 {
    Call,   // `entry` with `args`
    Init,   // InitDriver with `magic`
    Block,  // definition of `block`; places nothing by itself
  };
  Kind kind = Kind::Call;
  int line = 0;
  const EntryInfo* entry = nullptr;  // Call
  std::vector<ScriptArg> args;       // Call: in the order pushed
  u16 magic = 0;                     // Init
  int block = 0;                     // Block
};

struct Script {
  std::string file;  // the name errors are reported against
  std::vector<Statement> statements;
  std::vector<ScriptBlock> blocks;
};

// The predefined block: `@workbuffer` passes the work buffer's far address as GetWorkBuffer
// returns it at the time of the call, whatever segment the machine's memory gave it.
inline constexpr std::string_view kWorkBufferBlockName = "workbuffer";

// The most bytes a length-prefixed string can carry: its length is one byte.
inline constexpr std::size_t kMaxLStringBytes = 255;

// Parses `text`; the first error stops the parse and carries `file` and its line.
Result<Script> ParseScript(std::string_view text, const std::string& file);

}  // namespace pc98drv::internal
