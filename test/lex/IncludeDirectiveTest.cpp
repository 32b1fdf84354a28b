//===- IncludeDirectiveTest.cpp - #include, #import and __has_include -----===//
//
// Each row writes a main file into one small file tree, preprocesses it to
// its end and compares the spelled tokens and the diagnostics' texts. The
// tree has a quoted-only directory, two angled ones (the second of system
// headers) and headers that include others, guard themselves or recurse.
//
//===----------------------------------------------------------------------===//

#include "LexerTestSupport.h"
#include "PreprocessorFixture.h"

#include "basic/DiagnosticIDs.h"
#include "support/Path.h"

#include <map>

#include "gtest/gtest.h"

using namespace quorl;
using namespace quorl::pptest;
using namespace quorl::lextest;

namespace {

/// The file tree every row of this file runs in.
const char *const TreeFiles[][2] = {
    {"/src/local.h", "local\n"},
    {"/src/sub/deep.h", "deep\n"},
    {"/src/relnext.h", "#include_next <a.h>\n"},
    {"/quote/q.h", "q\n"},
    {"/inc/a.h", "inc_a\n"},
    {"/inc/n.h", "inc_n\n#include_next <n.h>\n"},
    {"/inc/g.h", "#ifndef G_H\n#define G_H\nguarded\n#endif\n"},
    {"/inc/after.h", "#ifndef AFTER_H\n#define AFTER_H\n#endif\nafter\n"},
    {"/inc/u.h", "unguarded\n"},
    {"/inc/r.h", "#include <r.h>\n"},
    {"/inc/m.h", "#ifndef FOO_H\n#define FOO_HH\n#endif\n"},
    {"/inc/bar.h", "#ifndef FOO_H\n#define BAR\n#endif\n"},
    {"/inc/mac.h", "#define X 42\nleft\n"},
    {"/sys/a.h", "sys_a\n"},
    {"/sys/n.h", "sys_n\n"},
};

// Each call builds a separate fixture, so macros, guards and search state from one row cannot
// reach the next. Callers may still add files to the result, as long as they do so before
// preprocessMain() runs the lookups.
std::unique_ptr<PreprocessorFixture>
makeTree(const std::string &MainText,
         const LangOptions &LO = makeOptions(CXX17)) {
  auto F = std::make_unique<PreprocessorFixture>();
  F->LangOpts = LO;
  for (const auto &File : TreeFiles)
    F->addFile(File[0], File[1]);
  F->addFile("/src/main.c", MainText);
  // The order of these three calls is the search order. /quote serves quoted names; /inc comes
  // before /sys, which is why <a.h> yields inc_a and why an #include_next in /inc/n.h moves on to
  // /sys/n.h.
  F->addSearchDir("/quote", /*IsAngled=*/false);
  F->addSearchDir("/inc", /*IsAngled=*/true);
  F->addSearchDir("/sys", /*IsAngled=*/true, SrcMgr::C_System);
  // This has to be an EXPECT and not an ASSERT: gtest's ASSERT macros return without a value,
  // which does not compile in a function that returns the fixture.
  EXPECT_TRUE(F->setMainFile("/src/main.c"));
  return F;
}

// Runs N rows, each in its own tree, under the same options. Enabled lists diagnostics that stay
// quiet by default and are switched on before the row is preprocessed.
void runTreeRows(const PPRow *Rows, size_t N,
                 const LangOptions &LO = makeOptions(CXX17),
                 std::initializer_list<unsigned> Enabled = {}) {
  for (size_t I = 0; I != N; ++I) {
    const PPRow &R = Rows[I];
    // The trace adds the row's name to a failure, since the EXPECT lines below are shared by all
    // the rows.
    SCOPED_TRACE(R.Name);
    auto F = makeTree(R.Input, LO);
    for (unsigned ID : Enabled)
      F->enable(ID);
    // preprocessMain() has to come before diagTexts(), because the diagnostics are recorded while
    // the tokens are being read.
    EXPECT_EQ(R.Output, F->preprocessMain());
    EXPECT_EQ(R.Diags, F->diagTexts());
  }
}

// A row with a diagnostic may still enter the file. An angled name missing from the angled
// directories is retried as a quoted one: <q.h> is found in /quote, so the output is "q" along
// with the message. When nothing is found or the name is malformed, the directive yields no tokens
// and lexing resumes on the next line.
TEST(IncludeDirectiveTest, FindsFilesAndReportsBadNames) {
  static const PPRow Rows[] = {
      {"quoted beside the includer", "#include \"local.h\"\n", "local", ""},
      {"quoted below the includer", "#include \"sub/deep.h\"\n", "deep", ""},
      {"quoted falls back to the list", "#include \"a.h\"\n", "inc_a", ""},
      {"quoted-only directory", "#include \"q.h\"\n", "q", ""},
      {"angled takes the first directory", "#include <a.h>\n", "inc_a", ""},
      {"angled skips quoted-only directories", "#include <q.h>\n", "q",
       "'q.h' file not found with <angled> include; use \"quotes\" "
       "instead\n"},
      {"angled found only beside the includer", "#include <local.h>\nx\n",
       "local\nx",
       "'local.h' file not found with <angled> include; use \"quotes\" "
       "instead\n"},
      {"missing file, lexing goes on", "#include \"nope.h\"\nafter\n",
       "after", "'nope.h' file not found\n"},
      {"missing angled file", "#include <nope.h>\n", "",
       "'nope.h' file not found\n"},
      {"empty quoted name", "#include \"\"\nx\n", "x", "empty filename\n"},
      {"no name", "#include\nx\n", "x",
       "expected \"FILENAME\" or <FILENAME>\n"},
      {"not a name", "#include foo\nx\n", "x",
       "expected \"FILENAME\" or <FILENAME>\n"},
      {"angled name from a macro", "#define H <a.h>\n#include H\n", "inc_a",
       ""},
      {"quoted name from a macro", "#define Q \"local.h\"\n#include Q\n",
       "local", ""},
      {"angled macro without its >", "#define H <a.h\n#include H\nx\n", "x",
       "expected '>'\nto match this '<'\n"},
      {"extra tokens", "#include \"local.h\" junk\n", "local",
       "extra tokens at end of #include directive\n"},
      {"an empty macro after the name", "#define E\n#include \"local.h\" E\n",
       "local", ""},
      {"#__include_macros outside the predefines",
       "#__include_macros <mac.h>\nx\n", "x",
       "the #__include_macros directive is only for internal use by "
       "-imacros\n"},
  };
  // ROWS supplies both the pointer to the rows and their number, which are the first two
  // parameters of runTreeRows.
  runTreeRows(ROWS(Rows));
}

// The first row shows the normal path: /inc/n.h emits inc_n, then its #include_next starts after
// /inc and finds /sys/n.h. The other rows start from a file that has no place in the search list,
// so the search begins at the front. That is why relnext.h gets inc_a and not sys_a.
TEST(IncludeDirectiveTest, IncludeNextContinuesAfterTheFoundDirectory) {
  static const PPRow Rows[] = {
      {"from a header of the list", "#include <n.h>\n", "inc_n\nsys_n", ""},
      {"in the main file", "#include_next <n.h>\n", "inc_n\nsys_n",
       "#include_next in primary source file; will search from start of "
       "include path\n"},
      {"in a header found beside its includer", "#include \"relnext.h\"\n",
       "inc_a",
       "#include_next in file found relative to primary source file or "
       "found by absolute path; will search from start of include path\n"},
      {"by absolute path", "#include \"/src/relnext.h\"\n", "inc_a",
       "#include_next in file found relative to primary source file or "
       "found by absolute path; will search from start of include path\n"},
  };
  runTreeRows(ROWS(Rows));
  // The extension note is off unless asked for.
  static const PPRow Loud[] = {
      {"extension", "#include <n.h>\n", "inc_n\nsys_n",
       "#include_next is a language extension\n"},
  };
  // One note is expected although two files are entered, because /inc/n.h holds an #include_next
  // and /sys/n.h holds none.
  runTreeRows(ROWS(Loud), makeOptions(CXX17),
              {diag::ext_pp_include_next_directive});
}

// The token output cannot tell a skipped header from one that is read again with its guard
// defined: g.h prints "guarded" once either way. ObserverHearsIncludes checks the actual skip. In
// after.h the token behind the #endif lies outside the guard, so it must appear for both includes.
// The near-miss warning depends on similar names: FOO_HH is close to FOO_H, BAR is not.
TEST(IncludeDirectiveTest, GuardsAndImportEnterOnce) {
  static const PPRow Rows[] = {
      {"a guarded header is entered once", "#include <g.h>\n#include <g.h>\n",
       "guarded", ""},
      {"a token after the #endif spoils the guard",
       "#include <after.h>\n#include <after.h>\n", "after\nafter", ""},
      {"an unguarded header is entered each time",
       "#include <u.h>\n#include <u.h>\n", "unguarded\nunguarded", ""},
      {"#import enters once, later includes too",
       "#import <u.h>\n#import <u.h>\n#include <u.h>\n", "unguarded", ""},
      {"a guard defined elsewhere keeps the header out",
       "#define G_H\n#include <g.h>\nx\n", "x", ""},
      {"guard followed by a near miss", "#include <m.h>\n", "",
       "FOO_H is used as a header guard here, followed by #define of a "
       "different macro\nFOO_HH is defined here; did you mean FOO_H?\n"},
      {"guard followed by another name", "#include <bar.h>\n", "", ""},
  };
  runTreeRows(ROWS(Rows));
  // The note's fix-it puts the guard's name in the definition.
  auto Typo = makeTree("#include <m.h>\n");
  // The output is dropped because this run is needed just for its recorded diagnostics.
  Typo->preprocessMain();
  // The count is asserted, not merely expected, since the next line indexes the second entry: the
  // warning is at 0 and the note with the fix-it at 1.
  ASSERT_EQ(2u, Typo->Recorded.size());
  EXPECT_EQ("FOO_H", Typo->Recorded[1].FixIt);
  static const PPRow Loud[] = {
      {"#import outside Objective-C", "#import <u.h>\n", "unguarded",
       "#import is a language extension\n"},
  };
  runTreeRows(ROWS(Loud), makeOptions(CXX17), {diag::ext_pp_import_directive});
  static const PPRow MS[] = {
      {"#import of a type library", "#import <u.h>\nx\n", "x",
       "#import of type library is an unsupported Microsoft feature\n"},
  };
  // With Microsoft compatibility on, #import means a type library, so u.h is not entered at all
  // and just the x of the main file is left.
  LangOptions Compat = makeOptions(CXX17);
  Compat.MicrosoftCompatibility = true;
  runTreeRows(ROWS(MS), Compat);
}

TEST(IncludeDirectiveTest, PragmaRegionsAndSettings) {
  static const PPRow Rows[] = {
      {"an include closes an audited region",
       "#pragma quorl arc_cf_code_audited begin\n#include <u.h>\n"
       "#pragma quorl arc_cf_code_audited end\n",
       "unguarded",
       "cannot #include files inside '#pragma quorl arc_cf_code_audited'\n"
       "#pragma entered here\n"
       "'#pragma quorl arc_cf_code_audited end' without an open region\n"},
      {"an include closes an assume_nonnull region",
       "#pragma quorl assume_nonnull begin\n#include <u.h>\n", "unguarded",
       "cannot #include files inside '#pragma quorl assume_nonnull'\n"
       "#pragma entered here\n"},
      {"#pragma once is read back", "#include <once.h>\n#include <once.h>\n",
       "once", ""},
  };
  // These rows need once.h, which the shared tree lacks, so they have their own loop in place of
  // runTreeRows. Adding the file after makeTree() is early enough, because it is looked up during
  // preprocessMain().
  for (const PPRow &R : Rows) {
    SCOPED_TRACE(R.Name);
    auto F = makeTree(R.Input);
    F->addFile("/inc/once.h", "#pragma once\nonce\n");
    EXPECT_EQ(R.Output, F->preprocessMain());
    EXPECT_EQ(R.Diags, F->diagTexts());
  }
  // Single-file parsing enters no included file.
  auto F = makeTree("#include <u.h>\nx\n");
  // The setting must be in place before preprocessing starts. u.h does exist in the tree, so the
  // absence of "unguarded" comes from the setting, and the skipped include is expected to be
  // silent.
  PreprocessorSettings S;
  S.SingleFileParse = true;
  F->PP().setPreprocessorSettings(S);
  EXPECT_EQ("x", F->preprocessMain());
  EXPECT_EQ("", F->diagTexts());
}

TEST(IncludeDirectiveTest, DepthLimit) {
  // r.h includes itself; the limit is reported once, files entered before
  // stay out afterwards, new ones still come in.
  static const PPRow Rows[] = {
      {"recursion", "#include <r.h>\n#include <r.h>\n#include <a.h>\n",
       "inc_a", "#include nested too deeply\n"},
  };
  // The first include recurses until the limit is reported. The second r.h then adds neither a
  // token nor another message, while a.h, not entered before, still gives inc_a.
  runTreeRows(ROWS(Rows));
  // runTreeRows destroys its fixtures, so the preprocessor's state after hitting the limit has to
  // be read from a separate run.
  auto F = makeTree("#include <r.h>\n");
  F->preprocessMain();
  EXPECT_TRUE(F->PP().isIncludeDepthLimitHit());
  // The last file entered had 198 saved states beneath it.
  EXPECT_EQ(198u, F->PP().getDeepestIncludeStack());
}

// Three cases of where a quoted search begins: beside outer includers under Microsoft's rule,
// beside the current file alone without it, and in an explicitly given directory when the main
// buffer is no file on disk.
TEST(IncludeDirectiveTest, IncludersOfTheQuotedSearch) {
  // Microsoft's rule: a quoted name is also looked for beside every file
  // that includes the current one.
  LangOptions MS = makeOptions(CXX17);
  MS.MicrosoftCompatibility = true;
  static const PPRow Rows[] = {
      {"beside an outer includer", "#include <outer.h>\n", "local",
       "#include resolved using non-portable Microsoft search rules as: "
       "/src/local.h\n"},
  };
  for (const PPRow &R : Rows) {
    SCOPED_TRACE(R.Name);
    auto F = makeTree(R.Input, MS);
    // outer.h lies in /inc, where there is no local.h. The name can be resolved just through
    // main.c, the includer of outer.h, whose directory is /src.
    F->addFile("/inc/outer.h", "#include \"local.h\"\n");
    EXPECT_EQ(R.Output, F->preprocessMain());
    EXPECT_EQ(R.Diags, F->diagTexts());
  }
  // The same tree without the Microsoft option is the counter-check: /src is not in the search
  // list, so local.h must be reported missing.
  auto Plain = makeTree("#include <outer.h>\n");
  Plain->addFile("/inc/outer.h", "#include \"local.h\"\n");
  EXPECT_EQ("", Plain->preprocessMain());
  EXPECT_EQ("'local.h' file not found\n", Plain->diagTexts());

  // A main file without a file of its own stands in the directory given.
  auto F = makeTree("");
  // This replaces the main file that makeTree() set with bare text that has no directory. local.h
  // is in none of the search directories, so finding it proves that the directory set on the next
  // line is used.
  F->setMainText("#include \"local.h\"\n");
  F->PP().setMainFileDir(F->dir("/src"));
  EXPECT_EQ("local", F->preprocessMain());
  EXPECT_EQ("", F->diagTexts());
}

TEST(IncludeDirectiveTest, IncluderInTheRootDirectory) {
  // The candidate beside a file in "/" is "//top.h", which names "/top.h"
  // as on a real file system.
  static const PPRow Rows[] = {
      {"quoted", "#include \"top.h\"\n", "top", ""},
      {"quoted, below the root", "#include \"src/local.h\"\n", "local", ""},
  };
  for (const PPRow &R : Rows) {
    SCOPED_TRACE(R.Name);
    // makeTree() has already made /src/main.c the main file; the setMainFile() call below
    // overrides that with /root.c. Neither included name can be found through the search list, so
    // both depend on the lookup beside the includer.
    auto F = makeTree("");
    F->addFile("/top.h", "top\n");
    F->addFile("/root.c", R.Input);
    ASSERT_TRUE(F->setMainFile("/root.c"));
    EXPECT_EQ(R.Output, F->preprocessMain());
    EXPECT_EQ(R.Diags, F->diagTexts());
  }
}

// A correction is tried after the name as written has failed. When the trimmed name is found, that
// file is entered and a single message names both spellings; otherwise the plain "not found" text
// appears, as for nope.h.
TEST(IncludeDirectiveTest, TypoCorrection) {
  LangOptions LO = makeOptions(CXX17);
  LO.IncludeTypoCorrection = true;
  static const PPRow Rows[] = {
      {"leading blank", "#include \" local.h\"\n", "local",
       "' local.h' file not found, did you mean 'local.h'?\n"},
      {"trailing period", "#include <a.h.>\n", "inc_a",
       "'a.h.' file not found, did you mean 'a.h'?\n"},
      {"nothing to correct", "#include \"nope.h\"\n", "",
       "'nope.h' file not found\n"},
  };
  runTreeRows(ROWS(Rows), LO);
}

TEST(IncludeDirectiveTest, IncludeMacrosKeepsOnlyTheMacros) {
  // The predefines buffer is named "<built-in>"; it puts "##" after the
  // directive so that the included tokens can be dropped.
  auto F = makeTree("");
  // The main file is replaced by a memory buffer, because the directive is accepted by the
  // buffer's name; FindsFilesAndReportsBadNames covers its rejection in an ordinary file. mac.h
  // defines X as 42 and then has the token "left". Everything up to and including "##" is dropped
  // while the macro stays, so X expands to 42 and nothing else is printed.
  FileID FID = F->SM.createFileID(
      std::move(*oxil::MemoryBuffer::getMemBufferCopy(
          "#__include_macros </inc/mac.h>\n##\nX\n", "<built-in>")));
  F->SM.setMainFileID(FID);
  EXPECT_EQ("42", F->preprocessMain());
  EXPECT_EQ("", F->diagTexts());
}

/// A condition row: the value of "#if Cond", its diagnostics.
struct CondRow {
  const char *Cond;
  const char *Output; ///< "yes", "no", or what an error left
  const char *Diags;
};

// The check is stricter than #include: <q.h> is answered with no, although #include <q.h> falls
// back to the quoted search and enters the file. A condition that ends in an error counts as
// false, so those rows print "no".
TEST(IncludeDirectiveTest, HasInclude) {
  static const CondRow Rows[] = {
      {"__has_include(\"local.h\")", "yes", ""},
      {"__has_include(<a.h>)", "yes", ""},
      {"__has_include(<nope.h>)", "no", ""},
      {"__has_include(\"q.h\") && !__has_include(<q.h>)", "yes", ""},
      {"__has_include(HDR)", "yes", ""},
      {"__has_include(QHDR)", "yes", ""},
      {"HAS(<a.h>) && !HAS(<nope.h>)", "yes", ""},
      {"__has_include(/**/<a.h>)", "yes", ""},
      {"defined(__has_include) && defined __has_include_next", "yes", ""},
      // The name is still read; the ")" it lacks leaves no value.
      {"__has_include <a.h>", "no",
       "missing '(' after __has_include\n"
       "missing ')' after __has_include\nexpected value in expression\n"},
      {"__has_include(<a.h>", "no",
       "missing ')' after __has_include\nto match this '('\n"
       "expected value in expression\n"},
      // The condition goes on from the token that was no name.
      {"__has_include(a)", "no",
       "expected \"FILENAME\" or <FILENAME>\n"
       "expected end of line in preprocessor expression\n"},
      {"__has_include(\"\")", "no", "empty filename\n"},
      {"__has_include_next(<n.h>)", "yes",
       "#include_next in primary source file; will search from start of "
       "include path\n"},
  };
  for (const CondRow &R : Rows) {
    SCOPED_TRACE(R.Cond);
    // The macros are defined ahead of each condition so that rows can take the name, or the whole
    // __has_include call, from an expansion. The #else branch makes a false condition visible as
    // "no" instead of as empty output.
    auto F = makeTree(std::string("#define HDR <a.h>\n#define QHDR "
                                  "\"local.h\"\n#define HAS(x) "
                                  "__has_include(x)\n#if ") +
                      R.Cond + "\nyes\n#else\nno\n#endif\n");
    EXPECT_EQ(R.Output, F->preprocessMain());
    EXPECT_EQ(R.Diags, F->diagTexts());
  }
  // Outside a condition the name stays an identifier.
  auto F = makeTree("__has_include(<a.h>)\n");
  // The tokens pass through unchanged and one error is given. No lookup result takes their place,
  // even though a.h exists.
  EXPECT_EQ("__has_include(<a.h>)", F->preprocessMain());
  EXPECT_EQ("__has_include must be used within a preprocessing directive\n",
            F->diagTexts());
}

// The header is asked about its own name: /inc/hn.h was found in /inc, so the search starts at
// /sys. If it began at the front, the header would find itself and the first test would hold
// without any successor.
TEST(IncludeDirectiveTest, HasIncludeNextFromAHeader) {
  auto F = makeTree("#include <hn.h>\n");
  F->addFile("/inc/hn.h", "#if __has_include_next(<hn.h>)\nnext\n#else\n"
                          "last\n#endif\n#if __has_include_next(<n.h>)\n"
                          "n\n#endif\n");
  // Empty text is enough here, since the condition asks whether the file exists and does not enter
  // it.
  F->addFile("/sys/hn.h", "");
  // /inc/hn.h has a successor in /sys; /inc/n.h's successor is /sys/n.h.
  EXPECT_EQ("next\nn", F->preprocessMain());
  EXPECT_EQ("", F->diagTexts());
}

/// Records what the observer hears about includes.
struct IncludeLog : PreprocessorObserver {
  // One line per callback in the order of the calls, so comparing the whole string also checks
  // their sequence.
  std::string Log;
  // The directory that HeaderMissing offers for the search. While it is empty, the callback
  // declines and the header stays missing.
  std::string Recovery;
  void IncludeSeen(SourceLocation, const Token &, oxil::StringRef Name,
                   bool Angled, CharSourceRange, const FileEntry *File,
                   oxil::StringRef, oxil::StringRef, const Module *,
                   SrcMgr::CharacteristicKind Kind) override {
    // A null File means that the lookup failed. The system mark comes from the kind passed in, so
    // it shows which directory a name like n.h was found in.
    Log += "seen " + Name.str() + (Angled ? " angled" : " quoted") +
           (File ? " found" : " missing") +
           (Kind == SrcMgr::C_System ? " system" : "") + "\n";
  }
  void IncludeSkipped(const FileEntry &File, const Token &,
                      SrcMgr::CharacteristicKind) override {
    Log += "skipped " + File.getName().str() + "\n";
  }
  // Logs the request whether or not it can help. Returning true with Path filled asks for another
  // search that includes that directory; returning false leaves the include unresolved.
  bool HeaderMissing(oxil::StringRef Name,
                     oxil::SmallVectorImpl<char> &Path) override {
    Log += "missing " + Name.str() + "\n";
    if (Recovery.empty())
      return false;
    Path.assign(Recovery.begin(), Recovery.end());
    return true;
  }
  void HasIncludeChecked(SourceLocation, oxil::StringRef Name, bool,
                         const FileEntry *File,
                         SrcMgr::CharacteristicKind) override {
    Log += "has " + Name.str() + (File ? " yes" : " no") + "\n";
  }
};

TEST(IncludeDirectiveTest, ObserverHearsIncludes) {
  auto F = makeTree("#include <g.h>\n#include <g.h>\n#include \"nope.h\"\n"
                    "#include <n.h>\n#if __has_include(<x.h>)\n#endif\n");
  IncludeLog Log;
  F->PP().setObserver(&Log);
  F->preprocessMain();
  // The second g.h is seen first and then skipped because of its guard. For nope.h the recovery is
  // asked before the include is reported. The second n.h line comes from the #include_next inside
  // /inc/n.h, and its "system" shows that it was found in /sys.
  EXPECT_EQ("seen g.h angled found\n"
            "seen g.h angled found\n"
            "skipped /inc/g.h\n"
            "missing nope.h\n"
            "seen nope.h quoted missing\n"
            "seen n.h angled found\n"
            "seen n.h angled found system\n"
            "has x.h no\n",
            Log.Log);
}

TEST(IncludeDirectiveTest, ObserverRecoversAMissingHeader) {
  auto F = makeTree("#include <extra.h>\n#include <extra.h>\n");
  F->addFile("/more/extra.h", "extra\n");
  IncludeLog Log;
  // makeTree() does not put /more in the search list, so extra.h can be reached just through this
  // recovery.
  Log.Recovery = "/more";
  F->PP().setObserver(&Log);
  // The directory stays in the list: the second include finds it at once.
  EXPECT_EQ("extra\nextra", F->preprocessMain());
  EXPECT_EQ("", F->diagTexts());
  // A single "missing" line for two includes shows that the second one did not need the observer
  // again.
  EXPECT_EQ("missing extra.h\nseen extra.h angled found\n"
            "seen extra.h angled found\n",
            Log.Log);
}

TEST(IncludeDirectiveTest, RecoveryKeepsTheEntriesOfOpenFiles) {
  // rec.h was found in /inc; the recovered directory goes in before it
  // (a quoted name's recovery ends the quoted part of the list), and
  // rec.h's #include_next must still start right after /inc.
  auto F = makeTree("#include <rec.h>\n");
  F->addFile("/inc/rec.h", "#include \"extra.h\"\n#include_next <n.h>\n");
  F->addFile("/more/extra.h", "extra\n");
  IncludeLog Log;
  Log.Recovery = "/more";
  F->PP().setObserver(&Log);
  // With /quote, /inc and /sys at 0, 1 and 2, rec.h is found at 1 and its next search starts at 2.
  // Inserting /more at 1 moves /inc to 2 and /sys to 3. A start still left at 2 would enter
  // /inc/n.h and print inc_n before sys_n.
  EXPECT_EQ("extra\nsys_n", F->preprocessMain());
  EXPECT_EQ("", F->diagTexts());
}

TEST(IncludeDirectiveTest, MissingIncludesCanBeSilenced) {
  auto F = makeTree("#include <nope.h>\nx\n");
  // This silences the message without changing the lookup: the header is still not entered, and
  // lexing goes on with x.
  F->PP().SetSuppressIncludeNotFoundError(true);
  EXPECT_EQ("x", F->preprocessMain());
  EXPECT_EQ("", F->diagTexts());
}

} // namespace

namespace {

/// A file system that finds names in any letter case, as a case-insensitive
/// disk does, and tells the real name of what it opened.
class CaseInsensitiveFS : public oxil::vfs::FileSystem {
public:
  explicit CaseInsensitiveFS(
      oxil::IntrusiveRefCntPtr<oxil::vfs::InMemoryFileSystem> Base)
      : Base(std::move(Base)) {}
  /// Makes Path (and its directories) known under every letter case.
  void add(const std::string &Path) {
    // Walks up from the file to the root. "/src/sub/deep.h" also records "/src/sub" and "/src", so
    // that a directory looked up by itself is found in another case too.
    for (oxil::StringRef P = Path; !P.empty();
         P = oxil::sys::path::parent_path(P))
      RealNames[P.lower()] = P.str();
  }
  oxil::ErrorOr<oxil::vfs::Status> status(const oxil::Twine &Path) override {
    return Base->status(real(Path));
  }
  oxil::ErrorOr<std::unique_ptr<oxil::vfs::File>>
  openFileForRead(const oxil::Twine &Path) override {
    // The translated name is kept in a string because it is used twice: to open the file in Base
    // and as the name the opened file reports.
    std::string Real = real(Path);
    auto F = Base->openFileForRead(Real);
    // An error from Base is handed on unchanged, so a missing file looks the same as it would
    // without this wrapper.
    if (!F)
      return F.getError();
    return std::unique_ptr<oxil::vfs::File>(
        new NamedFile(std::move(*F), Real));
  }
  oxil::vfs::directory_iterator dir_begin(const oxil::Twine &Dir,
                                          std::error_code &EC) override {
    return Base->dir_begin(real(Dir), EC);
  }
  // The working directory is passed on untranslated, unlike the paths of the lookups above.
  std::error_code setCurrentWorkingDirectory(const oxil::Twine &P) override {
    return Base->setCurrentWorkingDirectory(P);
  }
  oxil::ErrorOr<std::string> getCurrentWorkingDirectory() const override {
    return Base->getCurrentWorkingDirectory();
  }

private:
  // Forwards to the wrapped file except for getName(), which gives the spelling recorded in
  // RealNames. That is how the code under test can learn that a path was written in another case.
  class NamedFile : public oxil::vfs::File {
  public:
    NamedFile(std::unique_ptr<oxil::vfs::File> F, std::string Name)
        : F(std::move(F)), Name(std::move(Name)) {}
    oxil::ErrorOr<oxil::vfs::Status> status() override { return F->status(); }
    oxil::ErrorOr<std::string> getName() override { return Name; }
    oxil::ErrorOr<std::unique_ptr<oxil::MemoryBuffer>>
    getBuffer(const oxil::Twine &N, int64_t Size, bool NullTerminate,
              bool IsVolatile) override {
      return F->getBuffer(N, Size, NullTerminate, IsVolatile);
    }
    std::error_code close() override { return F->close(); }

  private:
    std::unique_ptr<oxil::vfs::File> F;
    std::string Name;
  };

  // Maps a path in any case to the spelling it was added under. A path that was not added comes
  // back with its dots removed but its case kept, so Base decides whether it exists.
  std::string real(const oxil::Twine &Path) const {
    oxil::SmallString<128> P;
    Path.toVector(P);
    // The keys contain no dot components, so these must go before the lookup:
    // "/src/XX/../sub/Deep.h" becomes "/src/sub/Deep.h", whose lower-case form is a key. XX need
    // not exist for this.
    oxil::sys::path::remove_dots(P, /*RemoveDotDot=*/true);
    auto It = RealNames.find(P.str().lower());
    return It == RealNames.end() ? P.str().str() : It->second;
  }

  // Shared by reference count with the test that creates it, so files added to it later are
  // visible through this view.
  oxil::IntrusiveRefCntPtr<oxil::vfs::InMemoryFileSystem> Base;
  // From the lower-case path to the path as it was added. Two paths differing just in case share
  // one key, and the later one wins.
  std::map<std::string, std::string> RealNames;
};

// The file is entered in every row; what varies is whether its spelling is reported. The suggested
// path corrects the case alone and keeps the user's separators, quotes and cancelled parts. A
// system header is reported if it has a well-known name, such as stdio.h or a boost header, and
// not if it is like only.h.
TEST(IncludeDirectiveTest, PathsSpelledInAnotherCase) {
  static const PPRow Rows[] = {
      {"a directory", "#include \"SUB/deep.h\"\n", "deep",
       "non-portable path to file '\"sub/deep.h\"'; specified path differs "
       "in case from file name on disk\n"},
      {"the user's separators stay", "#include \"Sub\\Deep.h\"\n", "deep",
       "non-portable path to file '\"sub\\deep.h\"'; specified path differs "
       "in case from file name on disk\n"},
      {"what .. cancels is not compared", "#include \"XX/../sub/Deep.h\"\n",
       "deep",
       "non-portable path to file '\"XX/../sub/deep.h\"'; specified path "
       "differs in case from file name on disk\n"},
      {"an absolute path", "#include \"/SRC/local.h\"\n", "local",
       "non-portable path to file '\"/src/local.h\"'; specified path "
       "differs in case from file name on disk\n"},
      {"an angled name", "#include <A.h>\n", "inc_a",
       "non-portable path to file '<a.h>'; specified path differs in case "
       "from file name on disk\n"},
      {"a system header that is no standard one", "#include <ONLY.h>\n",
       "only", ""},
      {"a standard header in a system directory", "#include <STDIO.h>\n",
       "stdio", "non-portable path to file '<stdio.h>'; specified path "
                "differs in case from file name on disk\n"},
      {"the longest standard name", "#include <Condition_Variable>\n", "cv",
       "non-portable path to file '<condition_variable>'; specified path "
       "differs in case from file name on disk\n"},
      {"a boost header", "#include <boost/Any.hpp>\n", "any",
       "non-portable path to file '<boost/any.hpp>'; specified path "
       "differs in case from file name on disk\n"},
      {"the right case", "#include \"sub/deep.h\"\n", "deep", ""},
  };
  for (const PPRow &R : Rows) {
    SCOPED_TRACE(R.Name);
    // makeTree() has no way to pass in a file system, so the fixture is set up by hand: Memory
    // holds the contents and View answers lookups on top of it.
    oxil::IntrusiveRefCntPtr<oxil::vfs::InMemoryFileSystem> Memory(
        new oxil::vfs::InMemoryFileSystem());
    oxil::IntrusiveRefCntPtr<CaseInsensitiveFS> View(
        new CaseInsensitiveFS(Memory));
    PreprocessorFixture F(Memory, View);
    F.LangOpts = makeOptions(CXX17);
    F.LangOpts.MicrosoftExtensions = true;
    // Every file has to be entered in both places. Without View->add() a name in another case
    // would reach Memory unchanged and not be found.
    auto add = [&](const std::string &Path, const std::string &Text) {
      F.addFile(Path, Text);
      View->add(Path);
    };
    for (const auto &File : TreeFiles)
      add(File[0], File[1]);
    add("/sys/only.h", "only\n");
    add("/sys/stdio.h", "stdio\n");
    add("/sys/condition_variable", "cv\n");
    add("/sys/boost/any.hpp", "any\n");
    add("/src/main.c", R.Input);
    // /quote is not made a search directory here, although its file is stored with the rest of the
    // tree; no row needs it.
    F.addSearchDir("/inc", /*IsAngled=*/true);
    F.addSearchDir("/sys", /*IsAngled=*/true, SrcMgr::C_System);
    ASSERT_TRUE(F.setMainFile("/src/main.c"));
    EXPECT_EQ(R.Output, F.preprocessMain());
    EXPECT_EQ(R.Diags, F.diagTexts());
  }
}

} // namespace
