/*
 * Compiles a parsed script into bytes appended to a prebuilt interpreter, giving one .COM image.
 * The Compiler walks the statements once, filling a statement part and a data part side by side,
 * and assemble() then joins them behind a header and turns data references into segment offsets.
 * DosPlayerCommand reads, parses and builds before it writes, so a script with an error produces
 * no output file. The byte layout here is a contract with the interpreter: a change to the header,
 * the tags or the field order has to be made on both sides.
 */
#include "command/dos_player.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "command/command_line.h"
#include "command/exit_codes.h"
#include "command/output_files.h"
// kDosPlayerCode: dos_player.asm assembled, a header the build generates.
#include <dos_player_code.h>

namespace pc98drv::internal {
namespace {

// The program runs at offset 100h of its segment, as every .COM program does.
constexpr u32 kComOrigin = 0x100;
// Four 16-bit words and the name field: 4 * 2 + 14 = 22. assemble() must write exactly this many
// bytes, since tableStart() + kHeaderBytes is taken as the start of the statements.
constexpr std::size_t kHeaderBytes = 22;
// The longest 8.3 name has 12 characters, which leaves room for a terminating zero.
constexpr std::size_t kNameBytes = 14;
// Stands for "no fill asked for"; --fill-memory stops at 0xFFFE so that no real count can equal
// it.
constexpr u16 kNoFill = 0xFFFF;
constexpr u16 kDefaultMagic = 0xA55A;
constexpr std::size_t kCellBytes = 16;
constexpr int kMaxCells = 8;  // the interpreter's cell area

enum : u8 { kEnd = 0, kCall = 1, kHandshake = 2 };
// The tag before each argument sets what follows it: a word, an offset and a segment, a data
// offset, a one-byte size, or nothing for kArgWorkBuffer.
enum : u8 { kArgWord = 0, kArgFar = 1, kArgLocal = 2, kArgCell = 3, kArgWorkBuffer = 4 };

// Low byte first, as the x86 reads words: 0xA55A is stored as 5A A5.
void Put16(std::vector<u8>& v, u16 w) {
  v.push_back(static_cast<u8>(w & 0xFF));
  v.push_back(static_cast<u8>(w >> 8));
}

void Set16(std::vector<u8>& v, std::size_t at, u16 w) {
  v[at] = static_cast<u8>(w & 0xFF);
  v[at + 1] = static_cast<u8>(w >> 8);
}

// The table is built in two parts, the statements and the data behind them; a reference into
// the data is patched once the statements' size is known.
class Compiler {
 public:
  Compiler(const Script& script, const DosPlayerOptions& options)
      : script_(script), options_(options) {}

  // Runs once per Compiler, because it appends to code_ and data_ without clearing them.
  Result<std::vector<u8>> build() {
    const std::vector<Statement>& all = script_.statements;
    // As `run`, the hand-shake with A55Ah comes first unless the script begins with its own.
    if (all.empty() || all.front().kind != Statement::Kind::Init) handshake(0, kDefaultMagic);
    // A block's offset is filled in when its Block statement is reached, and call() reads it
    // straight away, so a block has to come before the calls that use it.
    blockAt_.assign(script_.blocks.size(), 0);
    for (const Statement& s : all) {
      // The program tells the trace its line as a 16-bit number.
      if (s.line > 0xFFFF) {
        return Error{"the DOS player numbers lines up to 65535 only", script_.file, s.line};
      }
      switch (s.kind) {
        case Statement::Kind::Init:
          handshake(s.line, s.magic);
          break;
        case Statement::Kind::Block:
          blockAt_[static_cast<std::size_t>(s.block)] =
              data(script_.blocks[static_cast<std::size_t>(s.block)].bytes);
          break;
        case Statement::Kind::Call:
          if (Result<Ok> r = call(s); !r) return r.error();
          break;
      }
      // Checked after each statement, so the error can name the line that went over the limit. It
      // also guards the 16-bit casts: an offset cut short in local() belongs to a script that is
      // refused here.
      if (size() > kDosPlayerDataEnd) {
        return Error{"the script's data does not fit the DOS player's 64 KB segment", script_.file,
                     s.line};
      }
    }
    code_.push_back(kEnd);
    return assemble();
  }

 private:
  // An offset in the program's segment, not a position in the file, which is 100h lower: with 400h
  // bytes of interpreter the table starts at 500h.
  std::size_t tableStart() const { return kComOrigin + sizeof kDosPlayerCode; }
  std::size_t size() const { return tableStart() + kHeaderBytes + code_.size() + data_.size(); }

  // A record of five bytes; the implied hand-shake, which has no script line and uses 0, becomes
  // 02 00 00 5A A5.
  void handshake(int line, u16 magic) {
    code_.push_back(kHandshake);
    Put16(code_, static_cast<u16>(line));
    Put16(code_, magic);
  }

  // Bytes in the data part, padded as `run` pads a string literal; returns their data offset.
  std::size_t data(const std::vector<u8>& bytes, std::size_t atLeast = 0) {
    const std::size_t at = data_.size();
    data_.insert(data_.end(), bytes.begin(), bytes.end());
    // The length is the larger of the two sizes, rounded up to even and filled with zeros: 3 bytes
    // take 4, 5 bytes with atLeast 16 take 16, and 17 take 18.
    const std::size_t want = std::max(bytes.size(), atLeast);
    data_.resize(at + ((want + 1) & ~std::size_t{1}), 0);
    return at;
  }

  // Writes the offset relative to the data part and notes where it stands; dataAt depends on the
  // final size of code_, so only assemble() can add it.
  void local(std::size_t dataOffset) {
    code_.push_back(kArgLocal);
    references_.push_back(code_.size());
    Put16(code_, static_cast<u16>(dataOffset));
  }

  Result<Ok> call(const Statement& s) {
    const EntryInfo& e = *s.entry;
    code_.push_back(kCall);
    Put16(code_, static_cast<u16>(s.line));
    code_.push_back(e.index);
    code_.push_back(static_cast<u8>(e.result));
    // The text carries the line and the entry's name, such as "12: " and the name. Its length is
    // stored in one byte, so it must stay below 256 characters.
    const std::string prefix = std::to_string(s.line) + ": " + std::string(e.name);
    code_.push_back(static_cast<u8>(prefix.size()));
    code_.insert(code_.end(), prefix.begin(), prefix.end());
    code_.push_back(static_cast<u8>(s.args.size()));
    int cells = 0;
    for (std::size_t k = 0; k < s.args.size(); ++k) {
      const ScriptArg& a = s.args[k];
      switch (a.form) {
        case ScriptArg::Form::Number:
          code_.push_back(kArgWord);
          Put16(code_, a.number);
          break;
        case ScriptArg::Form::Bytes:
          // A literal gets its own copy at each use, with room for at least kCellBytes, while a
          // block's calls all share one offset.
          local(data(a.bytes, kCellBytes));
          break;
        case ScriptArg::Form::Block:
          local(blockAt_[static_cast<std::size_t>(a.block)]);
          break;
        case ScriptArg::Form::Cell:
          // Cells are counted afresh for each call; the eighth is accepted and the ninth refused.
          if (++cells > kMaxCells) {
            return Error{"more output cells in one call than the DOS player holds", script_.file,
                         s.line};
          }
          code_.push_back(kArgCell);
          // The size comes from the entry's own description of argument k, so s.args and e.args
          // must run in parallel.
          code_.push_back(static_cast<u8>(OutputBytes(e.args[k])));
          break;
        case ScriptArg::Form::Address:
          code_.push_back(kArgFar);
          Put16(code_, a.address.offset);
          Put16(code_, a.address.segment);
          break;
        case ScriptArg::Form::WorkBuffer:
          code_.push_back(kArgWorkBuffer);
          break;
      }
    }
    return Ok{};
  }

  std::vector<u8> assemble() const {
    std::vector<u8> out(kDosPlayerCode, kDosPlayerCode + sizeof kDosPlayerCode);
    const std::size_t codeAt = tableStart() + kHeaderBytes;
    const std::size_t dataAt = codeAt + code_.size();
    Put16(out, static_cast<u16>(codeAt));
    // The end of the data, as a segment offset; it is also the end of the whole program image.
    Put16(out, static_cast<u16>(dataAt + data_.size()));
    Put16(out, options_.fillMemory ? *options_.fillMemory : kNoFill);
    Put16(out, options_.screenshot ? 1 : 0);
    std::vector<u8> name(kNameBytes, 0);
    // Stops after 13 characters, so the last byte of the field stays zero as a terminator.
    for (std::size_t i = 0; i < options_.imageName.size() && i + 1 < kNameBytes; ++i) {
      name[i] = static_cast<u8>(std::toupper(static_cast<unsigned char>(options_.imageName[i])));
    }
    out.insert(out.end(), name.begin(), name.end());
    const std::size_t codeStart = out.size();
    out.insert(out.end(), code_.begin(), code_.end());
    for (std::size_t at : references_) {
      // Reads back the relative offset that local() stored and adds the data's start: with dataAt
      // at 536h, a stored 4 becomes 53Ah.
      const u16 offset = static_cast<u16>(out[codeStart + at] | out[codeStart + at + 1] << 8);
      Set16(out, codeStart + at, static_cast<u16>(dataAt + offset));
    }
    out.insert(out.end(), data_.begin(), data_.end());
    return out;
  }

  // Both are references, so the script and the options must outlive the Compiler.
  const Script& script_;
  const DosPlayerOptions& options_;
  std::vector<u8> code_;
  std::vector<u8> data_;
  std::vector<std::size_t> blockAt_;     // data offset of each block
  std::vector<std::size_t> references_;  // where in code_ a data offset is to be made absolute
};

}  // namespace

bool IsDosFileName(const std::string& name) {
  // Splits at the first dot, so a second dot falls into the extension, where plain() rejects it.
  // "A" passes, but "A." fails for its empty extension.
  const std::size_t dot = name.find('.');
  const std::string base = name.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  const auto plain = [](const std::string& part) {
    for (char c : part) {
      // The cast matters: isalnum is undefined for a negative char, which a byte above 127 can be.
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
    }
    return true;
  };
  if (base.empty() || base.size() > 8 || !plain(base)) return false;
  if (dot == std::string::npos) return true;
  return !extension.empty() && extension.size() <= 3 && plain(extension);
}

Result<std::vector<u8>> BuildDosPlayer(const Script& script, const DosPlayerOptions& options) {
  return Compiler(script, options).build();
}

int DosPlayerCommand(const DosPlayerFiles& files, std::istream& in, std::ostream& out,
                     std::ostream& err) {
  Result<ScriptInput> input = ReadScriptInput(files.script, in);
  if (!input) return err << input.error().text() << "\n", kExitBadInput;
  Result<Script> script = ParseScript(input->text, input->name);
  if (!script) return err << script.error().text() << "\n", kExitBadInput;
  Result<std::vector<u8>> program = BuildDosPlayer(*script, files.options);
  if (!program) return err << program.error().text() << "\n", kExitBadInput;
  const OutputFile file{files.output, std::move(*program)};
  Result<Ok> written = WriteOutputFiles(std::span(&file, 1), out);
  if (!written) return err << written.error().text() << "\n", kExitBadInput;
  return kExitOk;
}

int DosPlayerMain(int argc, char** argv) {
  enum : int { kImageName = 1, kFillMemory, kScreenshot };
  const option options[] = {{"output", required_argument, nullptr, 'o'},
                            {"image-name", required_argument, nullptr, kImageName},
                            {"fill-memory", required_argument, nullptr, kFillMemory},
                            {"screenshot", no_argument, nullptr, kScreenshot},
                            {"help", no_argument, nullptr, 'h'},
                            {nullptr, 0, nullptr, 0}};
  DosPlayerFiles files;
  optind = 0;
  for (int c; (c = getopt_long(argc, argv, ":o:h", options, nullptr)) != -1;) {
    // Help wins at once; options after it are not looked at, but a wrong one before it has already
    // been reported.
    if (c == 'h') return PrintHelp("dos-player");
    if (c == 'o') {
      files.output = optarg;
    } else if (c == kImageName) {
      if (!IsDosFileName(optarg))
        return UsageError("dos-player", "--image-name takes a DOS file name (8.3), not '" +
                                            std::string(optarg) + "'");
      files.options.imageName = optarg;
    } else if (c == kFillMemory) {
      const Result<int> n = NumberOption("fill-memory", "paragraphs", 0, 0xFFFE, optarg);
      if (!n) return UsageError("dos-player", n.error().message);
      files.options.fillMemory = static_cast<u16>(*n);
    } else if (c == kScreenshot) {
      files.options.screenshot = true;
    } else {
      return UsageError("dos-player", OptionProblem(c, argv, options));
    }
  }
  if (optind == argc) return UsageError("dos-player", "missing SCRIPT");
  if (optind + 1 != argc)
    return UsageError("dos-player", "unexpected argument '" + std::string(argv[optind + 1]) + "'");
  // An empty name given with -o counts as missing too.
  if (files.output.empty()) return UsageError("dos-player", "missing -o FILE");
  files.script = argv[optind];
  return DosPlayerCommand(files, std::cin, std::cout, std::cerr);
}

}  // namespace pc98drv::internal
