//===- LexerTest.cpp - Token rules of the raw lexer -----------------------===//

#include "LexerTestSupport.h"

#include "gtest/gtest.h"

using namespace quorl;
using namespace quorl::lextest;

namespace {

// Checks how raw text is cut into tokens under different language presets. The larger tests are
// tables: a Case row gives a preset, modifier bits, an input and the expected token list, and
// runCases lexes the input through lexToString and compares the two strings. Tests that need
// positions, pointers or a repeated end of file build a Lexer over a local string and pull tokens
// one at a time with LexFromRawLexer, so that string has to outlive the lexer. The last two tests
// call static functions of Lexer and need no lexer object. No state is shared between tests.
struct Case {
  Preset P;
  unsigned Mods;
  // A std::string and not a C string, because some rows hold a NUL byte. Those rows pass an
  // explicit length: "a\0 \nb" with 5 keeps its five bytes, while the plain literal would end
  // after "a".
  std::string Input;
  // Tokens are joined by " | ", and their text is escaped but quotes are not, so ''a'' is the
  // token 'a' inside the outer quotes. Escaping doubles a backslash and the C++ literal doubles it
  // again: one input backslash is written as four here, and one input newline as "\\n". The
  // letters after the text are the token's flags; L, for example, stands on the first token of a
  // line.
  std::string Expected;
};

// Uses EXPECT and not ASSERT, so one failing row does not hide the rows after it. The input is
// printed escaped because the expected string alone does not show which row failed. The tables
// pass mode 2, in which whitespace and comments come out as tokens and an expected list accounts
// for the whole input.
void runCases(const std::vector<Case> &Cases, unsigned Mode) {
  for (const Case &C : Cases)
    EXPECT_EQ(C.Expected, lexToString(C.Input, makeOptions(C.P, C.Mods), Mode))
        << "input: '" << escape(C.Input) << "'";
}

// A run that starts with a space or tab ends before a newline, but a run that starts with a
// newline, form feed or NUL takes in the blanks after it. So "a \n b" gives ' ' and then '\n ' as
// two tokens. The newline that ends a line comment is not part of the comment, and a block comment
// that never closes comes back as unknown up to the end of the buffer.
TEST(LexerTest, WhitespaceAndComments) {
  runCases(
      {
          {CXX17, None, "a \n b",
           "raw_identifier 'a' L | unknown ' ' | unknown '\\n ' | "
           "raw_identifier 'b' L | end_of_file ''"},
          {CXX17, None, "x//c\ny",
           "raw_identifier 'x' L | comment '//c' | unknown '\\n' | "
           "raw_identifier 'y' L | end_of_file ''"},
          // An escaped newline continues a line comment.
          {CXX17, None, "//a\\\nb\nc",
           "comment '//a\\\\\\nb' LC | unknown '\\n' | raw_identifier 'c' L | "
           "end_of_file ''"},
          // Blanks between the backslash and the newline still splice.
          {CXX17, None, "//a\\  \r\nb",
           "comment '//a\\\\  \\r\\nb' LC | end_of_file ''"},
          {CXX17, None, "/* open",
           "unknown '/* open' L | end_of_file ''"},
          {CXX17, None, "/**/x/*/ */",
           "comment '/**/' L | raw_identifier 'x' | comment '/*/ */' | "
           "end_of_file ''"},
          // "/*/" does not close; an escaped newline between * and / does.
          {CXX17, None, "/*/",
           "unknown '/*/' L | end_of_file ''"},
          {CXX17, None, "/* a *\\\n/b",
           "comment '/* a *\\\\\\n/' L | raw_identifier 'b' | end_of_file ''"},
          // Runs of spaces and tabs stop at any other byte.
          {CXX17, None, " \t\f\v\n x",
           "unknown ' \\t' L | unknown '\\x0c\\x0b\\n ' S | "
           "raw_identifier 'x' L | end_of_file ''"},
          // A NUL inside the buffer is whitespace with what follows it.
          {CXX17, None, std::string("a\0 \nb", 5),
           "raw_identifier 'a' L | unknown '\\x00 \\n' S | "
           "raw_identifier 'b' L | end_of_file ''"},
          // Outside line-comment languages "//*" is a slash and a comment.
          {C89, None, "a//*b*/\n",
           "raw_identifier 'a' L | slash '/' | comment '/*b*/' | "
           "unknown '\\n' | end_of_file ''"},
          {C89, None, "//x\n",
           "comment '//x' L | unknown '\\n' | end_of_file ''"},
          // Line ends and blanks between the star and the slash.
          {CXX17, None, "/* *\\\r\n/x",
           "comment '/* *\\\\\\r\\n/' L | raw_identifier 'x' | "
           "end_of_file ''"},
          {CXX17, None, "/* *\\ \n/x",
           "comment '/* *\\\\ \\n/' L | raw_identifier 'x' | "
           "end_of_file ''"},
          {CXX17, None, "/* *\\\n\n/x",
           "unknown '/* *\\\\\\n\\n/x' L | end_of_file ''"},
          {CXX14, Trigraphs, "/* *?\?/\n/x",
           "comment '/* *?\?/\\n/' L | raw_identifier 'x' | "
           "end_of_file ''"},
          {CXX14, None, "/* *?\?/\n/x",
           "unknown '/* *?\?/\\n/x' L | end_of_file ''"},
          {CXX17, None, "", "end_of_file ''"},
          {CXX17, None, "\n", "unknown '\\n' L | end_of_file ''"},
      },
      2);
}

// Calls lexToString directly because the modes differ here while the text stays the same. What is
// skipped survives only as flags on the next token that is returned.
TEST(LexerTest, SkippingModes) {
  // Mode 0 keeps neither comments nor whitespace; mode 1 keeps comments.
  const std::string Text = "a /* c */ b // d\n  c";
  // The dropped comment leaves just a leading space on b. For c the skipped text holds a newline
  // and then two blanks, so it carries both L and S. In mode 2 the blanks would be a token of
  // their own, and a token after them carries only L.
  EXPECT_EQ("raw_identifier 'a' L | raw_identifier 'b' S | "
            "raw_identifier 'c' LS | end_of_file ''",
            lexToString(Text, makeOptions(CXX17), 0));
  // A kept comment is a token like the others and has its own leading space flag. The blanks
  // around it are still skipped, which is why b is marked S here as well.
  EXPECT_EQ("raw_identifier 'a' L | comment '/* c */' S | "
            "raw_identifier 'b' S | comment '// d' S | "
            "raw_identifier 'c' LS | end_of_file ''",
            lexToString(Text, makeOptions(CXX17), 1));
  // An unterminated block comment is dropped when whitespace is not kept.
  EXPECT_EQ("raw_identifier 'a' L | end_of_file ''",
            lexToString("a /* x", makeOptions(CXX17), 0));
  EXPECT_EQ("raw_identifier 'a' L | end_of_file ''",
            lexToString("a /* x", makeOptions(CXX17), 1));
}

// The longest punctuator the language knows wins, read from the left: "<<<>>>" is '<<', '<', '>>',
// '>'. What counts as known depends on the preset, so "->*" is one token in C++17 but '->' and '*'
// in C99, and "<=>" splits before C++20.
TEST(LexerTest, Punctuators) {
  // "<::" is the exception to the longest match. With digraphs on, C++03 takes '<:' and leaves
  // ':', while C++11 gives '<' and '::' when the next character is neither ':' nor '>', as with
  // the b here. Two dots stay two periods because an ellipsis needs three, and in "....5" the
  // fourth dot begins the number '.5'. A backslash before a blank with no line break after it is
  // no splice and stands alone.
  runCases(
      {
          {CXX20, None, "<=>", "less_equal_greater '<=>' L | end_of_file ''"},
          {CXX17, None, "<=>",
           "less_equal '<=' L | greater '>' | end_of_file ''"},
          {CXX17, None, "a<::b",
           "raw_identifier 'a' L | less '<' | colon_colon '::' | "
           "raw_identifier 'b' | end_of_file ''"},
          {CXX11, Digraphs, "a<::b",
           "raw_identifier 'a' L | less '<' | colon_colon '::' | "
           "raw_identifier 'b' | end_of_file ''"},
          {CXX03, Digraphs, "a<::b",
           "raw_identifier 'a' L | left_bracket '<:' | colon ':' | "
           "raw_identifier 'b' | end_of_file ''"},
          {CXX11, Digraphs, "<%%>%:%:%:",
           "left_brace '<%' L | right_brace '%>' | hash_hash '%:%:' | "
           "hash '%:' | end_of_file ''"},
          {CXX11, None, "<%%:",
           "less '<' L | percent '%' | percent '%' | colon ':' | "
           "end_of_file ''"},
          {CXX17, None, "..",
           "period '.' L | period '.' | end_of_file ''"},
          {CXX17, None, "....5",
           "ellipsis '...' L | numeric_constant '.5' | end_of_file ''"},
          {CXX17, None, "->*.*::",
           "arrow_star '->*' L | period_star '.*' | colon_colon '::' | "
           "end_of_file ''"},
          {C99, None, "->*.*::",
           "arrow '->' L | star '*' | period '.' | star '*' | colon ':' | "
           "colon ':' | end_of_file ''"},
          {CXX17, None, "<<=>>=<<<>>>",
           "less_less_equal '<<=' L | greater_greater_equal '>>=' | "
           "less_less '<<' | less '<' | greater_greater '>>' | "
           "greater '>' | end_of_file ''"},
          {CXX17, None, "&&&=|||=^=!===",
           "ampersand_ampersand '&&' L | ampersand_equal '&=' | "
           "pipe_pipe '||' | pipe_equal '|=' | caret_equal '^=' | "
           "exclaim_equal '!=' | equal_equal '==' | end_of_file ''"},
          {CXX17, None, "++--+=-=*=/=%=##",
           "plus_plus '++' L | minus_minus '--' | plus_equal '+=' | "
           "minus_equal '-=' | star_equal '*=' | slash_equal '/=' | "
           "percent_equal '%=' | hash_hash '##' | end_of_file ''"},
          {CXX17, MS, "#@x", "hash_at '#@' L | raw_identifier 'x' | "
                             "end_of_file ''"},
          {CXX17, None, "#@", "hash '#' L | unknown '@' | end_of_file ''"},
          {CXX17, ObjC, "@x", "at '@' L | raw_identifier 'x' | "
                              "end_of_file ''"},
          // A line splice inside a punctuator.
          {CXX17, None, "-\\\n>",
           "arrow '-\\\\\\n>' LC | end_of_file ''"},
          // Raw mode handles no directive.
          {CXX17, None, "#define X\n",
           "hash '#' L | raw_identifier 'define' | unknown ' ' | "
           "raw_identifier 'X' | unknown '\\n' | end_of_file ''"},
          {CXX17, None, "`\x01\x7f",
           "unknown '`' L | unknown '\\x01' | unknown '\\x7f' | "
           "end_of_file ''"},
          {CXX17, None, "\\ x",
           "unknown '\\\\' L | unknown ' ' | raw_identifier 'x' | "
           "end_of_file ''"},
      },
      2);
}

// A number token is cut by the loose preprocessing rule, not by whether it has a value, so
// "1.2.3e" and "0xZZ_y" are single tokens. A sign is taken in after an exponent letter: "0x1e+1"
// is one token, except under Microsoft extensions, where a hexadecimal number ends before the
// plus.
TEST(LexerTest, Numbers) {
  // A quote between digits joins them only from C++14 on. In C++11 "1'000" ends the number after
  // 1, and the quote then opens a character literal that never closes, hence the unknown token
  // '000.
  runCases(
      {
          {CXX17, None, "1e+5", "numeric_constant '1e+5' L | end_of_file ''"},
          {CXX17, None, "0x1e+1",
           "numeric_constant '0x1e+1' L | end_of_file ''"},
          {CXX17, MS, "0x1e+1",
           "numeric_constant '0x1e' L | plus '+' | numeric_constant '1' | "
           "end_of_file ''"},
          {CXX17, None, "0x1p-3", "numeric_constant '0x1p-3' L | "
                                  "end_of_file ''"},
          // Before C99 and C++17 "p-" continues only a hexadecimal number
          // without "_".
          {CXX14, None, "1p-3",
           "numeric_constant '1p' L | minus '-' | numeric_constant '3' | "
           "end_of_file ''"},
          {CXX14, None, "0x1_p-3",
           "numeric_constant '0x1_p' L | minus '-' | numeric_constant '3' | "
           "end_of_file ''"},
          {CXX17, None, "0x1_p-3",
           "numeric_constant '0x1_p-3' L | end_of_file ''"},
          {C99, None, "1p-3", "numeric_constant '1p-3' L | end_of_file ''"},
          {CXX14, None, "1'000",
           "numeric_constant '1'000' L | end_of_file ''"},
          {CXX11, None, "1'000",
           "numeric_constant '1' L | unknown ''000' | "
           "end_of_file ''"},
          {CXX17, None, "1.2.3e", "numeric_constant '1.2.3e' L | "
                                  "end_of_file ''"},
          {CXX17, None, "0xZZ_y", "numeric_constant '0xZZ_y' L | "
                                  "end_of_file ''"},
          {CXX17, None, "1\\\n2", "numeric_constant '1\\\\\\n2' LC | "
                                  "end_of_file ''"},
      },
      2);
}

// A character that may not appear in a name still forms one token of its full UTF-8 length, such
// as the two bytes of U+00A0. Bytes that do not decode come out one at a time: "a\xE2\x82" gives
// a, then two unknown tokens of one byte each. A byte sequence cut short therefore never joins the
// name before it.
TEST(LexerTest, Identifiers) {
  runCases(
      {
          {CXX17, None, "a$b", "raw_identifier 'a$b' L | end_of_file ''"},
          {CXX17, NoDollar, "a$b",
           "raw_identifier 'a' L | unknown '$' | raw_identifier 'b' | "
           "end_of_file ''"},
          // Backslash, two spaces, CR, LF: one splice of five bytes.
          {CXX17, None, "ab\\  \r\ncd",
           "raw_identifier 'ab\\\\  \\r\\ncd' LC | end_of_file ''"},
          {CXX17, None, "caf\xC3\xA9 x",
           "raw_identifier 'caf\\xc3\\xa9' L | unknown ' ' | "
           "raw_identifier 'x' | end_of_file ''"},
          {CXX17, None, "\\u00e9x",
           "raw_identifier '\\\\u00e9x' LN | end_of_file ''"},
          {CXX17, None, "a\\U000000e9",
           "raw_identifier 'a\\\\U000000e9' LN | end_of_file ''"},
          // Below U+00A0 a name is refused, and the escape is one token.
          {CXX17, None, "\\u0041", "unknown '\\\\u0041' LN | end_of_file ''"},
          {CXX17, None, "\\u12", "unknown '\\\\' L | raw_identifier 'u12' | "
                                 "end_of_file ''"},
          {C89, None, "\\u00e9", "unknown '\\\\' L | raw_identifier 'u00e9' | "
                                 "end_of_file ''"},
          // Raw lexers see no Unicode whitespace.
          {CXX17, None, "\xC2\xA0", "unknown '\\xc2\\xa0' L | end_of_file ''"},
          {CXX17, None, "\xFF", "unknown '\\xff' L | end_of_file ''"},
          {CXX17, None, "\xC3", "unknown '\\xc3' L | end_of_file ''"},
          {CXX17, None, "a\xE2\x82", "raw_identifier 'a' L | "
                                     "unknown '\\xe2' | unknown '\\x82' | "
                                     "end_of_file ''"},
          // A combining mark cannot start a C++11 identifier.
          {CXX17, None, "\xCC\x80", "unknown '\\xcc\\x80' L | end_of_file ''"},
          {CXX17, None, "x\xCC\x80", "raw_identifier 'x\\xcc\\x80' L | "
                                     "end_of_file ''"},
          // C99 refuses digits of other scripts at the start only.
          {C99, None, "\xD9\xA0", "unknown '\\xd9\\xa0' L | end_of_file ''"},
          {C99, None, "x\xD9\xA0", "raw_identifier 'x\\xd9\\xa0' L | "
                                   "end_of_file ''"},
          {CXX17, None, "LR uR u8 U8",
           "raw_identifier 'LR' L | unknown ' ' | raw_identifier 'uR' | "
           "unknown ' ' | raw_identifier 'u8' | unknown ' ' | "
           "raw_identifier 'U8' | end_of_file ''"},
      },
      2);
}

// A literal that is empty where it may not be, or that never closes, becomes unknown instead of a
// constant. An open quoted literal stops before the newline, so "'a\nb" still yields the newline
// and b. A prefix counts only where the preset has that literal: u8'a' is one token in C++17, but
// a name and a character constant in C++14.
TEST(LexerTest, Literals) {
  // A raw string closes only at ")" plus its own delimiter plus a quote, so in R"x(a)"b)x" the
  // first )" is content. When the delimiter is too long or holds a blank, the unknown token runs
  // through the next quote, and lexing goes on after it, as the y row shows. With no further quote
  // it runs to the end of the buffer.
  runCases(
      {
          {CXX11, None, "'a'", "char_constant ''a'' L | end_of_file ''"},
          {CXX11, None, "''", "unknown '''' L | end_of_file ''"},
          {CXX11, None, "'a\nb",
           "unknown ''a' L | unknown '\\n' | raw_identifier 'b' L | "
           "end_of_file ''"},
          {CXX11, None, "'\\''", "char_constant ''\\\\''' L | "
                                 "end_of_file ''"},
          {CXX11, None, "\"a\\\"b\"", "string_literal '\"a\\\\\"b\"' L | "
                                      "end_of_file ''"},
          {CXX11, None, "\"abc", "unknown '\"abc' L | end_of_file ''"},
          {CXX11, None, "\"ab\\", "unknown '\"ab\\\\' L | end_of_file ''"},
          {CXX11, None, std::string("\"a\0b\"", 5),
           "string_literal '\"a\\x00b\"' L | end_of_file ''"},
          {CXX17, None, "u8'a'", "utf8_char_constant 'u8'a'' L | "
                                 "end_of_file ''"},
          {CXX14, None, "u8'a'", "raw_identifier 'u8' L | "
                                 "char_constant ''a'' | end_of_file ''"},
          {CXX11, None, "L'a' L\"a\" u'a' u\"a\" U'a' U\"a\" u8\"a\"",
           "wide_char_constant 'L'a'' L | unknown ' ' | "
           "wide_string_literal 'L\"a\"' | unknown ' ' | "
           "utf16_char_constant 'u'a'' | unknown ' ' | "
           "utf16_string_literal 'u\"a\"' | unknown ' ' | "
           "utf32_char_constant 'U'a'' | unknown ' ' | "
           "utf32_string_literal 'U\"a\"' | unknown ' ' | "
           "utf8_string_literal 'u8\"a\"' | end_of_file ''"},
          {CXX03, None, "u'a' L'a'",
           "raw_identifier 'u' L | char_constant ''a'' | unknown ' ' | "
           "wide_char_constant 'L'a'' | end_of_file ''"},
          {CXX11, None, "R\"x(a)\"b)x\"",
           "string_literal 'R\"x(a)\"b)x\"' L | end_of_file ''"},
          {CXX03, None, "R\"(a)\"",
           "raw_identifier 'R' L | string_literal '\"(a)\"' | "
           "end_of_file ''"},
          {CXX11, None, "LR\"(a)\" uR\"(a)\" UR\"(a)\" u8R\"(a)\"",
           "wide_string_literal 'LR\"(a)\"' L | unknown ' ' | "
           "utf16_string_literal 'uR\"(a)\"' | unknown ' ' | "
           "utf32_string_literal 'UR\"(a)\"' | unknown ' ' | "
           "utf8_string_literal 'u8R\"(a)\"' | end_of_file ''"},
          // Sixteen delimiter characters are allowed, seventeen are not.
          {CXX11, None, "R\"0123456789abcdef(x)0123456789abcdef\"",
           "string_literal 'R\"0123456789abcdef(x)0123456789abcdef\"' L | "
           "end_of_file ''"},
          {CXX11, None, "R\"0123456789abcdefg(x)0123456789abcdefg\" y",
           "unknown 'R\"0123456789abcdefg(x)0123456789abcdefg\"' L | "
           "unknown ' ' | raw_identifier 'y' | end_of_file ''"},
          {CXX11, None, "R\"a b(x)a b\"",
           "unknown 'R\"a b(x)a b\"' L | end_of_file ''"},
          {CXX11, None, "R\"a b", "unknown 'R\"a b' L | end_of_file ''"},
          // No splice is removed inside a raw string.
          {CXX11, None, "R\"(a\\\nb)\"",
           "string_literal 'R\"(a\\\\\\nb)\"' L | end_of_file ''"},
          {CXX11, None, "R\"(abc", "unknown 'R\"(abc' L | end_of_file ''"},
          {CXX11, None, "R\\\n\"(a)\"",
           "string_literal 'R\\\\\\n\"(a)\"' LC | end_of_file ''"},
      },
      2);
}

// From C++11 on, a suffix that begins with an underscore or a non-ASCII letter joins the literal.
// Other names join only if they are known library suffixes, from C++14 on and as a whole: "a"sv is
// one token, but "a"svx is a string and the name svx. The s suffix belongs to strings, so 'a's
// splits.
TEST(LexerTest, UserDefinedSuffixes) {
  runCases(
      {
          {CXX11, None, "\"a\"_x", "string_literal '\"a\"_x' LU | "
                                   "end_of_file ''"},
          {CXX11, None, "\"a\"x",
           "string_literal '\"a\"' L | raw_identifier 'x' | end_of_file ''"},
          {CXX14, None, "\"a\"s \"a\"sv \"a\"min \"a\"svx",
           "string_literal '\"a\"s' LU | unknown ' ' | "
           "string_literal '\"a\"sv' U | unknown ' ' | "
           "string_literal '\"a\"min' U | unknown ' ' | "
           "string_literal '\"a\"' | raw_identifier 'svx' | end_of_file ''"},
          {CXX11, None, "\"a\"s",
           "string_literal '\"a\"' L | raw_identifier 's' | end_of_file ''"},
          {CXX14, None, "'a's",
           "char_constant ''a'' L | raw_identifier 's' | end_of_file ''"},
          {CXX11, None, "'a'_y", "char_constant ''a'_y' LU | end_of_file ''"},
          {CXX03, None, "\"a\"_x",
           "string_literal '\"a\"' L | raw_identifier '_x' | end_of_file ''"},
          {C11, None, "\"a\"_x",
           "string_literal '\"a\"' L | raw_identifier '_x' | end_of_file ''"},
          {CXX11, None, "\"a\"\xC3\xA9", "string_literal '\"a\"\\xc3\\xa9' LU | "
                                         "end_of_file ''"},
      },
      2);
}

// The "?\?" spelling keeps the compiler of this test from seeing a trigraph itself. Since \? is
// just a question mark, "?\?=" is three bytes at run time. Keep that form in new rows.
TEST(LexerTest, LineSplicesAndTrigraphs) {
  // Line starts follow the spliced text. In "a\\\n b" the newline is escaped, so b has no L. In
  // "a?\?/\nb" without trigraphs the newline is real, and b has it. The splice at the very end
  // gets a token of its own, since in mode 2 its two bytes would otherwise belong to none.
  runCases(
      {
          {CXX17, None, "?\?=", "question '?' L | question '?' | equal '=' | "
                               "end_of_file ''"},
          {CXX14, Trigraphs, "?\?=x", "hash '?\?=' LC | raw_identifier 'x' | "
                                     "end_of_file ''"},
          // The trigraph backslash splices lines too.
          {CXX14, Trigraphs, "a?\?/\nb", "raw_identifier 'a?\?/\\nb' LC | "
                                         "end_of_file ''"},
          {CXX14, None, "a?\?/\nb",
           "raw_identifier 'a' L | question '?' | question '?' | slash '/' | "
           "unknown '\\n' | raw_identifier 'b' L | end_of_file ''"},
          // A splice before whitespace belongs to the whitespace token.
          {CXX17, None, "a\\\n b",
           "raw_identifier 'a' L | unknown '\\\\\\n ' SC | raw_identifier 'b' "
           "| end_of_file ''"},
          // A splice at the very end is returned before the end of file.
          {CXX17, None, "a\\\n",
           "raw_identifier 'a' L | unknown '\\\\\\n' C | end_of_file ''"},
          {CXX17, None, "\\\n\\\n", "unknown '\\\\\\n\\\\\\n' LC | "
                                    "end_of_file ''"},
      },
      2);
}

TEST(LexerTest, EndOfFile) {
  // Ctrl-Z ends the stream under Microsoft extensions; the end of file
  // lies at the buffer end, not at the byte.
  std::string Text = "a\x1a b";
  // The arguments after the options are the buffer start, the position to begin at and the buffer
  // end. Locations count from the start, so token offsets are TestFileOffset plus an index into
  // Text.
  Lexer L(SourceLocation::getFileLoc(TestFileOffset), makeOptions(CXX17, MS),
          Text.data(), Text.data(), Text.data() + Text.size());
  // With whitespace kept, the blank after the Ctrl-Z would show up as a token if lexing went on
  // past that byte.
  L.setExtendedTokenMode(2);
  Token T;
  L.LexFromRawLexer(T);
  EXPECT_TRUE(T.is(tok::raw_identifier));
  // Asking again after the end must give the same answer, because a caller may look ahead more
  // than once.
  for (int I = 0; I != 3; ++I) {
    L.LexFromRawLexer(T);
    EXPECT_TRUE(T.is(tok::end_of_file));
    // Text has four bytes, so the end lies at TestFileOffset + 4, although the Ctrl-Z that caused
    // it is at index 1.
    EXPECT_EQ(TestFileOffset + Text.size(), T.getLocation().getRawEncoding());
    EXPECT_EQ(0u, T.getLength());
    EXPECT_EQ(0u, T.getFlags());
  }
  // Without Microsoft extensions the same byte is an unknown token and b is still reached.
  EXPECT_EQ("raw_identifier 'a' L | unknown '\\x1a' | unknown ' ' | "
            "raw_identifier 'b' | end_of_file ''",
            lexToString(Text, makeOptions(CXX17)));
}

// The mark at the buffer start is skipped without a token but still counts in offsets: x has index
// 3, the blank 4 and the second mark 5 to 7.
TEST(LexerTest, ByteOrderMarkAndStartPosition) {
  std::string Text = "\xEF\xBB\xBFx \xEF\xBB\xBF";
  Lexer L(SourceLocation::getFileLoc(TestFileOffset), makeOptions(CXX17),
          Text.data(), Text.data(), Text.data() + Text.size());
  L.setExtendedTokenMode(2);
  Token T;
  L.LexFromRawLexer(T);
  EXPECT_TRUE(T.is(tok::raw_identifier));
  EXPECT_EQ(TestFileOffset + 3, T.getLocation().getRawEncoding());
  // The skipped mark must not cost the first real token its line start flag.
  EXPECT_TRUE(T.isAtStartOfLine());
  // The first of these two calls returns the blank, which mode 2 keeps; the second returns the
  // mark that is checked below.
  L.LexFromRawLexer(T);
  L.LexFromRawLexer(T);
  // A mark later in the text is no mark: U+FEFF is an identifier
  // character of C++ 2011.
  EXPECT_TRUE(T.is(tok::raw_identifier));
  EXPECT_EQ(TestFileOffset + 5, T.getLocation().getRawEncoding());
  EXPECT_EQ(3u, T.getLength());

  // A lexer started at a later position keeps counting from the buffer
  // start, and skips no mark there.
  std::string Text2 = "ab\xEF\xBB\xBF";
  Lexer L2(SourceLocation::getFileLoc(TestFileOffset), makeOptions(CXX17),
           Text2.data(), Text2.data() + 2, Text2.data() + Text2.size());
  L2.LexFromRawLexer(T);
  EXPECT_TRUE(T.is(tok::raw_identifier));
  EXPECT_EQ(3u, T.getLength());
  EXPECT_EQ(TestFileOffset + 2, T.getLocation().getRawEncoding());
  // The first token of a new lexer counts as the start of a line even when other text stands
  // before it in the buffer, here "ab".
  EXPECT_TRUE(T.isAtStartOfLine());
}

// Compares addresses, not text: tokens point into the caller's buffer and hold no copy, so their
// data pointers are valid only as long as Text is. The mode is left at its default, so blanks and
// the comment are skipped and five calls reach the end. The indexes are 0 for id, 3 for 12 and 6
// for the string.
TEST(LexerTest, DataPointers) {
  std::string Text = "id 12 \"s\" + //c";
  Lexer L(SourceLocation::getFileLoc(TestFileOffset), makeOptions(CXX17),
          Text.data(), Text.data(), Text.data() + Text.size());
  Token T;
  L.LexFromRawLexer(T);
  EXPECT_EQ(Text.data(), T.getRawIdentifierData());
  L.LexFromRawLexer(T);
  EXPECT_EQ(Text.data() + 3, T.getLiteralData());
  L.LexFromRawLexer(T);
  EXPECT_EQ(Text.data() + 6, T.getLiteralData());
  L.LexFromRawLexer(T);
  EXPECT_TRUE(T.is(tok::plus));
  EXPECT_TRUE(T.hasLeadingSpace());
  L.LexFromRawLexer(T);
  EXPECT_TRUE(T.is(tok::end_of_file));
  // The trailing comment gave no token but was read, so the lexer stands at the end of the buffer.
  EXPECT_EQ(Text.data() + Text.size(), L.getBufferLocation());
}

TEST(LexerTest, CharacterReader) {
  LangOptions Off = makeOptions(CXX14);
  LangOptions On = makeOptions(CXX14, Trigraphs);
  struct Row {
    const char *Text;
    bool Trigraphs;
    char Char;
    unsigned Size;
  } Rows[] = {
      {"?\?=", false, '?', 1}, {"?\?=", true, '#', 3},
      {"\\x", false, '\\', 1}, {"\\  \r\nx", false, 'x', 6},
      {"\\\n\\\nx", false, 'x', 5}, {"\\\n\rx", false, 'x', 4},
      {"\\\n\nx", false, '\n', 3}, {"?\?/\nx", true, 'x', 5},
      {"?\?/\nx", false, '?', 1}, {"\\ y", false, '\\', 1},
  };
  for (const Row &R : Rows) {
    unsigned Size = 0;
    char C = Lexer::getCharAndSizeNoWarn(R.Text, Size, R.Trigraphs ? On : Off);
    EXPECT_EQ(R.Char, C) << escape(R.Text);
    EXPECT_EQ(R.Size, Size) << escape(R.Text);
  }
  // The pointer stands just after the backslash, which is not counted. The result is the blanks
  // plus one line break, or 0 when there is no line break to escape.
  EXPECT_EQ(0u, Lexer::getEscapedNewLineSize("x"));
  EXPECT_EQ(3u, Lexer::getEscapedNewLineSize(" \t\n"));
  // CR and LF in either order are one break of two bytes, but two equal ones are two breaks, so
  // "\n\n" gives 1.
  EXPECT_EQ(2u, Lexer::getEscapedNewLineSize("\n\r"));
  EXPECT_EQ(1u, Lexer::getEscapedNewLineSize("\n\n"));
  EXPECT_TRUE(Lexer::isHexaLiteral("0x1", Off));
  // The prefix is read character by character through splices, so an X on the next line still
  // counts.
  EXPECT_TRUE(Lexer::isHexaLiteral("0\\\nX", Off));
  EXPECT_FALSE(Lexer::isHexaLiteral("01", Off));
}

// The answer depends on the preset: U+00AA is allowed in C99 but not in C++03, and U+1100 the
// other way round. It does not tell whether the character may begin a name; that is tested through
// whole tokens in Identifiers.
TEST(LexerTest, IsAllowedIDChar) {
  struct Row {
    Preset P;
    uint32_t C;
    bool Allowed;
  } Rows[] = {
      {CXX11, 0x00E9, true},  {CXX11, 0x00D7, false}, {CXX11, 0x10000, true},
      {CXX11, 0xFFFE, false}, {CXX03, 0x00E9, true},  {CXX03, 0x00AA, false},
      {C99, 0x00AA, true},    {C99, 0x00E9, true},    {C99, 0x0E50, true},
      {C99, 0x0E5C, false},   {CXX03, 0x1100, true},  {C99, 0x1100, false},
      {CXX11, '$', true},
  };
  for (const Row &R : Rows)
    EXPECT_EQ(R.Allowed, Lexer::isAllowedIDChar(R.C, makeOptions(R.P)))
        << std::hex << R.C;
}

} // namespace
