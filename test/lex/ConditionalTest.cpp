//===- ConditionalTest.cpp - #if conditions and conditional blocks --------===//
//
// Each row preprocesses a main file to its end and compares the spelled
// tokens and the diagnostics' texts. Conditions are wrapped so that the
// output says which branch was taken.
//
//===----------------------------------------------------------------------===//

#include "LexerTestSupport.h"
#include "PreprocessorFixture.h"

#include "basic/DiagnosticIDs.h"

#include "gtest/gtest.h"

using namespace quorl;
using namespace quorl::pptest;
using namespace quorl::lextest;

namespace {

using Row = PPRow;

/// A condition row: the value of "#if Cond", its diagnostics.
struct CondRow {
  // The text put after "#if "; it may be empty, which leaves a bare #if.
  const char *Cond;
  bool Value;
  // The expected diagnostics joined in order, each ending in a newline. Attached notes such as "to
  // match this '('" count as lines of their own, and "" demands that nothing is reported.
  const char *Diags;
};

// Runs each condition in a fixture of its own, so neither macros nor diagnostics carry over from
// one row to the next. Prelude goes in front of the #if and must end its last line itself; Enabled
// lists diagnostics to switch on for these rows.
void runConditions(const CondRow *Rows, size_t N, const LangOptions &LO,
                   const char *Prelude = "",
                   std::initializer_list<unsigned> Enabled = {}) {
  for (size_t I = 0; I != N; ++I) {
    const CondRow &R = Rows[I];
    SCOPED_TRACE(R.Cond);
    PreprocessorFixture F;
    F.LangOpts = LO;
    for (unsigned ID : Enabled)
      F.enable(ID);
    // Both branches hold a word, so a false condition shows as "no" and can't be confused with
    // output that went missing. A condition that fails with an error is also expected to land in
    // one of the two branches.
    std::string Text = std::string(Prelude) + "#if " + R.Cond +
                       "\nyes\n#else\nno\n#endif\n";
    EXPECT_EQ(R.Value ? "yes" : "no", F.preprocess(Text));
    EXPECT_EQ(R.Diags, F.diagTexts());
  }
}

// Several rows join checks with &&, so one wrong part turns the whole row false. Division
// truncates toward zero: -7 / 2 is -3 and the remainder is -1, since -3 * 2 - 1 = -7. A
// multi-character constant shifts in 8 bits per character: 'ab' is 97 * 256 + 98 = 24930. Operands
// that are not evaluated, as in 0 && 1 / 0, must report nothing, yet the unselected 1u in (0 ? 1u
// : -1) still makes the result unsigned and so greater than 0.
TEST(ConditionTest, Arithmetic) {
  static const CondRow Rows[] = {
      {"1", true, ""},
      {"0", false, ""},
      {"1 + 2 * 3 == 7", true, ""},
      {"(1 + 2) * 3 == 9", true, ""},
      {"10 / 3 == 3 && 10 % 3 == 1", true, ""},
      {"-7 / 2 == -3 && -7 % 2 == -1", true, ""},
      {"~0 == -1", true, ""},
      {"!0 && !!5", true, ""},
      {"+3 - 4 == -1", true, ""},
      {"(1 << 62) > 0 && (-8 >> 1) == -4", true, ""},
      {"(6 & 3) == 2 && (6 | 3) == 7 && (6 ^ 3) == 5", true, ""},
      {"1 < 2 && 2 <= 2 && 3 > 2 && 3 >= 3 && 1 != 2", true, ""},
      {"0x10 == 16 && 010 == 8 && 0b11 == 3", true, ""},
      // The conditional operator groups to the right.
      {"(1 ? 2 : 3 ? 4 : 5) == 2", true, ""},
      {"(0 ? 2 : 0 ? 4 : 5) == 5", true, ""},
      {"(0 ? 2 : 1 ? 4 : 5) == 4", true, ""},
      // Unsigned wins the usual conversions.
      {"-1 < 0u", false,
       "left side of operator converted from negative value to unsigned: -1 "
       "to 18446744073709551615\n"},
      {"0u > -1", false,
       "right side of operator converted from negative value to unsigned: -1 "
       "to 18446744073709551615\n"},
      {"(0 ? 1u : -1) > 0", true, ""},
      // Shifts keep the left side's signedness.
      {"(-1 >> 63) == -1", true, ""},
      {"(18446744073709551615u >> 63) == 1", true, ""},
      {"18446744073709551615 == -1", true,
       "integer literal is too large to be represented in a signed integer "
       "type, interpreting as unsigned\n"
       "right side of operator converted from negative value to unsigned: -1 "
       "to 18446744073709551615\n"},
      {"0xFFFFFFFFFFFFFFFF == ~0u", true, ""},
      {"(0xFFFFFFFFFFFFFFFF > 0) && (18446744073709551615u > 0)", true, ""},
      {"'a' == 97 && 'ab' == 24930", true,
       "multi-character character constant\n"},
      {"'\\377' < 0", true, ""},
      {"U'\\xFFFFFFFF' > 0 && u'\\xFFFF' == 65535", true, ""},
      {"L'a' == 97", true, ""},
      {"0 && 1 / 0", false, ""},
      {"1 || 1 / 0", true, ""},
      {"(0 ? 1 / 0 : 2) == 2", true, ""},
      {"0 && (1 << 64)", false, ""},
  };
  // ROWS stands for the first two arguments, the array and its length.
  runConditions(ROWS(Rows), makeOptions(CXX17));
}

// The counterpart of the '\377' < 0 row above: with a signed plain char the constant is negative,
// with an unsigned one octal 377 stays 255.
TEST(ConditionTest, UnsignedPlainChar) {
  static const CondRow Rows[] = {
      {"'\\377' == 255", true, ""},
  };
  for (const CondRow &R : Rows) {
    PreprocessorFixture F;
    F.LangOpts = makeOptions(CXX17);
    // This has to be set before preprocess runs, because the value of the constant depends on it.
    F.LangOpts.SignedChar = false;
    // There is no #else here, so a false condition would give empty output.
    std::string Text = std::string("#if ") + R.Cond + "\nyes\n#endif\n";
    EXPECT_EQ(R.Value ? "yes" : "", F.preprocess(Text));
    EXPECT_EQ(R.Diags, F.diagTexts());
  }
}

// Signed values are 64 bits wide and wrap with a diagnostic: 4611686018427387904 is 2^62, so
// doubling it gives 2^63, which reads as negative, and -9223372036854775807 - 2 comes out as the
// largest positive value. Unsigned sums wrap to 0 silently, and an operand that is not evaluated
// does not report its overflow. The row with two oversized shifts expects the text twice, once for
// each.
TEST(ConditionTest, Overflow) {
  static const CondRow Rows[] = {
      {"-(-9223372036854775807 - 1) < 0", true,
       "integer overflow in preprocessor expression\n"},
      {"9223372036854775807 + 1 < 0", true,
       "integer overflow in preprocessor expression\n"},
      {"(-9223372036854775807 - 2) > 0", true,
       "integer overflow in preprocessor expression\n"},
      {"4611686018427387904 * 2 < 0", true,
       "integer overflow in preprocessor expression\n"},
      {"(1 << 64) == 0", true,
       "integer overflow in preprocessor expression\n"},
      // The amount is cut to the width less one.
      {"(-1 >> 64) == -1 && (4 >> 64) == 0", true,
       "integer overflow in preprocessor expression\n"
       "integer overflow in preprocessor expression\n"},
      {"((-9223372036854775807 - 1) / -1) < 0", true,
       "integer overflow in preprocessor expression\n"},
      {"18446744073709551615u + 1 == 0", true, ""},
      {"0 && 9223372036854775807 + 1", false, ""},
  };
  runConditions(ROWS(Rows), makeOptions(CXX17));
}

// Value and Diags are independent: most rows are false after the error, but a condition whose
// value was already known, such as "1 )", still takes the first branch. In "(0 && 1) ? 4 : 1 / 0"
// the condition is 0, which makes the third operand the live one, so its division is reported. The
// literal of twenty nines lies above 2^64 - 1 and is an error, yet the row counts as true.
TEST(ConditionTest, Errors) {
  static const CondRow Rows[] = {
      {"", false, "expected value in expression\n"},
      {"1 +", false, "expected value in expression\n"},
      {"()", false, "expected value in expression\n"},
      {"(1", false,
       "expected ')' in preprocessor expression\nto match this '('\n"},
      {"(1 + 2", false,
       "expected ')' in preprocessor expression\nto match this '('\n"},
      {"1 / 0", false, "division by zero in preprocessor expression\n"},
      {"1 % 0", false, "remainder by zero in preprocessor expression\n"},
      // Only the operand after "&&" is dead.
      {"(0 && 1) ? 4 : 1 / 0", false,
       "division by zero in preprocessor expression\n"},
      {"1 ? 2", false, "expected ':'\nto match this '?'\n"},
      {"(1 : 2)", false, "':' without preceding '?'\n"},
      {"1 : 2", true, "expected end of line in preprocessor expression\n"},
      {"1.0", false, "floating point literal in preprocessor expression\n"},
      {"1e3", false, "floating point literal in preprocessor expression\n"},
      {"\"s\"", false, "invalid token at start of a preprocessor expression\n"},
      {"1 = 1", false,
       "token is not a valid binary operator in a preprocessor "
       "subexpression\n"},
      {"FOO(1)", false, "function-like macro FOO is not defined\n"},
      {"1 2", false,
       "token is not a valid binary operator in a preprocessor "
       "subexpression\n"},
      // The value read so far still decides.
      {"1 )", true, "expected end of line in preprocessor expression\n"},
      {"0 )", false, "expected end of line in preprocessor expression\n"},
      {"99999999999999999999", true,
       "integer literal is too large to be represented in any integer "
       "type\n"},
      {"defined", false, "macro name missing\n"},
      {"defined 3", false, "macro name must be an identifier\n"},
      {"defined(X", false, "missing ')' after 'defined'\nto match this '('\n"},
  };
  runConditions(ROWS(Rows), makeOptions(CXX17));
}

// The prelude defines X, F and ONE_PLUS but not Y. "defined Y || defined F" is true through F
// alone, as a function-like macro needs no argument list after defined. "ONE_PLUS 1 == 2" becomes
// 1 + 1 == 2, so an expansion may supply part of an expression.
TEST(ConditionTest, DefinedAndIdentifiers) {
  static const CondRow Rows[] = {
      {"defined X", true, ""},
      {"defined(X)", true, ""},
      {"defined ( X )", true, ""},
      {"!defined X", false, ""},
      {"(!defined(Y))", true, ""},
      {"defined Y || defined F", true, ""},
      {"X == 1 && F(2) == 2", true, ""},
      {"Y == 0", true, ""},
      {"Y", false, ""},
      {"true", true, ""},
      {"false", false, ""},
      {"ONE_PLUS 1 == 2", true, ""},
  };
  LangOptions CXX = makeOptions(CXX17);
  // Set explicitly, because the rows for true and false depend on this option.
  CXX.BoolKeywords = true;
  runConditions(ROWS(Rows), CXX,
                "#define X 1\n#define F(a) a\n#define ONE_PLUS 1 +\n");

  // Where true and false are no keywords they are undefined names.
  static const CondRow CRows[] = {
      {"true", false, "true is not defined, evaluates to 0\n"},
      {"Y", false, "Y is not defined, evaluates to 0\n"},
      {"0 && Y", false, ""},
      {"1 || Y", true, ""},
  };
  // With the warning enabled, an undefined name is reported where it is evaluated. In "0 && Y" and
  // "1 || Y" the left side already settles the result, so nothing is expected for Y.
  runConditions(ROWS(CRows), makeOptions(C99), "",
                {diag::warn_pp_undef_identifier});
}

// X is undefined in the first row, so the branch is skipped but the diagnostic still appears. The
// second row defines X and reaches the same operator through a function-like macro, for which no
// diagnostic is expected under these options.
TEST(ConditionTest, DefinedFromMacro) {
  static const Row Rows[] = {
      {"object-like", "#define D defined X\n#if D\nyes\n#endif\n", "",
       "macro expansion producing 'defined' has undefined behavior\n"},
      {"function-like", "#define D() defined X\n#define X\n#if D()\nyes\n"
       "#endif\n", "yes", ""},
  };
  runRows(ROWS(Rows), CXX17);
}

// These diagnostics have to be enabled by ID before they show up. The same literal 1LL gives a
// different text in C++03 than in C89, so the two languages need separate runs, each with its own
// ID.
TEST(ConditionTest, OffByDefaultExtensions) {
  static const CondRow Rows[] = {
      {"(1, 2) == 2", true, "comma operator in operand of #if\n"},
      {"1LL", true, "'long long' is a C++11 extension\n"},
  };
  runConditions(ROWS(Rows), makeOptions(CXX03), "",
                {diag::ext_pp_comma_expr, diag::ext_cxx11_longlong});

  static const CondRow CRows[] = {
      {"1LL", true, "'long long' is an extension when C99 mode is not "
                    "enabled\n"},
      {"1 ? 2 : 3", true, ""},
  };
  runConditions(ROWS(CRows), makeOptions(C89), "", {diag::ext_c99_longlong});

  // "<=>" is one token from C++20 on and no operator of conditions.
  static const CondRow SRows[] = {
      {"1 <=> 1", false,
       "token is not a valid binary operator in a preprocessor "
       "subexpression\n"},
  };
  // C++20 is needed here: in an older mode the row would not test the single token.
  runConditions(ROWS(SRows), makeOptions(CXX20));
}

// Each row holds a label, the source, the expected tokens and the expected diagnostics. In
// "skipped garbage" the unknown directive and the open quote are passed over silently and the
// #define has no effect, so the later X comes out unexpanded. In "nested in skip" the inner #else
// and #endif must be matched with the inner #if; otherwise the outer #else would not be the one
// that yields e. Extra tokens after a directive are reported, but the directive still takes
// effect.
TEST(ConditionalBlockTest, Branches) {
  static const Row Rows[] = {
      {"if true", "#if 1\na\n#endif\nb\n", "a\nb", ""},
      {"if false", "#if 0\na\n#endif\nb\n", "b", ""},
      {"elif chain", "#if 0\na\n#elif 0\nb\n#elif 1\nc\n#elif 1\nd\n#else\ne\n"
       "#endif\n", "c", ""},
      {"else taken", "#if 0\na\n#elif 0\nb\n#else\ne\n#endif\n", "e", ""},
      // An #elif after an entered branch is never evaluated.
      {"elif after taken branch", "#if 1\na\n#elif 1/0\nb\n#endif\n", "a", ""},
      {"ifdef", "#define M\n#ifdef M\na\n#endif\n#ifdef N\nb\n#endif\n", "a",
       ""},
      {"ifndef", "#define M\n#ifndef M\na\n#endif\n#ifndef N\nb\n#endif\n",
       "b", ""},
      // A nested #if in a skipped block is not evaluated.
      {"nested in skip", "#if 0\n#if 1/0\na\n#elif 1\nb\n#else\nc\n#endif\n"
       "d\n#else\ne\n#endif\n", "e", ""},
      {"nested taken", "#if 1\n#if 0\na\n#else\nb\n#endif\n#endif\n", "b",
       ""},
      {"skipped garbage", "#if 0\n#frobnicate\n'unterminated\n#define X\n"
       "#endif\nX\n", "X", ""},
      {"spliced directive name", "#if 0\na\n#el\\\nse\nb\n#endif\n", "b", ""},
      {"macro in condition", "#define N 3\n#if N > 2\na\n#endif\n", "a", ""},
      {"extra tokens at else after skip", "#if 0\na\n#else junk\nb\n#endif\n",
       "b", "extra tokens at end of #else directive\n"},
      {"extra tokens at endif", "#if 1\na\n#endif junk\n", "a",
       "extra tokens at end of #endif directive\n"},
      {"extra tokens at ifdef", "#ifdef A B\n#endif\n", "",
       "extra tokens at end of #ifdef directive\n"},
  };
  runRows(ROWS(Rows), CXX17);
}

// A stray directive is reported and the text after it is still read. After a second #else, or an
// #elif behind #else, the text up to #endif stays skipped: c is missing from all three outputs. A
// bad #ifdef name or a broken condition counts as false, so its block is skipped and an #else
// branch is taken.
TEST(ConditionalBlockTest, Errors) {
  static const Row Rows[] = {
      {"endif without if", "#endif\na\n", "a", "#endif without #if\n"},
      {"else without if", "#else\na\n", "a", "#else without #if\n"},
      {"elif without if", "#elif 1\na\n", "a", "#elif without #if\n"},
      {"else after else", "#if 1\na\n#else\nb\n#else\nc\n#endif\n", "a",
       "#else after #else\n"},
      {"else after else while skipping",
       "#if 0\na\n#else\nb\n#else\nc\n#endif\n", "b", "#else after #else\n"},
      {"elif after else", "#if 0\na\n#else\nb\n#elif 1\nc\n#endif\n", "b",
       "#elif after #else\n"},
      {"unterminated", "#if 1\na\n", "a",
       "unterminated conditional directive\n"},
      {"unterminated skip", "#if 0\na\n", "",
       "unterminated conditional directive\n"},
      {"invalid ifdef name skips", "#ifdef 3\na\n#endif\nb\n", "b",
       "macro name must be an identifier\n"},
      {"bad condition skips", "#if 1 +\na\n#else\nb\n#endif\n", "b",
       "expected value in expression\n"},
  };
  runRows(ROWS(Rows), CXX17);
}

} // namespace

namespace {

/// The guard macro the main file's tracker holds once the token x is read.
std::string guardAtX(const std::string &Text) {
  // The fixture lives only as long as this call, which is why the name is returned as a string
  // copy.
  PreprocessorFixture F;
  F.LangOpts = makeOptions(CXX17);
  F.setMainText(Text);
  Preprocessor &P = F.PP();
  // A true result means failure here.
  if (P.EnterMainSourceFile())
    return "<cannot enter>";
  Token Tok;
  // The end-of-file test ends the loop when there is no x. The kind is tested before
  // getIdentifierInfo, so the name is read only from identifier tokens.
  do
    P.Lex(Tok);
  while (Tok.isNot(tok::end_of_file) &&
         !(Tok.is(tok::identifier) &&
           Tok.getIdentifierInfo()->getName() == "x"));
  // The bracketed texts match no expected guard, so a setup failure can't pass for "no guard",
  // which is the empty string.
  if (Tok.is(tok::end_of_file))
    return "<no x>";
  // The tracker is asked while the lexer still stands at x, before the closing #endif is reached.
  // What it holds is therefore a candidate and not yet a confirmed guard.
  const IdentifierInfo *G =
      P.getCurrentFileLexer()->getGuardTracker().getGuardMacro();
  return G ? G->getName().str() : "";
}

// A candidate needs #ifndef or a lone negated defined, with or without parentheses, as the first
// thing in the file. Joining it with && 1 spoils it, as does a token before it, and in an #else
// branch there is no candidate either. An empty Guard means that none is expected.
TEST(ConditionalBlockTest, GuardCandidates) {
  static const struct {
    const char *Text;
    const char *Guard;
  } Rows[] = {
      {"#ifndef G\n#define G\nx\n#endif\n", "G"},
      {"#if !defined G\n#define G\nx\n#endif\n", "G"},
      {"#if (!defined(G))\n#define G\nx\n#endif\n", "G"},
      {"#if !defined(G) && 1\nx\n#endif\n", ""},
      {"#if defined(G) || 1\nx\n#endif\n", ""},
      {"#ifdef G\n#else\nx\n#endif\n", ""},
      {"int a;\n#ifndef G\nx\n#endif\n", ""},
      {"#define G\n#if !defined G\n#else\nx\n#endif\n", ""},
  };
  for (const auto &R : Rows) {
    SCOPED_TRACE(R.Text);
    EXPECT_EQ(R.Guard, guardAtX(R.Text));
  }
}

} // namespace
