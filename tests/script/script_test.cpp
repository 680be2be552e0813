/*
 * Feeds texts to ParseScript and checks either the statements, blocks and argument bytes it
 * returns or the file, line and message of its first error. Nothing is played, so the outcome
 * depends on the text and the entry table alone. Refused forms sit in one table that a single test
 * walks through, and accepted forms are compared value by value. The last test joins random
 * fragments and asks only that parsing ends in success or in an error on a line the text has.
 */
#include "script/script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace pc98drv::internal {
namespace {

// One refused script. Lines count from 1, and the fragment may stand anywhere in the message, so a
// case pins only the part that tells the reason. The text is a C string and ends at its first zero
// byte, so scripts that contain one need the string views used further down.
struct BadScript {
  const char* text;
  int line;
  const char* message;  // a part of the message
};

// Every error names the line it is on; nothing after the first error matters.
const BadScript kBadScripts[] = {
    {"Frobnicate 1 2\n", 1, "unknown entry or directive 'Frobnicate'"},
    {"# comment\n\nData x 1\n", 3, "unknown entry or directive 'Data'"},
    {"INIT 5\n", 1, "unknown entry or directive 'INIT'"},
    {"InitDriver 0010:0000\n", 1, "unknown entry"},
    {"Line 1 2 3\n", 1, "Line takes 4 arguments, not 3"},
    {"SetColor\n", 1, "SetColor takes 1 argument, not 0: SetColor color"},
    {"CloseGraphics 0\n", 1, "CloseGraphics takes 0 arguments, not 1"},
    {"SetColor 15\nLine 0 0 1 1 1\n", 2, "takes 4 arguments, not 5: Line x1 y1 x2 y2"},
    {"PlotPoints 3 @pts\ndata pts 1 2\n", 1, "undefined block '@pts'"},
    {"data a 1\nPlotPoints 3 @b\n", 2, "undefined block '@b'"},
    {"SetColor 65536\n", 1, "out of range"},
    {"SetColor -32769\n", 1, "out of range"},
    {"SetColor 0x10000\n", 1, "out of range"},
    {"SetColor 99999999999999999999\n", 1, "out of range"},
    {"SetColor 0X0F\n", 1, "expected a number"},
    {"SetColor -0x1\n", 1, "expected a number"},
    {"SetColor 0x\n", 1, "expected a number"},
    {"SetColor 12a\n", 1, "expected a number"},
    {"SetColor -\n", 1, "expected a number"},
    {"SetColor +5\n", 1, "expected a number"},
    {"SetColor \"x\"\n", 1, "is a word, not a far address"},
    {"SetColor *\n", 1, "is a word, not a far address"},
    {"SetColor A800:0000\n", 1, "is a word, not a far address"},
    {"data b 1\nSetColor @b\n", 2, "is a word, not a far address"},
    {"OpenGraphics 0 1 *\n", 1, "argument 1 of OpenGraphics is a far address"},
    {"OpenGraphics A800:000 1 *\n", 1, "is a far address"},
    {"OpenGraphics A800:00000 1 *\n", 1, "is a far address"},
    {"OpenGraphics G800:0000 1 *\n", 1, "is a far address"},
    {"OpenGraphics @ 1 *\n", 1, "is a far address"},
    {"DrawCText 0 \"abc 0 0\n", 1, "unterminated string literal"},
    {"DrawCText 0 \"a\\q\" 0 0\n", 1, "unknown escape '\\q'"},
    {"DrawCText 0 \"a\\x4\" 0 0\n", 1, "\\x needs two hexadecimal digits"},
    {"DrawCText 0 \"a\\x4g\" 0 0\n", 1, "\\x needs two hexadecimal digits"},
    {"DrawCText 0 \"a\\", 1, "unterminated string literal"},
    {"DrawCText 0 \"a\"\"b\" 0 0\n", 1, "separated"},
    {"DrawCText 0 x\"b\" 0 0\n", 1, "separated"},
    {"DrawCText 0 \"b\"x 0 0\n", 1, "separated"},
    {"\"Line\" 0 0 1 1\n", 1, "starts with an entry name"},
    {"data\n", 1, "data needs a block name"},
    {"data 1x 5\n", 1, "data needs a block name"},
    {"data \"x\" 5\n", 1, "data needs a block name"},
    {"data x\n", 1, "data x has no items"},
    {"data workbuffer 1\n", 1, "block 'workbuffer' is predefined"},
    {"data x 256\n", 1, "out of range -128 .. 255"},
    {"data x -129\n", 1, "out of range -128 .. 255"},
    {"data x *\n", 1, "expected a number"},
    {"words w 65536\n", 1, "out of range -32768 .. 65535"},
    {"words w \"ab\"\n", 1, "expected a number, found a string literal"},
    {"words w 1\ndata w 2\n", 2, "block 'w' is already defined on line 1"},
    {"init\n", 1, "init takes one number"},
    {"init 1 2\n", 1, "init takes one number"},
    {"init 70000\n", 1, "out of range"},
    {"SetColor 1\r\nSetColor 2 # two\r\nSetColor x\r\n", 3, "expected a number, found 'x'"},
};

TEST(ScriptTest, bad_scripts_report_file_line_and_reason) {
  // Among the rules these rows fix: directives are matched by exact case, a block must be defined
  // above its first use, and a word ranges from -32768 to 65535. Hexadecimal needs a lower-case 0x
  // and takes no minus sign.
  for (const BadScript& bad : kBadScripts) {
    // All rows share the same assertions, so the trace is what tells which script failed.
    SCOPED_TRACE(bad.text);
    Result<Script> r = ParseScript(bad.text, "bad.calls");
    // Error fields exist only on a failed parse, so a script accepted by mistake ends the test
    // here.
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().file, "bad.calls");
    EXPECT_EQ(r.error().line, bad.line);
    EXPECT_NE(r.error().message.find(bad.message), std::string::npos) << r.error().message;
    // Searching backwards from position 0 can match only at the start, so this requires the full
    // "bad.calls:LINE: error: " prefix.
    EXPECT_EQ(r.error().text().rfind("bad.calls:" + std::to_string(bad.line) + ": error: ", 0), 0u);
  }
}

// Control bytes of a script quoted in a message are shown as escapes, so the message stays one
// readable line; a byte-order mark opens the text and counts for nothing, but only there.
TEST(ScriptTest, messages_escape_control_bytes_and_a_leading_byte_order_mark_is_skipped) {
  using namespace std::string_view_literals;
  // The sv suffix keeps the length, without which the case holding \x00 would be cut short. A
  // carriage return inside a line does not end it and is quoted as \r. In the case with \x02 the
  // message shows the script's own backslash followed by the escaped byte. A byte-order mark on
  // the second line belongs to the word it touches and is quoted unescaped.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Fill\rRect 1 2 3 4\n"sv, "unknown entry or directive 'Fill\\rRect'"sv},
      {"SetColor 1\x00\x1B\x7F\n"sv, "expected a number, found '1\\x00\\x1B\\x7F'"sv},
      {"SetColor \x01\t\n"sv, "expected a number, found '\\x01'"sv},
      {"DrawCText 0 \"a\\\n\" 0 0\n"sv, "unterminated string literal"sv},
      {"DrawCText 0 \"a\\\x02\" 0 0\n"sv, "unknown escape '\\\\x02'"sv},
      {"SetColor 1\n\xEF\xBB\xBFSetColor 2\n"sv,
       "unknown entry or directive '\xEF\xBB\xBFSetColor'"sv},
  };
  for (const auto& [text, message] : cases) {
    Result<Script> r = ParseScript(text, "bad.calls");
    ASSERT_FALSE(r.ok()) << text;
    // Only the beginning is compared, so a message may go on after the quoted text.
    EXPECT_EQ(r.error().message.substr(0, message.size()), message);
    EXPECT_EQ(r.error().text().find_first_of("\r\n"), std::string::npos) << r.error().text();
  }
  Result<Script> bom = ParseScript("\xEF\xBB\xBFSetColor 1\nSetColor 2\n", "bom.calls");
  ASSERT_TRUE(bom.ok()) << bom.error().text();
  ASSERT_EQ(bom->statements.size(), 2u);
  EXPECT_EQ(bom->statements[0].entry->name, "SetColor");
  // Skipping the mark leaves the line count untouched.
  EXPECT_EQ(bom->statements[1].line, 2);
}

TEST(ScriptTest, string_longer_than_its_length_byte_is_an_error) {
  // 255 is the largest count one length byte can hold. The 256-byte text below fails for the
  // relative entry too, and on the second line, where it stands.
  const std::string ok = "DrawText \"" + std::string(255, 'a') + "\" 0 0\n";
  EXPECT_TRUE(ParseScript(ok, "s").ok());
  const std::string tooLong = "SetColor 1\nDrawTextRel \"" + std::string(256, 'a') + "\" 0 0\n";
  Result<Script> r = ParseScript(tooLong, "s");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().line, 2);
  EXPECT_NE(r.error().message.find("256 bytes is too long"), std::string::npos);
  // A NUL-terminated string has no length byte and no such limit.
  EXPECT_TRUE(ParseScript("DrawCText 0 \"" + std::string(300, 'a') + "\" 0 0\n", "s").ok());
}

TEST(ScriptTest, numbers_are_words_in_twos_complement) {
  // A word keeps only its bit pattern: -1 and 65535 both become 0xFFFF, and -32768 becomes 0x8000.
  // Leading zeros and -0 are accepted, and hexadecimal digits may be of either case.
  Result<Script> r = ParseScript("Line -1 -32768 65535 0x8001\nLine 0x0105 007 -0 0xffFF\n", "s");
  ASSERT_TRUE(r.ok()) << r.error().text();
  ASSERT_EQ(r->statements.size(), 2u);
  // Checks the form of each argument before collecting its number, so a value read from an
  // argument of another form would not go unnoticed.
  const auto words = [&](int s) {
    std::vector<u16> w;
    for (const ScriptArg& a : r->statements[s].args) {
      EXPECT_EQ(a.form, ScriptArg::Form::Number);
      w.push_back(a.number);
    }
    return w;
  };
  EXPECT_EQ(words(0), (std::vector<u16>{0xFFFF, 0x8000, 0xFFFF, 0x8001}));
  EXPECT_EQ(words(1), (std::vector<u16>{0x0105, 7, 0, 0xFFFF}));
}

TEST(ScriptTest, string_literals_take_the_form_their_argument_kind_needs) {
  Result<Script> r = ParseScript(
      "DrawText \"a\\\\b\\\"\" 0 0      # length byte in front\n"
      "DrawCTextRel 0 \"\\n\\r\\t\\0\\x7F\\xfe#\" 0 0\n"
      "PutImageRel \"\\xAA\\x55\" 0 0 1 1 8 2 0\n",
      "s");
  ASSERT_TRUE(r.ok()) << r.error().text();
  ASSERT_EQ(r->statements.size(), 3u);
  EXPECT_EQ(r->statements[0].entry->name, "DrawText");
  // The source holds two escapes, so the text is the four bytes a, backslash, b and quote, and the
  // length byte counts them after unescaping.
  EXPECT_EQ(r->statements[0].args[0].bytes, (std::vector<u8>{4, 'a', '\\', 'b', '"'}));
  // An escaped zero inside the text is kept, and the closing zero is still added after it. The #
  // is text because it stands between quotes.
  EXPECT_EQ(r->statements[1].args[1].bytes,
            (std::vector<u8>{0x0A, 0x0D, 0x09, 0x00, 0x7F, 0xFE, '#', 0}));
  // Image bytes get neither a length byte nor a closing zero.
  EXPECT_EQ(r->statements[2].args[0].bytes, (std::vector<u8>{0xAA, 0x55}));
}

TEST(ScriptTest, far_address_forms_and_blocks) {
  Result<Script> r = ParseScript(
      "\tdata pts 1 -1 255 \"ab\" -128\n"
      "words w 0x1234 -2 65535\n"
      "PlotPoints 2 @pts\n"
      "plotpoints 2 b000:00fF\n"
      "OPENGRAPHICS * 2 @w\n"
      "init 0xA55A\n",
      "s");
  ASSERT_TRUE(r.ok()) << r.error().text();
  ASSERT_EQ(r->blocks.size(), 2u);
  // In a data block each number takes one byte, so -1 and 255 are both 0xFF and -128 is 0x80. A
  // string adds its characters with nothing before or after them.
  EXPECT_EQ(r->blocks[0].bytes, (std::vector<u8>{1, 0xFF, 0xFF, 'a', 'b', 0x80}));
  // Numbers in a words block take two bytes, low byte first: 0x1234 is stored as 34 12 and -2 as
  // FE FF.
  EXPECT_EQ(r->blocks[1].bytes, (std::vector<u8>{0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF}));
  const std::vector<Statement>& s = r->statements;
  // Block definitions are statements as well as entries in the block list, so the two definitions,
  // three calls and one init make six.
  ASSERT_EQ(s.size(), 6u);
  EXPECT_EQ(s[0].kind, Statement::Kind::Block);
  EXPECT_EQ(s[2].args[1].form, ScriptArg::Form::Block);
  // The argument holds the block's position in the block list, not its name.
  EXPECT_EQ(s[2].args[1].block, 0);
  // Entry names are matched without regard to case, and the statement points at the table's row
  // with its own spelling.
  EXPECT_EQ(s[3].entry->name, "PlotPoints");
  EXPECT_EQ(s[3].args[1].form, ScriptArg::Form::Address);
  EXPECT_EQ(s[3].args[1].address, (FarPtr{0xB000, 0x00FF}));
  EXPECT_EQ(s[4].entry->name, "OpenGraphics");
  EXPECT_EQ(s[4].args[0].form, ScriptArg::Form::Cell);
  // An argument the entry writes through may name a block in place of a cell.
  EXPECT_EQ(s[4].args[2].block, 1);
  EXPECT_EQ(s[5].kind, Statement::Kind::Init);
  EXPECT_EQ(s[5].magic, 0xA55A);
  EXPECT_EQ(s[5].line, 6);
}

TEST(ScriptTest, comments_blank_lines_and_empty_text_give_no_statements) {
  Result<Script> r = ParseScript("# only a comment\n\n   \t \n#Line 0 0 1 1\n", "s");
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r->statements.empty());
  EXPECT_TRUE(ParseScript("", "s").ok());
  // A # directly after a number starts a comment without a space before it, while the one between
  // quotes stays text.
  Result<Script> hash = ParseScript("DrawCText 0 \"#1\" 0 0#comment\n", "s");
  ASSERT_TRUE(hash.ok()) << hash.error().text();
  EXPECT_EQ(hash->statements[0].args[1].bytes, (std::vector<u8>{'#', '1', 0}));
}

}  // namespace
}  // namespace pc98drv::internal

namespace pc98drv::internal {
namespace {

// Random texts from pieces that the lexer treats specially: every one parses or names a line of
// the text, and nothing reads past its end (the sanitizer build watches).
TEST(ScriptTest, random_texts_parse_or_fail_on_one_of_their_lines) {
  // The pieces are joined without separators, so they also merge into new words, and cut-off forms
  // such as \x4 or an open quote can land at the very end of the text.
  const char* pieces[] = {"Line", "data", "words",    "init",        "@",        "@a",        "*",
                          "\"",   "\\",   "\\x",      "\\x4",        "#",        " ",         "\t",
                          "\n",   "\r",   "0x",       "-",           "65535",    "A800:0000", "a",
                          "1",    "-128", "DrawText", "PutImageRel", "\"ab\\\"", ":"};
  // The fixed seed and the generator's standardized sequence give the same texts in each run, so a
  // failure can be repeated.
  std::mt19937 rng(2026);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    // Zero to 23 pieces; zero gives the empty text.
    const int n = static_cast<int>(rng() % 24);
    for (int i = 0; i < n; ++i) text += pieces[rng() % std::size(pieces)];
    // One more than the newlines, so that an error on a last line without a newline is in range. A
    // lone carriage return does not count as a line.
    const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    Result<Script> r = ParseScript(text, "r");
    if (!r.ok()) {
      EXPECT_GE(r.error().line, 1) << text;
      EXPECT_LE(r.error().line, lines) << text;
    }
  }
}

}  // namespace
}  // namespace pc98drv::internal
