//===- FormatTokenLexerTest.cpp - Tokens, whitespace and merges ----------===//
//
// Tables of texts with the tokens the format token lexer makes of them, per
// language; then the whitespace, column and flag fields of single tokens,
// the formatting-off comments, the style's macro lists, and texts that end
// inside a literal the lexer scans by itself.
//
//===----------------------------------------------------------------------===//

#include "FormatTokenTestSupport.h"

#include "gtest/gtest.h"

using namespace quorl;
using namespace quorl::format;
using namespace quorl::format::tokentest;

namespace {

using LK = FormatStyle::LanguageKind;

// One table row: Code is lexed with the default style of Language, and Expected is the describe()
// text of the whole token list. Each entry reads kind'text', followed by :Type when the token has
// been given a type, and the end of file is not listed. The text is escaped once by describe() and
// again by the C++ literal, so a single backslash in a token appears as four in the table.
struct TokenCase {
  LK Language;
  const char *Code;
  const char *Expected;
};

// The expectation is non-fatal, so a failing row does not hide the rows after it. The trace names
// the language and the escaped input, because many rows share one test and often one input.
void checkTable(const TokenCase *Cases, size_t Count) {
  for (size_t I = 0; I < Count; ++I) {
    const TokenCase &C = Cases[I];
    SCOPED_TRACE(std::string(getLanguageName(C.Language)) + ": '" +
                 escape(C.Code) + "'");
    // Each row gets a lexer of its own, so no state, such as an open template string or a
    // conflict, carries over from the row before.
    LexedText Lexed(C.Code, getOXILStyle(C.Language));
    EXPECT_EQ(C.Expected, describe(Lexed.Tokens));
  }
}

// In C++ the halves of '>>' stay two tokens, so that either can close a template argument list,
// while an adjacent '<<' comes out as one less_less. Only halves that touch are joined: "a < < b"
// keeps two. Java and JavaScript go further and make '>>>=' a single BinaryOperator token, but "x
// >> >= 1" stays apart there because of the blank.
TEST(FormatTokenLexerTest, SplitsAndRejoinsShifts) {
  static const TokenCase Cases[] = {
      {LK::Cpp, "a >> b",
       "identifier'a' greater'>' greater'>' identifier'b'"},
      {LK::Cpp, "a << b", "identifier'a' less_less'<<' identifier'b'"},
      {LK::Cpp, "a<<b", "identifier'a' less_less'<<' identifier'b'"},
      {LK::Cpp, "x<<", "identifier'x' less_less'<<'"},
      // Three '<' in a row are never rejoined.
      {LK::Cpp, "a <<< b", "identifier'a' less'<' less'<' less'<' identifier'b'"},
      {LK::Cpp, "a < < b", "identifier'a' less'<' less'<' identifier'b'"},
      // After 'operator' the pair is the operator's name, also before the
      // '<' of its template arguments.
      {LK::Cpp, "operator<<<T>",
       "keyword_operator'operator' less_less'<<' less'<' identifier'T' "
       "greater'>'"},
      {LK::Cpp, "operator< <T>",
       "keyword_operator'operator' less'<' less'<' identifier'T' "
       "greater'>'"},
      // Halves joined by a line splice stay one token.
      {LK::Cpp, "a >\\\n> b",
       "identifier'a' greater_greater'>\\\\\\n>' identifier'b'"},
      {LK::Cpp, "a<<=b", "identifier'a' less_less_equal'<<=' identifier'b'"},
      {LK::Cpp, "x >>>= 1",
       "identifier'x' greater'>' greater'>' greater_equal'>=' "
       "numeric_constant'1'"},
      {LK::Java, "x >>>= 1",
       "identifier'x' greater'>>>=':BinaryOperator numeric_constant'1'"},
      {LK::JavaScript, "x >>>= 1",
       "identifier'x' greater'>>>=':BinaryOperator numeric_constant'1'"},
      {LK::JavaScript, "x >> >= 1",
       "identifier'x' greater'>' greater'>' greater_equal'>=' "
       "numeric_constant'1'"},
  };
  // Cases is still an array here, so the division gives the number of rows. Inside checkTable it
  // is only a pointer, which is why the count is passed along.
  checkTable(Cases, sizeof(Cases) / sizeof(Cases[0]));
}

// Checks the positions of two tokens made from one '>>'. In "a >> b" the halves stand at offsets 2
// and 3, each one column wide, and b follows at 5.
TEST(FormatTokenLexerTest, StashedHalfOfShift) {
  LexedText Lexed("a >> b", getOXILStyle(LK::Cpp));
  // a, the two halves, b and the end of file. The fatal check comes first because the lines below
  // index into the list.
  ASSERT_EQ(5u, Lexed.Tokens.size());
  const FormatToken &First = *Lexed.Tokens[1];
  const FormatToken &Second = *Lexed.Tokens[2];
  EXPECT_EQ(" ", Lexed.whitespace(First));
  EXPECT_EQ(2u, First.OriginalColumn);
  EXPECT_EQ(1u, First.ColumnWidth);
  // The second half has no whitespace, but its empty range must still lie at offset 3, between the
  // halves. A range left at offset 2 would break the rule that whitespace begins where the
  // previous token's text ends.
  EXPECT_EQ(Second.WhitespaceRange.getBegin(), Second.WhitespaceRange.getEnd());
  EXPECT_EQ(3u, Lexed.offset(Second.WhitespaceRange.getBegin()));
  EXPECT_EQ(3u, Lexed.offset(Second.Tok.getLocation()));
  EXPECT_EQ(1u, Second.ColumnWidth);
  EXPECT_EQ(3u, Second.OriginalColumn);
  // The column after the pair counts both halves.
  EXPECT_EQ(5u, Lexed.Tokens[3]->OriginalColumn);
}

// The same text gives different kinds per language. Single quotes make a char_constant in C++ but
// a string in JavaScript and both proto forms. In Java and JavaScript struct, union and operator
// fall back to identifiers, while delete stays a keyword in JavaScript only. An unclosed "abc is
// still a string literal that runs to the end of the text.
TEST(FormatTokenLexerTest, LiteralsAndKeywordsByLanguage) {
  static const TokenCase Cases[] = {
      {LK::Cpp, "\"abc", "string_literal'\"abc'"},
      {LK::Cpp, "'a'", "char_constant''a''"},
      {LK::JavaScript, "'a'", "string_literal''a''"},
      {LK::Proto, "'a'", "string_literal''a''"},
      {LK::TextProto, "'a'", "string_literal''a''"},
      {LK::JavaScript, "x = ''", "identifier'x' equal'=' string_literal''''"},
      {LK::Java, "struct union delete operator",
       "identifier'struct' identifier'union' identifier'delete' "
       "identifier'operator'"},
      {LK::JavaScript, "struct union delete operator",
       "identifier'struct' identifier'union' keyword_delete'delete' "
       "identifier'operator'"},
      {LK::Cpp, "struct operator",
       "keyword_struct'struct' keyword_operator'operator'"},
      {LK::Cpp, "a and b", "identifier'a' ampersand_ampersand'and' identifier'b'"},
      {LK::Java, "a and b", "identifier'a' identifier'and' identifier'b'"},
      {LK::Cpp, "__try __finally", "keyword___try'__try' keyword___finally'__finally'"},
      // Stray bytes are kept verbatim.
      {LK::Cpp, "a ` b", "identifier'a' unknown'`':ImplicitStringLiteral identifier'b'"},
      {LK::Cpp, "a \\ b",
       "identifier'a' unknown'\\\\':ImplicitStringLiteral identifier'b'"},
  };
  checkTable(Cases, sizeof(Cases) / sizeof(Cases[0]));
}

// Operators that C++ lexes in pieces become one typed token when the pieces touch; "a == = b"
// keeps them apart. The kind is not simply that of the first piece: '===' stays equal_equal, but
// '?.' becomes a period and '**=' a star_equal. Code that tests the kind alone therefore sees the
// closest C++ operator, and the type tells the two apart.
TEST(FormatTokenLexerTest, JavaScriptMerges) {
  static const TokenCase Cases[] = {
      {LK::JavaScript, "a === b",
       "identifier'a' equal_equal'===':BinaryOperator identifier'b'"},
      {LK::JavaScript, "a == = b",
       "identifier'a' equal_equal'==' equal'=' identifier'b'"},
      {LK::JavaScript, "a !== b",
       "identifier'a' exclaim_equal'!==':BinaryOperator identifier'b'"},
      {LK::JavaScript, "(a) => b",
       "left_paren'(' identifier'a' right_paren')' equal'=>':FatArrow "
       "identifier'b'"},
      {LK::JavaScript, "a ** b",
       "identifier'a' star'**':JsExponentiation identifier'b'"},
      {LK::JavaScript, "a **= b",
       "identifier'a' star_equal'**=':JsExponentiationEqual identifier'b'"},
      {LK::JavaScript, "a ?? b",
       "identifier'a' question'?\?':JsNullishOperator identifier'b'"},
      {LK::JavaScript, "a?.b",
       "identifier'a' period'?.':JsNullPropagatingOperator identifier'b'"},
      {LK::JavaScript, "this.#x",
       "keyword_this'this' period'.' identifier'#x':JsPrivateIdentifier"},
      {LK::JavaScript, "a ? b : c",
       "identifier'a' question'?' identifier'b' colon':' identifier'c'"},
      // None of these merge in C++.
      {LK::Cpp, "a === b", "identifier'a' equal_equal'==' equal'=' identifier'b'"},
      {LK::Cpp, "a ?? b", "identifier'a' question'?' question'?' identifier'b'"},
  };
  checkTable(Cases, sizeof(Cases) / sizeof(Cases[0]));
}

// A merged token keeps the whitespace and column of its first part and takes the width of all
// parts. In "a === b" the operator starts at column 2 and is 3 wide, so after one blank b stands
// at 2 + 3 + 1 = 6.
TEST(FormatTokenLexerTest, MergedTokenSpansItsParts) {
  LexedText Lexed("a === b", getOXILStyle(LK::JavaScript));
  ASSERT_EQ(4u, Lexed.Tokens.size());
  const FormatToken &Op = *Lexed.Tokens[1];
  EXPECT_EQ(3u, Op.ColumnWidth);
  EXPECT_EQ(2u, Op.OriginalColumn);
  EXPECT_EQ(" ", Lexed.whitespace(Op));
  EXPECT_EQ(6u, Lexed.Tokens[2]->OriginalColumn);
}

// Whether a slash divides or opens a regex depends on what stands before it. After an operand or a
// closing parenthesis it divides; after '=', '(', return, in, or at the start of the text it opens
// a literal. For '++' the token before that counts too: in "x++ / 2" it is postfix and the slash
// divides, in "(++ /a/)" it is prefix. A slash that is escaped or inside [...] does not end the
// literal, and flags such as g remain a separate identifier.
TEST(FormatTokenLexerTest, RegexLiterals) {
  static const TokenCase Cases[] = {
      {LK::JavaScript, "x = /ab[/]c/g",
       "identifier'x' equal'=' string_literal'/ab[/]c/':RegexLiteral "
       "identifier'g'"},
      {LK::JavaScript, "a / b / c",
       "identifier'a' slash'/' identifier'b' slash'/' identifier'c'"},
      {LK::JavaScript, "x++ / 2",
       "identifier'x' plus_plus'++' slash'/' numeric_constant'2'"},
      {LK::JavaScript, "(++ /a/)",
       "left_paren'(' plus_plus'++' string_literal'/a/':RegexLiteral "
       "right_paren')'"},
      {LK::JavaScript, "/a\\/b/.test(s)",
       "string_literal'/a\\\\/b/':RegexLiteral period'.' identifier'test' "
       "left_paren'(' identifier's' right_paren')'"},
      {LK::JavaScript, "x = /=/",
       "identifier'x' equal'=' string_literal'/=/':RegexLiteral"},
      {LK::JavaScript, "return /a/",
       "keyword_return'return' string_literal'/a/':RegexLiteral"},
      {LK::JavaScript, "a in /b/",
       "identifier'a' identifier'in' string_literal'/b/':RegexLiteral"},
      {LK::JavaScript, "f(a) / 2",
       "identifier'f' left_paren'(' identifier'a' right_paren')' slash'/' "
       "numeric_constant'2'"},
      // A comment before the slash is looked through.
      {LK::JavaScript, "( /* c */ /a/)",
       "left_paren'(' comment'/* c */' string_literal'/a/':RegexLiteral "
       "right_paren')'"},
      // Not in C++.
      {LK::Cpp, "x = /a/", "identifier'x' equal'=' slash'/' identifier'a' slash'/'"},
  };
  checkTable(Cases, sizeof(Cases) / sizeof(Cases[0]));
}

// A template string is cut at each substitution: one piece ends with '${', ordinary tokens follow,
// and the next piece starts with the matching '}'. Braces have to be tracked as a nest for this.
// In "`a${ {b: 1} }c`" the first '}' closes the inner brace and only the second resumes the
// string. With no template open, as in "{a} }", a surplus '}' is a plain brace. An escaped
// backtick and a '$' without '{' are text.
TEST(FormatTokenLexerTest, TemplateStrings) {
  static const TokenCase Cases[] = {
      {LK::JavaScript, "`a${b}c`",
       "string_literal'`a${':TemplateString identifier'b' "
       "string_literal'}c`':TemplateString"},
      {LK::JavaScript, "`x`", "string_literal'`x`':TemplateString"},
      {LK::JavaScript, "`a${ {b: 1} }c` + d",
       "string_literal'`a${':TemplateString left_brace'{' identifier'b' "
       "colon':' numeric_constant'1' right_brace'}' "
       "string_literal'}c`':TemplateString plus'+' identifier'd'"},
      {LK::JavaScript, "`a${`b${c}`}d`",
       "string_literal'`a${':TemplateString string_literal'`b${':TemplateString "
       "identifier'c' string_literal'}`':TemplateString "
       "string_literal'}d`':TemplateString"},
      {LK::JavaScript, "`\\`$`", "string_literal'`\\\\`$`':TemplateString"},
      {LK::JavaScript, "{a} }", "left_brace'{' identifier'a' right_brace'}' right_brace'}'"},
      // Quotes and comment openers inside are text.
      {LK::JavaScript, "`'// \"` x",
       "string_literal'`'// \"`':TemplateString identifier'x'"},
  };
  checkTable(Cases, sizeof(Cases) / sizeof(Cases[0]));
}

// For a token over several lines ColumnWidth measures the first line and LastLineColumnWidth the
// last. Here "`ab" is 3 columns and "cdef`" is 5.
TEST(FormatTokenLexerTest, MultiLineTemplateStringWidths) {
  LexedText Lexed("x = `ab\ncdef` + y", getOXILStyle(LK::JavaScript));
  ASSERT_EQ(6u, Lexed.Tokens.size());
  const FormatToken &Template = *Lexed.Tokens[2];
  EXPECT_TRUE(Template.IsMultiline);
  EXPECT_EQ(3u, Template.ColumnWidth);
  EXPECT_EQ(5u, Template.LastLineColumnWidth);
  // The next token stands behind the last line.
  EXPECT_EQ(6u, Lexed.Tokens[3]->OriginalColumn);
}

// '@' joins a following keyword into an identifier, including foreach, which is no C++ keyword,
// but "@x" stays two tokens. A null check is attached to the token before it, giving 'a?' and
// ']?', whereas JavaScript makes '?.' a token of its own. The foreach keyword takes the kind of
// for and is told apart by its ForEachMacro type.
TEST(FormatTokenLexerTest, CSharpMerges) {
  static const TokenCase Cases[] = {
      {LK::CSharp, "@class", "identifier'@class'"},
      {LK::CSharp, "@foreach", "identifier'@foreach'"},
      {LK::CSharp, "@x", "at'@' identifier'x'"},
      {LK::CSharp, "@\"a\\b\"", "string_literal'@\"a\\\\b\"':CSharpStringLiteral"},
      {LK::CSharp, "$\"{a}\"", "string_literal'$\"{a}\"':CSharpStringLiteral"},
      {LK::CSharp, "$@\"a\"", "string_literal'$@\"a\"':CSharpStringLiteral"},
      {LK::CSharp, "a ?? b",
       "identifier'a' question'?\?':CSharpNullCoalescing identifier'b'"},
      {LK::CSharp, "a?.b", "identifier'a?' period'.' identifier'b'"},
      {LK::CSharp, "a[0]?[1]",
       "identifier'a' left_bracket'[' numeric_constant'0' right_bracket']?' "
       "left_bracket'[' numeric_constant'1' right_bracket']'"},
      // A '?' after a blank is a conditional, not a null check.
      {LK::CSharp, "a ? b : c",
       "identifier'a' question'?' identifier'b' colon':' identifier'c'"},
      {LK::CSharp, "foreach (x)",
       "keyword_for'foreach':ForEachMacro left_paren'(' identifier'x' "
       "right_paren')'"},
      {LK::CSharp, "x => y", "identifier'x' equal'=>':FatArrow identifier'y'"},
  };
  checkTable(Cases, sizeof(Cases) / sizeof(Cases[0]));
}

// _T( "..." ) collapses from four tokens into one string literal, but only around a string:
// "_T(x)" is left as it is, and so is the same shape under another name, as in T("x"). The '@'
// string is typed ObjCStringLiteral in C++ as well as in Objective-C.
TEST(FormatTokenLexerTest, StringMacrosAndObjCStrings) {
  static const TokenCase Cases[] = {
      {LK::ObjC, "@\"x\"", "string_literal'@\"x\"':ObjCStringLiteral"},
      {LK::Cpp, "@\"x\"", "string_literal'@\"x\"':ObjCStringLiteral"},
      {LK::Cpp, "f(_T(\"x\"))",
       "identifier'f' left_paren'(' string_literal'_T(\"x\")' right_paren')'"},
      {LK::Cpp, "_T(x)",
       "identifier'_T' left_paren'(' identifier'x' right_paren')'"},
      {LK::Cpp, "T(\"x\")",
       "identifier'T' left_paren'(' string_literal'\"x\"' right_paren')'"},
  };
  checkTable(Cases, sizeof(Cases) / sizeof(Cases[0]));
}

// The joined token must take its position fields from the macro name, not from the string inside.
// _T starts at offset 5 and column 2, while the quote stands at offset 8. The width covers
// everything: 2 for _T, 2 for the parentheses and 4 for the quoted text, 8 in all.
TEST(FormatTokenLexerTest, TMacroTakesTheMacrosPlace) {
  LexedText Lexed("a;\n  _T(\"xy\");", getOXILStyle(LK::Cpp));
  ASSERT_EQ(5u, Lexed.Tokens.size());
  const FormatToken &String = *Lexed.Tokens[2];
  EXPECT_EQ("_T(\"xy\")", String.TokenText);
  EXPECT_EQ("\n  ", Lexed.whitespace(String));
  EXPECT_EQ(1u, String.NewlinesBefore);
  EXPECT_TRUE(String.HasUnescapedNewline);
  EXPECT_EQ(2u, String.OriginalColumn);
  EXPECT_EQ(8u, String.ColumnWidth);
  EXPECT_EQ(5u, Lexed.offset(String.Tok.getLocation()));
}

// A marker line leaves one token, with the text of its first token only, so '=======' shows as
// '==' and the label behind it is gone. The length decides the role: seven '<' start a conflict
// and seven '>' end it, while in the four-character form '>>>>' starts and '<<<<' ends. Eight '='
// are no marker and lex as four '=='.
TEST(FormatTokenLexerTest, ConflictMarkers) {
  static const TokenCase Cases[] = {
      {LK::Cpp, "=======\nx",
       "keyword___unknown_anytype'==':ConflictAlternative identifier'x'"},
      {LK::Cpp, "<<<<<<< HEAD\na\n=======\nb\n>>>>>>> other\nc",
       "keyword___unknown_anytype'<':ConflictStart identifier'a' "
       "keyword___unknown_anytype'==':ConflictAlternative identifier'b' "
       "keyword___unknown_anytype'>':ConflictEnd identifier'c'"},
      {LK::Cpp, ">>>> x\na\n==== y\nb\n<<<<\n",
       "keyword___unknown_anytype'>':ConflictStart identifier'a' "
       "keyword___unknown_anytype'==':ConflictAlternative identifier'b' "
       "keyword___unknown_anytype'<':ConflictEnd"},
      {LK::Cpp, "a\n||||||| base\nb",
       "identifier'a' keyword___unknown_anytype'||':ConflictAlternative "
       "identifier'b'"},
      // The marker must start the line and end at a blank or newline.
      {LK::Cpp, " =======\n", "equal_equal'==' equal_equal'==' equal_equal'==' equal'='"},
      {LK::Cpp, "========\n",
       "equal_equal'==' equal_equal'==' equal_equal'==' equal_equal'=='"},
      {LK::Cpp, "a ==== b\n",
       "identifier'a' equal_equal'==' equal_equal'==' identifier'b'"},
      {LK::JavaScript, "=======\nx",
       "keyword___unknown_anytype'==':ConflictAlternative identifier'x'"},
  };
  checkTable(Cases, sizeof(Cases) / sizeof(Cases[0]));
}

// In TextProto '#' opens a comment up to the line's end, so the lone quote in "# a 'b" must not
// open a string that would swallow the rest. Proto keeps '#' as a hash token.
TEST(FormatTokenLexerTest, TextProtoHashComments) {
  static const TokenCase Cases[] = {
      {LK::TextProto, "# a 'b\nkey: 1",
       "comment'# a 'b':LineComment identifier'key' colon':' "
       "numeric_constant'1'"},
      {LK::TextProto, "key: 1 ## x", "identifier'key' colon':' "
                                     "numeric_constant'1' comment'## x':LineComment"},
      {LK::Proto, "# a", "hash'#' identifier'a'"},
  };
  checkTable(Cases, sizeof(Cases) / sizeof(Cases[0]));
}

TEST(FormatTokenLexerTest, LineCommentsInJavaAndJavaScript) {
  // A backslash does not continue a line comment there: the next line is
  // code.
  static const TokenCase Cases[] = {
      {LK::JavaScript, "// a \\\nb", "comment'// a \\\\' identifier'b'"},
      {LK::Java, "// a \\\nb", "comment'// a \\\\' identifier'b'"},
      {LK::Cpp, "// a \\\nb", "comment'// a \\\\\\nb'"},
      // Also one that follows an escaped line break.
      {LK::Java, "a\\\n// b\\\nc",
       "identifier'a' comment'// b\\\\' identifier'c'"},
  };
  checkTable(Cases, sizeof(Cases) / sizeof(Cases[0]));
  // The newline that the comment does not swallow has to reappear in front of b, both in the
  // whitespace text and in the count. The backslash itself stays in the comment.
  LexedText Lexed("// a \\\nb", getOXILStyle(LK::JavaScript));
  ASSERT_EQ(3u, Lexed.Tokens.size());
  EXPECT_EQ(1u, Lexed.Tokens[1]->NewlinesBefore);
  EXPECT_EQ("\n", Lexed.whitespace(*Lexed.Tokens[1]));
}

TEST(FormatTokenLexerTest, WhitespaceFields) {
  // A line comment's trailing blanks become the next token's whitespace.
  {
    // The comment ends at offset 6, so the two blanks, the tab and the newline at offsets 6 to 9
    // belong to y.
    LexedText Lexed("x // c  \t\ny", getOXILStyle(LK::Cpp));
    ASSERT_EQ(4u, Lexed.Tokens.size());
    EXPECT_EQ("// c", Lexed.Tokens[1]->TokenText);
    EXPECT_EQ(4u, Lexed.Tokens[1]->ColumnWidth);
    EXPECT_EQ("  \t\n", Lexed.whitespace(*Lexed.Tokens[2]));
    EXPECT_EQ(1u, Lexed.Tokens[2]->NewlinesBefore);
    // Counted from the start of the whitespace to just behind its last newline: two blanks, a tab
    // and the newline make 4.
    EXPECT_EQ(4u, Lexed.Tokens[2]->LastNewlineOffset);
    EXPECT_TRUE(Lexed.Tokens[2]->HasUnescapedNewline);
  }
  // A backslash-newline counts as a newline but not an unescaped one.
  {
    // The whitespace is a blank, the backslash, the newline and another blank. The last newline
    // thus ends at 3, and the one blank after it puts b at column 1.
    LexedText Lexed("a \\\n b", getOXILStyle(LK::Cpp));
    ASSERT_EQ(3u, Lexed.Tokens.size());
    const FormatToken &B = *Lexed.Tokens[1];
    EXPECT_EQ(1u, B.NewlinesBefore);
    EXPECT_FALSE(B.HasUnescapedNewline);
    EXPECT_EQ(" \\\n ", Lexed.whitespace(B));
    EXPECT_EQ(3u, B.LastNewlineOffset);
    EXPECT_EQ(1u, B.OriginalColumn);
  }
  // A backslash before a backslash-newline is a stray byte; the newline
  // after it is still escaped.
  {
    LexedText Lexed("a \\\\\nb", getOXILStyle(LK::Cpp));
    EXPECT_EQ("identifier'a' unknown'\\\\':ImplicitStringLiteral "
              "identifier'b'",
              describe(Lexed.Tokens));
    ASSERT_EQ(4u, Lexed.Tokens.size());
    EXPECT_EQ(1u, Lexed.Tokens[2]->NewlinesBefore);
    EXPECT_FALSE(Lexed.Tokens[2]->HasUnescapedNewline);
  }
  // Escaped newlines at the front of a token's text move into its
  // whitespace.
  {
    // One plain newline and two escaped ones precede b, and the '\r\n' counts once, which makes 3.
    LexedText Lexed("a\n\\\n\\\r\nb", getOXILStyle(LK::Cpp));
    ASSERT_EQ(3u, Lexed.Tokens.size());
    const FormatToken &B = *Lexed.Tokens[1];
    EXPECT_EQ("b", B.TokenText);
    EXPECT_EQ("\n\\\n\\\r\n", Lexed.whitespace(B));
    EXPECT_EQ(3u, B.NewlinesBefore);
    // The raw token's location must move along with the trimmed text. b is at offset 7, behind a,
    // the newline, the two-byte splice and the three-byte splice.
    EXPECT_EQ(7u, Lexed.offset(B.Tok.getLocation()));
    EXPECT_EQ(0u, B.OriginalColumn);
  }
  // The first token of the input.
  {
    // Leading blanks belong to the first token, whose whitespace therefore begins at offset 0
    // rather than at its text.
    LexedText Lexed("  a b", getOXILStyle(LK::Cpp));
    EXPECT_TRUE(Lexed.Tokens[0]->IsFirst);
    EXPECT_FALSE(Lexed.Tokens[1]->IsFirst);
    EXPECT_EQ(0u, Lexed.offset(Lexed.Tokens[0]->WhitespaceRange.getBegin()));
  }
}

// A tab advances to the next multiple of TabWidth, so "abc\tx" goes from 3 to 8, and a width of 0
// gives a tab no columns. Form feeds and carriage returns reset the column as a newline does. Tabs
// inside a token count as well: in the quoted case the tab runs from 2 to 8, b and the quote reach
// 10, and the blank puts x at 11.
TEST(FormatTokenLexerTest, ColumnsAndTabs) {
  struct Case {
    const char *Code;
    unsigned TabWidth;
    // Applies to the first line only: with 5, "x" stands at 5, but in "a\n x" the x is at 1. Tab
    // stops still count from column 0, so a tab from 3 leads to 8, not 11.
    unsigned FirstStartColumn;
    unsigned Column; // of the last token before the end of file
  };
  static const Case Cases[] = {
      {"\tx", 8, 0, 8},     {" \tx", 8, 0, 8},   {"abc\tx", 8, 0, 8},
      {"\tx", 4, 0, 4},     {"\t\tx", 4, 0, 8},  {"\tx", 0, 0, 0},
      {"a\n\tx", 8, 0, 8},  {"x", 8, 5, 5},      {"a\n x", 8, 5, 1},
      {"\tx", 8, 3, 8},     {"a\f x", 8, 0, 1},  {"a\r x", 8, 0, 1},
      {"\"a\tb\" x", 8, 0, 11},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(escape(C.Code));
    FormatStyle Style = getOXILStyle(LK::Cpp);
    Style.TabWidth = C.TabWidth;
    LexedText Lexed(C.Code, Style, C.FirstStartColumn);
    // Guards the index below: with fewer than two tokens the unsigned subtraction would wrap
    // around.
    ASSERT_GE(Lexed.Tokens.size(), 2u);
    EXPECT_EQ(C.Column, Lexed.Tokens[Lexed.Tokens.size() - 2]->OriginalColumn);
  }
}

TEST(FormatTokenLexerTest, MultiLineTokens) {
  LexedText Lexed("x /* ab\n cd */ y", getOXILStyle(LK::Cpp));
  ASSERT_EQ(4u, Lexed.Tokens.size());
  const FormatToken &Comment = *Lexed.Tokens[1];
  EXPECT_TRUE(Comment.IsMultiline);
  EXPECT_EQ(5u, Comment.ColumnWidth);
  EXPECT_EQ(6u, Comment.LastLineColumnWidth);
  EXPECT_EQ(7u, Lexed.Tokens[2]->OriginalColumn);
  // UTF-8 text is measured in columns, other text in bytes.
  LexedText Utf8("\"\xC3\xA4\xC3\xB6\" x", getOXILStyle(LK::Cpp));
  // The quoted text is 6 bytes long but holds two letters of two bytes each, so with the quotes it
  // takes 4 columns.
  EXPECT_EQ(4u, Utf8.Tokens[0]->ColumnWidth);
  EXPECT_EQ(5u, Utf8.Tokens[1]->OriginalColumn);
  // The byte 0xFF cannot occur in UTF-8, so the whole text is measured in bytes, including the
  // valid pair before it: three bytes and two quotes make 5.
  LexedText Bytes("\"\xC3\xA4\xFF\" x", getOXILStyle(LK::Cpp));
  EXPECT_EQ(5u, Bytes.Tokens[0]->ColumnWidth);
}

// The comment must match exactly: a further word, a trailing blank or a missing blank after the
// slashes leaves formatting on. Neither the off comment nor the on comment is finalized itself,
// only the tokens between them. In the '>>' row both halves get the flag, giving four F for a,
// '>', '>' and b.
TEST(FormatTokenLexerTest, FormattingOffComments) {
  struct Case {
    const char *Code;
    const char *Finalized; // one letter per token: F finalized, - not
  };
  static const Case Cases[] = {
      {"a // quorl-format off\nb c\n// quorl-format on\nd", "--FF--"},
      {"a /* quorl-format off */ b /* quorl-format on */ c", "--F--"},
      {"a // quorl-format off x\nb", "---"},
      {"a // quorl-format off \nb", "---"},
      {"a //quorl-format off\nb", "---"},
      {"// quorl-format off\na >> b", "-FFFF"},
      {"// quorl-format on\na", "--"},
      {"a // quorl-format off\r\nb\r\n// quorl-format on\r\nc", "--F--"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(escape(C.Code));
    LexedText Lexed(C.Code, getOXILStyle(LK::Cpp));
    std::string Flags;
    // The end of file is left out so that the string has one letter for each token written in the
    // text.
    for (const FormatToken *Tok : Lexed.Tokens)
      if (Tok->isNot(tok::end_of_file))
        Flags += Tok->Finalized ? 'F' : '-';
    EXPECT_EQ(C.Finalized, Flags);
  }
}

// A name in several lists gets one type: for-each wins over statement for BOTH, and statement wins
// over namespace for STMT. A name right after #define is being defined rather than used, so EACH
// gets no type there, but the block patterns still apply to BEGIN_X in the same place.
TEST(FormatTokenLexerTest, MacroLists) {
  FormatStyle Style = getOXILStyle(LK::Cpp);
  Style.ForEachMacros = {"EACH", "BOTH"};
  Style.StatementMacros = {"STMT", "BOTH"};
  Style.TypenameMacros = {"TYPE"};
  Style.NamespaceMacros = {"NS", "STMT"};
  // The block settings are patterns rather than lists of names. The underscore is part of the
  // match, so a plain BEGIN gets no type.
  Style.MacroBlockBegin = "^BEGIN_";
  Style.MacroBlockEnd = "^END_";
  static const TokenCase Cases[] = {
      {LK::Cpp, "EACH BOTH STMT TYPE NS",
       "identifier'EACH':ForEachMacro identifier'BOTH':ForEachMacro "
       "identifier'STMT':StatementMacro identifier'TYPE':TypenameMacro "
       "identifier'NS':NamespaceMacro"},
      {LK::Cpp, "#define EACH x",
       "hash'#' identifier'define' identifier'EACH' identifier'x'"},
      {LK::Cpp, "BEGIN_X a END_X BEGIN",
       "identifier'BEGIN_X':MacroBlockBegin identifier'a' "
       "identifier'END_X':MacroBlockEnd identifier'BEGIN'"},
      {LK::Cpp, "#define BEGIN_X", "hash'#' identifier'define' identifier'BEGIN_X':MacroBlockBegin"},
  };
  // checkTable would build the default style for each row, so this loop lexes the rows with the
  // Style filled in above.
  for (const TokenCase &C : Cases) {
    SCOPED_TRACE(C.Code);
    LexedText Lexed(C.Code, Style);
    EXPECT_EQ(C.Expected, describe(Lexed.Tokens));
  }
  // Keywords can be listed too; other languages ignore the lists.
  FormatStyle KeywordStyle = getOXILStyle(LK::Cpp);
  // Being listed changes only the type; the token keeps its keyword kind, so tests for keyword_for
  // still match it.
  KeywordStyle.ForEachMacros = {"for"};
  // The temporary lexer lives until the end of the full expression, so the tokens still exist
  // while describe() reads them.
  EXPECT_EQ("keyword_for'for':ForEachMacro",
            describe(LexedText("for", KeywordStyle).Tokens));
  FormatStyle Java = getOXILStyle(LK::Java);
  Java.ForEachMacros = {"EACH"};
  EXPECT_EQ("identifier'EACH'", describe(LexedText("EACH", Java).Tokens));
  // By default "foreach" is a for-each macro in C++.
  EXPECT_EQ("identifier'foreach':ForEachMacro",
            describe(LexedText("foreach", getOXILStyle(LK::Cpp)).Tokens));
}

TEST(FormatTokenLexerTest, TextsEndingInsideScannedLiterals) {
  // The scanners stop at the end of the text; the last token ends there.
  static const TokenCase Cases[] = {
      {LK::JavaScript, "x = /abc", "identifier'x' equal'=' string_literal'/abc':RegexLiteral"},
      {LK::JavaScript, "(/\\", "left_paren'(' string_literal'/\\\\':RegexLiteral"},
      {LK::JavaScript, "(/[", "left_paren'(' string_literal'/[':RegexLiteral"},
      {LK::JavaScript, "(/", "left_paren'(' string_literal'/':RegexLiteral"},
      {LK::JavaScript, "`abc", "string_literal'`abc':TemplateString"},
      {LK::JavaScript, "`a\\", "string_literal'`a\\\\':TemplateString"},
      {LK::JavaScript, "`a$", "string_literal'`a$':TemplateString"},
      {LK::JavaScript, "`a${", "string_literal'`a${':TemplateString"},
      {LK::JavaScript, "`a${b}", "string_literal'`a${':TemplateString identifier'b' "
                                 "string_literal'}':TemplateString"},
      {LK::JavaScript, "`", "string_literal'`':TemplateString"},
      {LK::Cpp, "x = \"abc", "identifier'x' equal'=' string_literal'\"abc'"},
      {LK::JavaScript, "\"a\\", "string_literal'\"a\\\\'"},
      {LK::Cpp, "a\n<<<<<<<", "identifier'a' keyword___unknown_anytype'<':ConflictStart"},
      {LK::Cpp, "=======", "keyword___unknown_anytype'==':ConflictAlternative"},
      {LK::TextProto, "a # c", "identifier'a' comment'# c':LineComment"},
      {LK::TextProto, "#", "comment'#':LineComment"},
      {LK::CSharp, "@", "at'@'"},
      {LK::Cpp, "_T(", "identifier'_T' left_paren'('"},
  };
  // Like checkTable, but the tokens are needed afterwards for the bounds checks.
  for (const TokenCase &C : Cases) {
    SCOPED_TRACE(escape(C.Code));
    LexedText Lexed(C.Code, getOXILStyle(C.Language));
    EXPECT_EQ(C.Expected, describe(Lexed.Tokens));
    // Nothing lies beyond the text.
    const FormatToken &Eof = *Lexed.Tokens.back();
    ASSERT_TRUE(Eof.is(tok::end_of_file));
    // The end of file's whitespace must reach the end of the text exactly, so nothing after the
    // last token is lost. strlen gives the full length because no row contains a null byte.
    EXPECT_EQ(strlen(C.Code), Lexed.offset(Eof.WhitespaceRange.getEnd()));
    // Catches a scanner that steps over the end. In "(/\" the backslash is the last of three
    // characters, so skipping it together with an escaped character would give a token ending at
    // 4.
    for (const FormatToken *Tok : Lexed.Tokens)
      EXPECT_LE(Lexed.offset(Tok->Tok.getLocation()) + Tok->TokenText.size(),
                strlen(C.Code));
  }
}

// The newline ends the open string, which is flagged, and y on the next line is lexed as a token
// of its own rather than as part of the string.
TEST(FormatTokenLexerTest, UnterminatedStringIsMarked) {
  LexedText Lexed("x = \"abc\ny", getOXILStyle(LK::Cpp));
  ASSERT_EQ(5u, Lexed.Tokens.size());
  EXPECT_TRUE(Lexed.Tokens[2]->IsUnterminatedLiteral);
  EXPECT_FALSE(Lexed.Tokens[0]->IsUnterminatedLiteral);
  EXPECT_EQ("y", Lexed.Tokens[3]->TokenText);
}

// The standards are cumulative: Cxx14 turns on the 2011 and 2014 options but not the later ones,
// and Latest and Auto turn on all four. Operator words such as "and" follow the language instead,
// which is why they stay identifiers in Java whatever the standard.
TEST(FormatTokenLexerTest, LangOptions) {
  using Std = FormatStyle::LanguageStandard;
  struct Case {
    LK Language;
    Std Standard;
    bool Cxx11, Cxx14, Cxx17, Cxx20, OperatorWords;
  };
  static const Case Cases[] = {
      {LK::Cpp, Std::Cxx03, false, false, false, false, true},
      {LK::Cpp, Std::Cxx11, true, false, false, false, true},
      {LK::Cpp, Std::Cxx14, true, true, false, false, true},
      {LK::ObjC, Std::Cxx17, true, true, true, false, true},
      {LK::Cpp, Std::Cxx20, true, true, true, true, true},
      {LK::Java, Std::Latest, true, true, true, true, false},
      {LK::JavaScript, Std::Auto, true, true, true, true, false},
  };
  for (const Case &C : Cases) {
    FormatStyle Style = getOXILStyle(C.Language);
    Style.Standard = C.Standard;
    LangOptions LO = getFormattingLangOpts(Style);
    // Holds for Java and JavaScript too: they go through the same C++ lexing, with the differences
    // added on top.
    EXPECT_TRUE(LO.CxxSource);
    EXPECT_EQ(C.Cxx11, static_cast<bool>(LO.CxxStandard2011));
    EXPECT_EQ(C.Cxx14, static_cast<bool>(LO.CxxStandard2014));
    EXPECT_EQ(C.Cxx17, static_cast<bool>(LO.CxxStandard2017));
    EXPECT_EQ(C.Cxx20, static_cast<bool>(LO.CxxStandard2020));
    EXPECT_EQ(C.OperatorWords, static_cast<bool>(LO.CxxOperatorWords));
    // These options are expected in each row, independent of language and standard.
    EXPECT_TRUE(LO.LineComments && LO.BoolKeywords && LO.ObjCSource &&
                LO.MicrosoftExtensions && LO.DeclspecKeyword);
  }
}

// The two predicates look at a token's identifier or kind, not at the language it was lexed in, so
// tokens from C# text can be put to the JavaScript one as well.
TEST(FormatTokenLexerTest, AdditionalKeywords) {
  LexedText Lexed("final as base ushort x class", getOXILStyle(LK::CSharp));
  // Taken from the lexer that made the tokens, since the kw_ entries are what is() compares a
  // token with.
  const AdditionalKeywords &Keywords = Lexed.Lexer->getKeywords();
  ASSERT_EQ(7u, Lexed.Tokens.size());
  EXPECT_TRUE(Lexed.Tokens[0]->is(Keywords.kw_final));
  EXPECT_EQ("final", Keywords.kw_final->getName());
  EXPECT_EQ("__has_include_next", Keywords.kw___has_include_next->getName());
  EXPECT_EQ("Q_SLOTS", Keywords.kw_Q_SLOTS->getName());
  struct Case {
    // Position of the word in the text above; a word inserted there shifts the rows after it.
    size_t Index;
    bool CSharp, JavaScript;
  };
  // An entry in the keyword table does not make a word a keyword of either language: final has
  // kw_final, yet both predicates reject it. For class the JavaScript answer is false because that
  // predicate covers only the words JavaScript adds to the C++ ones.
  static const Case Cases[] = {
      {0, false, false}, // final
      {1, true, true},   // as
      {2, true, false},  // base
      {3, true, false},  // ushort
      {4, false, false}, // x
      {5, true, false},  // class, a keyword of both families
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(Lexed.Tokens[C.Index]->TokenText.str());
    EXPECT_EQ(C.CSharp, Keywords.isCSharpKeyword(*Lexed.Tokens[C.Index]));
    EXPECT_EQ(C.JavaScript,
              Keywords.isJavaScriptExtraKeyword(*Lexed.Tokens[C.Index]));
  }
}

} // namespace
