//===- LineDirectiveTest.cpp - #line, line markers, #error, #ident --------===//
//
// Each row preprocesses a main file to its end and compares the spelled
// tokens (with __LINE__ and __FILE__ showing the presumed location) and the
// diagnostics' texts.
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

TEST(LineDirectiveTest, Line) {
  // Two limits apply here. 2147483648 is past the C99 range but is still accepted as an extension,
  // while 4294967296 is 2 to the 32nd, does not fit 32 bits, and is refused outright.
  static const Row Rows[] = {
      {"number", "#line 10\n__LINE__\n__LINE__\n", "10\n11", ""},
      {"number and file", "#line 20 \"x.c\"\n__LINE__ __FILE__\n",
       "20 \"x.c\"", ""},
      {"from a macro", "#define N 7\n#line N\n__LINE__\n", "7", ""},
      {"octal-looking", "#line 010\n__LINE__\n", "10",
       "#line directive interprets number as decimal, not octal\n"},
      {"largest in C99", "#line 2147483647\n", "", ""},
      {"too large", "#line 2147483648\n", "",
       "C requires #line number to be less than 2147483648, allowed as "
       "extension\n"},
      {"overflow", "#line 4294967296\nx\n", "x",
       "#line directive requires a positive integer argument\n"},
      {"zero", "#line 0\n", "", "#line directive with zero argument is a GNU "
       "extension\n"},
      {"no number", "#line x\ny\n", "y",
       "#line directive requires a positive integer argument\n"},
      {"not digits", "#line 12ab\ny\n", "y",
       "#line directive requires a simple digit sequence\n"},
      {"bad file name", "#line 5 x\n__LINE__\n", "2",
       "invalid filename for #line directive\n"},
      {"extra tokens", "#line 5 \"a\" b\n__LINE__\n", "5",
       "extra tokens at end of #line directive\n"},
  };
  // The IDs passed last are those of the extension messages that the rows for zero and for too
  // large a number expect.
  runRows(ROWS(Rows), C99, None, {diag::ext_pp_line_zero, diag::ext_pp_line_too_big});

  // C89 has the lower limit: 32768 is reported here, though under C99 the same number would lie
  // far below the bound.
  static const Row C90Rows[] = {
      {"limit", "#line 32768\n", "",
       "C requires #line number to be less than 32768, allowed as "
       "extension\n"},
  };
  runRows(ROWS(C90Rows), C89, None, {diag::ext_pp_line_too_big});

  // In C++17 the separator in 1'000 is dropped before the value is read, and 40000 is within
  // range, so it draws only the C++98 compatibility message.
  static const Row CXXRows[] = {
      {"digit separators", "#line 1'000\n__LINE__\n", "1000", ""},
      {"above 32767", "#line 40000\n", "",
       "#line number greater than 32767 is incompatible with C++98\n"},
  };
  runRows(ROWS(CXXRows), CXX17, None, {diag::warn_cxx98_compat_pp_line_too_big});
}

TEST(LineDirectiveTest, LineMarkers) {
  // Flags are accepted in ascending order only, so 1 3 4 passes and 3 4 1 does not. A refused
  // marker changes nothing, which is why those rows still print 2, the physical line.
  static const Row Rows[] = {
      {"number", "# 40\n__LINE__\n", "40", ""},
      {"number and file", "# 40 \"y.h\"\n__LINE__ __FILE__\n", "40 \"y.h\"",
       ""},
      {"flags 1 3 4", "# 40 \"y.h\" 1 3 4\n__LINE__\n", "40", ""},
      {"flags 3 4 1", "# 40 \"y.h\" 3 4 1\n__LINE__\n", "2",
       "invalid flag line marker directive\n"},
      {"flag 5", "# 40 \"y.h\" 5\n__LINE__\n", "2",
       "invalid flag line marker directive\n"},
      {"pop in main file", "# 40 \"y.h\" 2\n__LINE__\n", "2",
       "invalid line marker flag '2': cannot pop empty include stack\n"},
      {"bad file name", "# 40 y\n__LINE__\n", "2",
       "invalid filename for line marker directive\n"},
  };
  runRows(ROWS(Rows), C99);
}

TEST(LineDirectiveTest, MessagesAndIdent) {
  // Blanks before the message are dropped and those inside it are kept. An apostrophe opens no
  // character constant, and a splice joins the lines, giving `ab`. Messages about the splice
  // itself come before the #error text, because the text is decoded in full before it is reported.
  static const Row Rows[] = {
      {"error", "#error   this is   bad\nx\n", "x", "this is   bad\n"},
      {"error with apostrophe", "#error don't\nx\n", "x", "don't\n"},
      {"error with splice", "#error a\\\nb\nx\n", "x", "ab\n"},
      {"error with CR LF splice", "#error a\\\r\nb\r\nx\r\n", "x", "ab\n"},
      {"error with blank before the splice's line break",
       "#error a\\ \nb\nx\n", "x",
       "backslash and newline separated by space\nab\n"},
      {"error at the end of the file", "#error last", "", "last\n"},
      {"warning", "#warning careful\nx\n", "x", "careful\n"},
      {"ident", "#ident \"v1\"\nx\n", "x", ""},
      {"sccs", "#sccs \"v1\"\nx\n", "x", ""},
      {"ident without string", "#ident v1\nx\n", "x",
       "invalid #ident directive\n"},
      {"ident with extra", "#ident \"v1\" z\nx\n", "x",
       "extra tokens at end of #ident directive\n"},
      {"error in skipped block", "#if 0\n#error no\n#endif\nx\n", "x", ""},
  };
  runRows(ROWS(Rows), C99);
}

TEST(LineDirectiveTest, MessageThroughTrigraphSplice) {
  // The message is read through the same decoding as tokens are.
  LangOptions LO = makeOptions(C99);
  // The C99 preset was built without the Trigraphs modifier, which leaves replacement off, so it
  // is switched on by hand.
  LO.TrigraphReplacement = 1;
  PreprocessorFixture F;
  F.LangOpts = LO;
  // The escaped question mark keeps the compiler of this test from seeing a trigraph; the input
  // still holds two question marks and a slash. They decode to a backslash that splices the next
  // line, so the message reads `ab`.
  EXPECT_EQ("x", F.preprocess("#error a?\?/\nb\nx\n"));
  EXPECT_EQ("trigraph converted to '\\' character\nab\n", F.diagTexts());
}

} // namespace

namespace {

TEST(LineDirectiveTest, MacroVisibility) {
  static const Row Rows[] = {
      {"public", "#define M 1\n#__public_macro M\nM\n", "1", ""},
      // A private macro of the module being built still expands here.
      {"private", "#define M 1\n#__private_macro M\nM\n", "1", ""},
      {"no macro", "#__public_macro N\nN\n", "N", "no macro named N\n"},
      {"undefined macro", "#define M\n#undef M\n#__private_macro M\nx\n", "x",
       "no macro named M\n"},
      {"extra tokens", "#define M\n#__public_macro M z\nx\n", "x",
       "extra tokens at end of #__public_macro directive\n"},
  };
  // The loop is written out because ModuleSemantics has to be set on each fixture. A fresh fixture
  // per row also keeps a definition of M from reaching the next row.
  for (const Row &R : Rows) {
    SCOPED_TRACE(R.Name);
    PreprocessorFixture F;
    F.LangOpts = makeOptions(C99);
    F.LangOpts.ModuleSemantics = true;
    // The input has to be preprocessed first, since the diagnostics compared next are recorded
    // during that run.
    EXPECT_EQ(R.Output, F.preprocess(R.Input));
    EXPECT_EQ(R.Diags, F.diagTexts());
  }

  // Without module semantics the directives are unknown and ignored.
  PreprocessorFixture F;
  F.LangOpts = makeOptions(C99);
  EXPECT_EQ("x", F.preprocess("#__public_macro N\nx\n"));
}

} // namespace
