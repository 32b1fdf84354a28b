//===- BuiltinMacroTest.cpp - Builtin macros and feature checks -----------===//
//
// Each row preprocesses a main file ("main.c") to its end and compares the
// spelled tokens and the diagnostics' texts. The date and time come from an
// injected clock read in UTC.
//
//===----------------------------------------------------------------------===//

#include "LexerTestSupport.h"
#include "PreprocessorFixture.h"

#include "basic/DiagnosticIDs.h"
#include "support/Triple.h"

#include "gtest/gtest.h"

#include <cstdlib>
#include <ctime>

using namespace quorl;
using namespace quorl::pptest;
using namespace quorl::lextest;

namespace {

using Row = PPRow;

/// A fixture with a fixed target and time zone.
struct BuiltinFixture : PreprocessorFixture {
  // The zone is process-wide state that stays UTC after the fixture is gone, and tzset() makes the
  // C library pick it up before a time is converted. Without it, the expected dates and times
  // would depend on the machine.
  explicit BuiltinFixture(Preset P) {
    setenv("TZ", "UTC", 1);
    tzset();
    LangOpts = makeOptions(P);
    // The __is_target_* rows are answered from this triple, so changing it changes their expected
    // values.
    Target.TheTriple = oxil::Triple("x86_64-unknown-linux-gnu");
  }
};

// ROWS(...) supplies both the pointer and the count. The factory lets checkRows build fixtures
// itself: both counter rows expect counting to start at 0, so they can't share a preprocessor.
void runBuiltinRows(const Row *Rows, size_t N, Preset P,
             std::initializer_list<unsigned> Enabled = {}) {
  checkRows(Rows, N, [&] {
    return std::make_unique<BuiltinFixture>(P);
  }, Enabled);
}

TEST(BuiltinMacroTest, Locations) {
  static const Row Rows[] = {
      {"line", "a __LINE__\n\nb __LINE__\n", "a 1\nb 3", ""},
      // Inside a call across lines the line is that of the call's end.
      {"line in call", "#define F(x) __LINE__ x\nF(\n1\n)\n", "4 1", ""},
      {"line in body", "#define L __LINE__\n\nL\n", "3", ""},
      {"file", "__FILE__ __BASE_FILE__ __FILE_NAME__\n",
       "\"main.c\" \"main.c\" \"main.c\"", ""},
      {"include level", "__INCLUDE_LEVEL__\n", "0", ""},
      {"counter", "__COUNTER__ __COUNTER__ __COUNTER__\n", "0 1 2", ""},
      {"counter in condition", "#if __COUNTER__ == 0 && __COUNTER__ == 1\n"
       "yes __COUNTER__\n#endif\n", "yes 2", ""},
      // A file without a file entry has no modification time.
      {"timestamp", "__TIMESTAMP__\n", "\"??? ??? ?? ??:??:?? ????\"", ""},
  };
  runBuiltinRows(ROWS(Rows), CXX17);
}

TEST(BuiltinMacroTest, PrefixMapReplacesTheFirstMatchOnce) {
  BuiltinFixture F(CXX17);
  // Both prefixes match "main.c". The "ma" entry turns it into "X/ma" + "in.c", and the "main"
  // entry must then have no effect.
  F.PP().setMacroPrefixMap({{"ma", "X/ma"}, {"main", "never"}});
  EXPECT_EQ("\"X/main.c\" \"X/main.c\"",
            F.preprocess("__FILE__ __FILE_NAME__\n"));
  EXPECT_EQ("", F.diagTexts());
}

TEST(BuiltinMacroTest, DateAndTime) {
  // 6 days, 3:04:05 after the epoch: a one-digit day is padded.
  BuiltinFixture F(CXX17);
  // Counts the clock reads. Three expansions must share one, so __DATE__ and __TIME__ can't
  // disagree when a second or a day passes between them.
  unsigned Reads = 0;
  F.PP().setTimeSource([&] {
    ++Reads;
    return std::time_t(6 * 86400 + 3 * 3600 + 4 * 60 + 5);
  });
  // The warning has to be enabled here; G below leaves it alone and expects no diagnostics.
  F.enable(diag::warn_pp_date_time);
  EXPECT_EQ("\"Jan  7 1970\" \"03:04:05\"\n\"Jan  7 1970\"",
            F.preprocess("__DATE__ __TIME__\n__DATE__\n"));
  EXPECT_EQ(1u, Reads);
  // One warning per expansion, even though the later ones reuse the time already read.
  EXPECT_EQ("expansion of date or time macro is not reproducible\n"
            "expansion of date or time macro is not reproducible\n"
            "expansion of date or time macro is not reproducible\n",
            F.diagTexts());

  BuiltinFixture G(CXX17);
  // The last second of 2026 in UTC. A two-digit day gets no padding, and a zone east of UTC would
  // already show 2027.
  G.PP().setTimeSource([] { return std::time_t(1798761599); });
  EXPECT_EQ("\"Dec 31 2026\" \"23:59:59\"",
            G.preprocess("__DATE__ __TIME__\n"));
  EXPECT_EQ("", G.diagTexts());
}

TEST(BuiltinMacroTest, FeatureChecks) {
  // __has_cpp_attribute yields a version number such as 201907L instead of 1. The target checks
  // each compare one part of the triple, and UNKNOWN matching "unknown" shows that case is
  // ignored.
  static const Row Rows[] = {
      {"feature", "__has_feature(cxx_lambdas) __has_feature(no_such)\n",
       "1 0", ""},
      {"extension", "__has_extension(cxx_lambdas)\n", "1", ""},
      {"attribute", "__has_attribute(aligned) __has_attribute(no_such)\n",
       "1 0", ""},
      {"cpp attribute",
       "__has_cpp_attribute(nodiscard) __has_cpp_attribute(quorl::fallthrough)"
       "\n", "201907L 201603L", ""},
      {"cpp attribute with unknown scope",
       "__has_cpp_attribute(nobody::fallthrough)\n", "0", ""},
      {"is identifier", "__is_identifier(foo) __is_identifier(for)\n", "1 0",
       ""},
      {"builtin", "__has_builtin(__is_target_os) __has_builtin(foo) "
       "__has_builtin(__make_integer_seq)\n", "1 0 1", ""},
      {"warning", "__has_warning(\"-Wbackslash-newline-escape\") "
       "__has_warning(\"-Wno-such-group\")\n", "1 0", ""},
      {"warning without -W", "__has_warning(\"-Rpass\")\n", "0",
       "__has_warning expected option name (e.g. \"-Wundef\")\n"},
      {"target", "__is_target_arch(x86_64) __is_target_arch(arm) "
       "__is_target_vendor(UNKNOWN) __is_target_os(linux) "
       "__is_target_os(darwin) __is_target_environment(gnu)\n",
       "1 0 1 1 0 1", ""},
      {"not building a module", "__building_module(M)\n", "0", ""},
      {"in a condition", "#if __has_feature(cxx_lambdas) && "
       "!__has_feature(nothing)\nyes\n#endif\n", "yes", ""},
      {"defined", "#if defined(__has_feature) && defined __LINE__\nyes\n"
       "#endif\n", "yes", ""},
  };
  runBuiltinRows(ROWS(Rows), CXX17);

  // Two names that give 1 under CXX17 above give 0 in C99, so the answers depend on the language
  // options and not just on whether the name is known.
  static const Row Old[] = {
      {"feature below C++11", "__has_feature(cxx_lambdas)\n", "0", ""},
      {"no make_integer_seq in C", "__has_builtin(__make_integer_seq)\n", "0",
       ""},
  };
  runBuiltinRows(ROWS(Old), C99);
}

TEST(BuiltinMacroTest, FeatureCheckErrors) {
  // A malformed check usually still leaves a number, so lexing can go on: 0 if no operand was
  // accepted, but 1 if cxx_lambdas was read before the error. The unterminated call leaves no
  // value, which is why the #if reports a second error.
  static const Row Rows[] = {
      {"number", "__has_feature(3)\n", "0",
       "builtin feature check macro requires a parenthesized identifier\n"},
      {"two operands", "__has_feature(cxx_lambdas, x)\n", "1",
       "too many arguments provided to function-like macro invocation\n"},
      {"no operand", "__has_feature()\n", "0",
       "too few arguments provided to function-like macro invocation\n"},
      {"nested parentheses", "__has_feature((cxx_lambdas))\n", "1",
       "nested parentheses not permitted in __has_feature\n"},
      {"missing rparen", "__has_feature(cxx_lambdas x)\n", "1",
       "missing ')' after cxx_lambdas\nto match this '('\n"},
      {"no lparen", "__has_feature x\ny\n", "0\ny",
       "missing '(' after __has_feature\n"},
      {"unterminated", "#if __has_feature(cxx_lambdas\n#endif\n", "",
       "unterminated function-like macro invocation\n"
       "expected value in expression\n"},
      {"module name", "__building_module(3)\n", "0",
       "expected a module name in '__building_module' expression\n"},
      {"has_include outside a condition", "__has_include\n", "__has_include",
       "__has_include must be used within a preprocessing directive\n"},
  };
  runBuiltinRows(ROWS(Rows), CXX17);
}

TEST(BuiltinMacroTest, MakeIdentifierAndModuleName) {
  // Lexes by hand because the rows compare only spellings, and "for" is spelled the same as a
  // keyword and as an identifier.
  BuiltinFixture F(CXX17);
  F.LangOpts.CurrentModuleName = "Mod";
  F.setMainText("__identifier(for) __MODULE__ __identifier(1)\n");
  Preprocessor &P = F.PP();
  // The main text must be set before this call, and the Lex calls below need the file entered, so
  // a failure ends the test here.
  ASSERT_FALSE(P.EnterMainSourceFile());
  Token T;
  P.Lex(T);
  EXPECT_TRUE(T.is(tok::identifier));
  EXPECT_EQ("for", P.getSpelling(T));
  P.Lex(T);
  EXPECT_TRUE(T.is(tok::identifier));
  EXPECT_EQ("Mod", P.getSpelling(T));
  // "Mod" appears nowhere in the main text, so both the spelling and the identifier info must come
  // from the module name option.
  EXPECT_EQ("Mod", T.getIdentifierInfo()->getName());
  P.Lex(T);
  // An operand that can't be converted comes through as the number it was, along with the error.
  EXPECT_TRUE(T.is(tok::numeric_constant));
  EXPECT_EQ("cannot convert numeric_constant token to an identifier\n",
            F.diagTexts());
}

} // namespace
