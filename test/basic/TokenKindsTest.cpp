/*
 * Pins down the numbers, classes and spellings of the token kinds, so that moving, adding or
 * removing one shows up as a failing test. One table samples the numbering from 0 up to the
 * closing count of 380, another probes the edges of the literal and annotation ranges, and a walk
 * over 19 to 75 checks each punctuator in turn. No state passes between the tests.
 */
#include "basic/TokenKinds.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace quorl;

namespace {

// The rows are samples, so the first failing one only narrows down where a shift began: if an
// extra kind landed just after keyword_auto, row 76 would still pass and the rows from keyword_if
// (91) on would fail.
TEST(TokenKindsTest, NumbersAreFixed) {
  struct Row {
    tok::TokenKind Kind;
    unsigned Number;
  };
  const Row Rows[] = {
      {tok::unknown, 0},
      {tok::end_of_file, 1},
      {tok::identifier, 5},
      {tok::raw_identifier, 6},
      {tok::numeric_constant, 7},
      {tok::header_name, 15},
      {tok::utf32_string_literal, 18},
      {tok::left_bracket, 19},
      {tok::ellipsis, 26},
      {tok::less_equal_greater, 50},
      {tok::hash_at, 68},
      {tok::colon_colon, 71},
      {tok::caret_caret, 75},
      {tok::keyword_auto, 76},
      {tok::keyword_if, 91},
      {tok::keyword_return, 97},
      {tok::keyword_wchar_t, 152},
      {tok::keyword_alignas, 153},
      {tok::keyword_constinit, 172},
      {tok::keyword___is_literal, 234},
      {tok::keyword___is_pod, 235},
      {tok::keyword___array_extent, 273},
      {tok::keyword___declspec, 276},
      {tok::keyword___private, 289},
      {tok::keyword_pipe, 310},
      {tok::keyword___fp16, 315},
      {tok::keyword___bridge, 316},
      {tok::keyword__Nonnull, 323},
      {tok::keyword___interface, 341},
      {tok::keyword___builtin_available, 344},
      {tok::keyword___unknown_anytype, 345},
      {tok::annotation_unused_346, 346},
      {tok::annotation_unused_375, 375},
      {tok::annotation_module_include, 376},
      {tok::annotation_header_unit_import, 379},
      {tok::NUM_TOKENS, 380},
  };
  for (const Row &R : Rows)
    EXPECT_EQ(R.Number, static_cast<unsigned>(R.Kind))
        << tok::getTokenName(R.Kind);

  // These two enumerations count from their own 0, which means no keyword: 7 is objc_at_interface
  // here but numeric_constant among the token kinds.
  EXPECT_EQ(0, tok::pp_keyword_none);
  EXPECT_EQ(1, tok::pp_keyword_if);
  EXPECT_EQ(16, tok::pp_keyword_include_next);
  EXPECT_EQ(23, tok::pp_keyword___private_macro);
  EXPECT_EQ(0, tok::objc_at_not_keyword);
  EXPECT_EQ(7, tok::objc_at_interface);
  EXPECT_EQ(26, tok::objc_at_available);
}

TEST(TokenKindsTest, Predicates) {
  struct Row {
    unsigned Kind;
    bool Annotation, Literal, StringLiteral;
  };
  // Numbers on both sides of each edge: 6/7 and 18/19 bound the literals, and 345/346 starts the
  // annotations. Kind 15, header_name, is a literal but not a string literal although 14 and 16
  // are, so the string test cannot be one plain range.
  const Row Rows[] = {
      {0, false, false, false},    {6, false, false, false},
      {7, false, true, false},     {8, false, true, false},
      {12, false, true, false},    {13, false, true, true},
      {14, false, true, true},     {15, false, true, false},
      {16, false, true, true},     {17, false, true, true},
      {18, false, true, true},     {19, false, false, false},
      {345, false, false, false},  {346, true, false, false},
      {379, true, false, false},
  };
  for (const Row &R : Rows) {
    auto K = static_cast<tok::TokenKind>(R.Kind);
    EXPECT_EQ(R.Annotation, tok::isAnnotation(K)) << R.Kind;
    EXPECT_EQ(R.Literal, tok::isLiteral(K)) << R.Kind;
    EXPECT_EQ(R.StringLiteral, tok::isStringLiteral(K)) << R.Kind;
  }
}

TEST(TokenKindsTest, Names) {
  EXPECT_STREQ("left_paren", tok::getTokenName(tok::left_paren));
  EXPECT_STREQ("keyword_return", tok::getTokenName(tok::keyword_return));
  EXPECT_STREQ("annotation_module_end",
               tok::getTokenName(tok::annotation_module_end));
  EXPECT_EQ(nullptr, tok::getTokenName(tok::NUM_TOKENS));

  EXPECT_STREQ("->*", tok::getPunctuatorSpelling(tok::arrow_star));
  EXPECT_STREQ("<=>", tok::getPunctuatorSpelling(tok::less_equal_greater));
  // Each spelling getter answers for its own group and gives null for others, even for a kind such
  // as keyword_if that has a spelling elsewhere.
  EXPECT_EQ(nullptr, tok::getPunctuatorSpelling(tok::keyword_if));

  EXPECT_STREQ("__declspec", tok::getKeywordSpelling(tok::keyword___declspec));
  EXPECT_STREQ("__unknown_anytype",
               tok::getKeywordSpelling(tok::keyword___unknown_anytype));
  EXPECT_EQ(nullptr, tok::getKeywordSpelling(tok::identifier));

  EXPECT_STREQ("include_next",
               tok::getPPKeywordSpelling(tok::pp_keyword_include_next));
  EXPECT_EQ(nullptr, tok::getPPKeywordSpelling(tok::pp_keyword_none));
  EXPECT_STREQ("autoreleasepool",
               tok::getObjCKeywordSpelling(tok::objc_at_autoreleasepool));
}

// Every punctuator's enumerator and spelling, in number order: a second,
// independent statement of block 2.
TEST(TokenKindsTest, PunctuatorBlock) {
  // Position decides the number: entry 0 is kind 19, entry 7 ("...") is 26 and entry 49 ("#@") is
  // 68. A new punctuator needs its entry at the matching place.
  const char *const Spellings[] = {
      "[",  "]",  "(",   ")",  "{",   "}",   ".",  "...", "&",  "&&",
      "&=", "*",  "*=",  "+",  "++",  "+=",  "-",  "->",  "--", "-=",
      "~",  "!",  "!=",  "/",  "/=",  "%",   "%=", "<",   "<<", "<=",
      "<<=", "<=>", ">", ">>", ">=",  ">>=", "^",  "^=",  "|",  "||",
      "|=", "?",  ":",   ";",  "=",   "==",  ",",  "#",   "##", "#@",
      ".*", "->*", "::", "@",  "<<<", ">>>", "^^"};
  unsigned Kind = tok::left_bracket;
  for (const char *S : Spellings) {
    const char *Got =
        tok::getPunctuatorSpelling(static_cast<tok::TokenKind>(Kind));
    ASSERT_NE(nullptr, Got) << Kind;
    EXPECT_STREQ(S, Got) << Kind;
    ++Kind;
  }
  // 19 plus 57 entries is 76, so this also catches a punctuator added at the end of the block,
  // which the loop alone would miss.
  EXPECT_EQ(static_cast<unsigned>(tok::keyword_auto), Kind);
}

} // namespace
