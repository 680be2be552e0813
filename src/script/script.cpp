// Call-script parser: lines -> tokens -> statements.
//
//   Tokens     ReadTokens: bare words and string literals, comments dropped
//   Values     ReadNumber, ReadAddress: numbers and literal far addresses
//   Statements ParseLine: directives and entry calls with their argument forms
#include "script/script.h"

#include <cctype>
#include <optional>

#include "script/entry_reference.h"
#include "script/nearest_names.h"

namespace pc98drv::internal {
namespace {

struct Token {
  bool quoted = false;    // a string literal
  std::string text;       // a bare word as written
  std::vector<u8> bytes;  // a string literal's bytes after escapes
};

// Returns -1 for a character that is no hexadecimal digit, so callers test for a negative value
// before they shift the digit into a number.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsSeparator(char c) {
  return c == ' ' || c == '\t';
}

// Script text quoted in a message. Control bytes are shown as escapes, so that the message stays
// one readable line whatever the script holds: \r, \n and \t by name, the others as \xHH.
std::string Quoted(std::string_view s) {
  std::string out(1, '\'');
  for (const char c : s) {
    // Where char is signed, a byte of 0x80 or more would be negative and pass the b < 0x20 test
    // below. As unsigned it reaches the last branch, and UTF-8 text in a message stays as written.
    const auto b = static_cast<unsigned char>(c);
    if (c == '\r') {
      out.append("\\r");
    } else if (c == '\n') {
      out.append("\\n");
    } else if (c == '\t') {
      out.append("\\t");
    } else if (b < 0x20 || b == 0x7F) {
      constexpr char kDigits[] = "0123456789ABCDEF";
      // One digit for each half of the byte: 0x1B has the halves 1 and 11 and is shown as \x1B.
      out.append("\\x").push_back(kDigits[b >> 4]);
      out.push_back(kDigits[b & 15]);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('\'');
  return out;
}

// Reads the string literal that starts at line[i] (the opening quote); i ends past the closing one.
Result<std::vector<u8>> ReadString(std::string_view line, std::size_t& i) {
  std::vector<u8> out;
  // The first ++i steps over the opening quote. From then on i is on the character being read, and
  // each escape leaves it on its own last character for the loop to step past.
  for (++i; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      ++i;
      return out;
    }
    if (c != '\\') {
      out.push_back(static_cast<u8>(c));
      continue;
    }
    // A backslash as the line's last character has nothing to escape. This break leaves the for
    // loop, not the switch, and ends in the unterminated error.
    if (++i == line.size()) break;
    switch (line[i]) {
      case '\\':
        out.push_back('\\');
        break;
      case '"':
        out.push_back('"');
        break;
      case 'n':
        out.push_back(0x0A);
        break;
      case 'r':
        out.push_back(0x0D);
        break;
      case 't':
        out.push_back(0x09);
        break;
      // Takes one digit only: \012 is a zero byte followed by the characters 1 and 2, not an octal
      // value.
      case '0':
        out.push_back(0x00);
        break;
      case 'x': {
        // Exactly two digits are read, so \x414 is the byte 0x41 and then the character 4. A line
        // that ends too early counts as a digit missing, which keeps both reads inside the line.
        const int hi = i + 1 < line.size() ? HexDigit(line[i + 1]) : -1;
        const int lo = i + 2 < line.size() ? HexDigit(line[i + 2]) : -1;
        if (hi < 0 || lo < 0) return Error{"\\x needs two hexadecimal digits in a string literal"};
        out.push_back(static_cast<u8>(hi << 4 | lo));
        i += 2;
        break;
      }
      default:
        return Error{"unknown escape " + Quoted(std::string("\\") + line[i]) +
                     " in a string literal"};
    }
  }
  return Error{"unterminated string literal"};
}

// Splits one line into tokens. A '#' outside a string literal ends the line.
Result<std::vector<Token>> ReadTokens(std::string_view line) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (IsSeparator(c)) {
      ++i;
      continue;
    }
    if (c == '#') break;
    Token t;
    if (c == '"') {
      Result<std::vector<u8>> bytes = ReadString(line, i);
      if (!bytes) return bytes.error();
      t.quoted = true;
      t.bytes = std::move(*bytes);
    } else {
      // The first character is known to be no separator, '#' or quote, so the word has at least
      // one character and the outer loop moves forward each time.
      const std::size_t start = i;
      while (i < line.size() && !IsSeparator(line[i]) && line[i] != '#' && line[i] != '"') ++i;
      t.text = std::string(line.substr(start, i - start));
    }
    // Catches a quote that touches the token before it, as in ab"cd" or "a""b". Without this the
    // two would silently become separate arguments.
    if (i < line.size() && line[i] == '"') {
      return Error{"tokens must be separated by spaces or tabs"};
    }
    // Catches a bare word that touches the literal before it, as in "ab"cd. A '#' may follow
    // directly, since it starts a comment.
    if (t.quoted && i < line.size() && !IsSeparator(line[i]) && line[i] != '#') {
      return Error{"tokens must be separated by spaces or tabs"};
    }
    tokens.push_back(std::move(t));
  }
  return tokens;
}

// A number's value before the range check; nullopt when the text is no number at all.
std::optional<long> NumberValue(std::string_view s) {
  constexpr long kCap = 1'000'000;  // far past the range; keeps the sum from overflowing
  long v = 0;
  // A lone 0x is too short for this branch and fails below at the x. So do 0X10 and -0x10: the
  // prefix is lower case and hexadecimal takes no sign.
  if (s.size() > 2 && s[0] == '0' && s[1] == 'x') {
    for (char c : s.substr(2)) {
      const int h = HexDigit(c);
      if (h < 0) return std::nullopt;
      // Once at the cap, v stays there whatever digits follow, and 16 times the cap plus a digit
      // still fits a 32-bit long. A very long number is thus reported as out of range, not wrapped
      // into a valid one.
      v = std::min(v * 16 + h, kCap);
    }
    return v;
  }
  const bool negative = !s.empty() && s[0] == '-';
  if (negative) s.remove_prefix(1);
  // A lone minus sign ends here; without this check it would be read as zero.
  if (s.empty()) return std::nullopt;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = std::min(v * 10 + (c - '0'), kCap);
  }
  return negative ? -v : v;
}

// A number token in [lo, hi]; word arguments use -32768..65535 and are passed as 16 bits.
Result<long> ReadNumber(const Token& t, long lo, long hi) {
  if (t.quoted) return Error{"expected a number, found a string literal"};
  const std::optional<long> v = NumberValue(t.text);
  if (!v) return Error{"expected a number, found " + Quoted(t.text)};
  // The message shows the text as written, because the value may have been cut to NumberValue's
  // cap.
  if (*v < lo || *v > hi) {
    return Error{"number " + t.text + " out of range " + std::to_string(lo) + " .. " +
                 std::to_string(hi)};
  }
  return *v;
}

// The range covers the signed and the unsigned reading of a 16-bit word, so -1 and 65535 are both
// accepted and both become FFFF.
constexpr long kWordLow = -32768;
constexpr long kWordHigh = 65535;

// Accepts only four hexadecimal digits, a colon and four more. The index p * 5 + k steps over the
// colon: the first part is at 0..3, the second at 5..8, so 1234:0010 gives 0x1234 and 0x0010. Four
// digits fill a u16 exactly, so nothing is shifted out.
std::optional<FarPtr> ReadAddress(std::string_view s) {
  if (s.size() != 9 || s[4] != ':') return std::nullopt;
  u16 parts[2] = {0, 0};
  for (int p = 0; p < 2; ++p) {
    for (int k = 0; k < 4; ++k) {
      const int h = HexDigit(s[p * 5 + k]);
      if (h < 0) return std::nullopt;
      parts[p] = static_cast<u16>(parts[p] << 4 | h);
    }
  }
  return FarPtr{parts[0], parts[1]};
}

// A name cannot start with a digit, which keeps it apart from a number. The casts are needed
// because the character functions are undefined for negative values other than EOF.
bool IsName(std::string_view s) {
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

// Appends to the caller's Script one line at a time. A statement or block is built in a local and
// added only when its whole line has parsed, so a failing line leaves nothing half made. The order
// of lines matters: a call can refer only to blocks already added.
class Parser {
 public:
  explicit Parser(Script& script) : script_(script) {}

  // An empty line, or one holding just a comment, has no tokens and succeeds without adding a
  // statement. The emptiness test must come first, as the code after it reads tokens[0] and forms
  // a span from the second token. Directives are matched before the entry table is searched, and
  // matching them is case-sensitive.
  Result<Ok> parseLine(std::vector<Token> tokens, int line) {
    if (tokens.empty()) return Ok{};
    if (tokens[0].quoted) return Error{"a statement starts with an entry name or a directive"};
    const std::string& head = tokens[0].text;
    std::span<const Token> rest(tokens.data() + 1, tokens.size() - 1);
    if (head == "init") return parseInit(rest, line);
    if (head == "data" || head == "words") return parseBlock(head == "words", rest, line);
    const EntryInfo* entry = FindEntry(head);
    if (entry == nullptr)
      return Error{"unknown entry or directive " + Quoted(head) +
                   DidYouMean(NearestEntryNames(head))};
    return parseCall(*entry, rest, line);
  }

 private:
  Result<Ok> parseInit(std::span<const Token> args, int line) {
    if (args.size() != 1) return Error{"init takes one number, the caller's magic"};
    Result<long> magic = ReadNumber(args[0], kWordLow, kWordHigh);
    if (!magic) return magic.error();
    Statement s;
    s.kind = Statement::Kind::Init;
    s.line = line;
    s.magic = static_cast<u16>(*magic);
    script_.statements.push_back(std::move(s));
    return Ok{};
  }

  Result<Ok> parseBlock(bool words, std::span<const Token> args, int line) {
    const char* directive = words ? "words" : "data";
    if (args.empty() || args[0].quoted || !IsName(args[0].text)) {
      return Error{std::string(directive) + " needs a block name (letters, digits, '_')"};
    }
    const std::string& name = args[0].text;
    // parseArg tests for this name before it searches the blocks, so a script's own block of that
    // name could never be reached.
    if (name == kWorkBufferBlockName) {
      return Error{"block " + Quoted(name) + " is predefined: the work buffer's address"};
    }
    for (const ScriptBlock& b : script_.blocks) {
      if (b.name == name) {
        return Error{"block " + Quoted(name) + " is already defined on line " +
                     std::to_string(b.line)};
      }
    }
    if (args.size() < 2) return Error{std::string(directive) + " " + name + " has no items"};
    ScriptBlock block{name, {}, line};
    for (const Token& t : args.subspan(1)) {
      if (words) {
        Result<long> w = ReadNumber(t, kWordLow, kWordHigh);
        if (!w) return w.error();
        // Low byte first, as the x86 stores words: 0x1234 becomes 34 12, and -2 becomes FE FF.
        block.bytes.push_back(static_cast<u8>(*w & 0xFF));
        block.bytes.push_back(static_cast<u8>((*w >> 8) & 0xFF));
      } else if (t.quoted) {
        // A literal adds just its own bytes, with no length byte and no NUL; a script that wants
        // either writes it as an item.
        block.bytes.insert(block.bytes.end(), t.bytes.begin(), t.bytes.end());
      } else {
        // Both readings of a byte are accepted: -1 and 255 each store FF.
        Result<long> b = ReadNumber(t, -128, 255);
        if (!b) return b.error();
        block.bytes.push_back(static_cast<u8>(*b & 0xFF));
      }
    }
    Statement s;
    s.kind = Statement::Kind::Block;
    s.line = line;
    // Taken before the push_back below, so the size is the index the new block is about to get.
    s.block = static_cast<int>(script_.blocks.size());
    script_.blocks.push_back(std::move(block));
    script_.statements.push_back(std::move(s));
    return Ok{};
  }

  Result<Ok> parseCall(const EntryInfo& entry, std::span<const Token> args, int line) {
    const std::string name(entry.name);
    // parseArg indexes entry.args by position without a check of its own, so the count has to
    // match before the loop below runs.
    if (args.size() != entry.argCount) {
      // The usage names the arguments, so that the one left out can be found.
      return Error{name + " takes " + std::to_string(entry.argCount) + " argument" +
                   (entry.argCount == 1 ? "" : "s") + ", not " + std::to_string(args.size()) +
                   (entry.argCount == 0 ? "" : ": " + EntryUsage(entry))};
    }
    Statement s;
    s.kind = Statement::Kind::Call;
    s.line = line;
    s.entry = &entry;
    for (std::size_t k = 0; k < args.size(); ++k) {
      Result<ScriptArg> a = parseArg(entry, static_cast<int>(k), args[k]);
      if (!a) return a.error();
      s.args.push_back(std::move(*a));
    }
    script_.statements.push_back(std::move(s));
    return Ok{};
  }

  // The entry's kind for position k decides which forms are allowed; the token's form then decides
  // what is stored. k counts from 0, but messages count from 1.
  Result<ScriptArg> parseArg(const EntryInfo& entry, int k, const Token& t) {
    const ArgKind kind = entry.args[k];
    const std::string which =
        "argument " + std::to_string(k + 1) + " of " + std::string(entry.name);
    ScriptArg a;
    if (!IsFar(kind)) {
      // Far-address forms are turned away before ReadNumber, whose "expected a number" would not
      // tell that the argument is of the wrong kind.
      if (t.quoted ||
          (!t.text.empty() && (t.text[0] == '@' || t.text == "*" || ReadAddress(t.text)))) {
        return Error{which + " is a word, not a far address"};
      }
      Result<long> v = ReadNumber(t, kWordLow, kWordHigh);
      if (!v) return v.error();
      a.form = ScriptArg::Form::Number;
      a.number = static_cast<u16>(*v & 0xFFFF);
      return a;
    }
    if (t.quoted) {
      a.form = ScriptArg::Form::Bytes;
      // The length is counted after escapes and comes first: "AB" is stored as 02 41 42. For
      // FarCString it is 41 42 00, and other far kinds get the bytes alone. A length of 256 would
      // wrap to 0 in its one byte, hence the limit.
      if (kind == ArgKind::FarLString) {
        if (t.bytes.size() > kMaxLStringBytes) {
          return Error{"string of " + std::to_string(t.bytes.size()) + " bytes is too long for " +
                       which + " (at most 255)"};
        }
        a.bytes.push_back(static_cast<u8>(t.bytes.size()));
      }
      a.bytes.insert(a.bytes.end(), t.bytes.begin(), t.bytes.end());
      if (kind == ArgKind::FarCString) a.bytes.push_back(0);
      return a;
    }
    if (t.text == "*") {
      a.form = ScriptArg::Form::Cell;
      return a;
    }
    if (t.text.size() > 1 && t.text[0] == '@') {
      const std::string_view name = std::string_view(t.text).substr(1);
      if (name == kWorkBufferBlockName) {
        a.form = ScriptArg::Form::WorkBuffer;
        return a;
      }
      // Keeps the block's index, not a pointer, because later definitions can make the vector move
      // its elements. A block defined further down is not in the list yet and is reported as
      // undefined.
      for (std::size_t b = 0; b < script_.blocks.size(); ++b) {
        if (script_.blocks[b].name == name) {
          a.form = ScriptArg::Form::Block;
          a.block = static_cast<int>(b);
          return a;
        }
      }
      return Error{"undefined block " + Quoted(t.text)};
    }
    if (const std::optional<FarPtr> p = ReadAddress(t.text)) {
      a.form = ScriptArg::Form::Address;
      a.address = *p;
      return a;
    }
    return Error{which + " is a far address: a string literal, @name, * or SSSS:OOOO, not " +
                 Quoted(t.text)};
  }

  Script& script_;
};

}  // namespace

// Cuts the text into lines and gives each to ReadTokens and then to the parser. Blank and comment
// lines are counted too, so numbers in errors match the file. A line feed at the very end starts
// no extra line, and an empty text gives a script with no statements.
Result<Script> ParseScript(std::string_view text, const std::string& file) {
  Script script;
  script.file = file;
  Parser parser(script);
  // A byte-order mark, as some editors write at the start of a UTF-8 file, is no part of the text.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  int line = 0;
  while (!text.empty()) {
    ++line;
    const std::size_t end = text.find('\n');
    std::string_view content = text.substr(0, end);
    // Without a line feed the rest of the text is the last line; end + 1 would wrap to 0 there and
    // the loop would never finish.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!content.empty() && content.back() == '\r') content.remove_suffix(1);  // CR LF endings
    Result<std::vector<Token>> tokens = ReadTokens(content);
    // A token error is turned into a Result<Ok>, so both stages fail through the one return below,
    // which adds the file and line that their errors lack.
    Result<Ok> parsed =
        tokens ? parser.parseLine(std::move(*tokens), line) : Result<Ok>(tokens.error());
    if (!parsed) return Error{parsed.error().message, file, line};
  }
  return script;
}

}  // namespace pc98drv::internal
