//===- PragmaTest.cpp - #pragma, _Pragma, __pragma and their handlers ----===//
//
// Table rows preprocess a main file to its end and compare the spelled
// tokens and the diagnostics' texts; the pragma forms are checked through a
// recording handler, and the pragmas that act on other files through a
// header entered by hand.
//
//===----------------------------------------------------------------------===//

#include "LexerTestSupport.h"
#include "PreprocessorFixture.h"

#include "basic/DiagnosticIDs.h"
#include "lex/HeaderSearch.h"
#include "lex/Pragma.h"

#include "gtest/gtest.h"

#include <functional>

using namespace quorl;
using namespace quorl::pptest;
using namespace quorl::lextest;

namespace {

using Row = PPRow;

TEST(PragmaTest, Directive) {
  static const Row Rows[] = {
      {"once in the main file", "#pragma once\nx\n", "x",
       "#pragma once in main file\n"},
      {"unknown", "#pragma nothing here 'x\ny\n", "y",
       "missing terminating ' character\n"},
      {"unknown in a known namespace", "#pragma GCC nothing\ny\n", "y", ""},
      {"known and ignored", "#pragma GCC diagnostic push\ny\n", "y", ""},
      {"empty", "#pragma\ny\n", "y", ""},
      {"mark is prose", "#pragma mark - Don't do this\ny\n", "y", ""},
      {"regions are prose", "#pragma region Bob's\ny\n#pragma endregion\n",
       "y", ""},
      {"names are not expanded", "#define once other\n#pragma once\ny\n", "y",
       "#pragma once in main file\n"},
      {"system_header in the main file", "#pragma GCC system_header\ny\n", "y",
       "#pragma system_header in the main file is ignored\n"},
  };
  runRows(ROWS(Rows), C99);

  static const Row Unknown[] = {
      {"unknown", "#pragma nothing\n#pragma GCC nothing\n#pragma STDC x\n", "",
       "pragma is not known and is ignored\n"
       "pragma is not known and is ignored\n"
       "pragma is not known and is ignored\n"},
      {"known", "#pragma STDC FP_CONTRACT ON\n#pragma quorl diagnostic pop\n",
       "", ""},
  };
  runRows(ROWS(Unknown), C99, None, {diag::warn_pp_unknown_pragma});
}

TEST(PragmaTest, Poison) {
  static const Row Rows[] = {
      {"use", "#pragma GCC poison foo bar\nfoo bar baz\n", "foo bar baz",
       "attempt to use a poisoned identifier\n"
       "attempt to use a poisoned identifier\n"},
      {"plain and quorl forms",
       "#pragma poison a\n#pragma quorl poison b\na b\n", "a b",
       "attempt to use a poisoned identifier\n"
       "attempt to use a poisoned identifier\n"},
      {"poisoned again", "#pragma GCC poison foo\n#pragma GCC poison foo\n",
       "", ""},
      {"a defined macro", "#define M 1\n#pragma GCC poison M\n", "",
       "poisoning a name that is defined as a macro\n"},
      {"not an identifier", "#pragma GCC poison x 1 y\ny\n", "y",
       "only identifiers can be poisoned\n"},
      {"a keyword", "#pragma GCC poison goto\ngoto\n", "goto",
       "attempt to use a poisoned identifier\n"},
      {"from a macro body", "#define F foo\n#pragma GCC poison foo\nF\n", "foo",
       ""},
      {"in a condition", "#pragma GCC poison p\n#if p\n#endif\n", "",
       "attempt to use a poisoned identifier\n"},
  };
  runRows(ROWS(Rows), C99);
}

TEST(PragmaTest, PoisonReason) {
  // A client may give a poisoned name the diagnostic its uses report.
  PreprocessorFixture F;
  F.LangOpts = makeOptions(C99);
  F.PP().SetPoisonReason(F.PP().getIdentifierInfo("r"),
                         diag::err_pp_visibility_non_macro);
  EXPECT_EQ("r s", F.preprocess("#pragma GCC poison r s\nr s\n"));
  EXPECT_EQ("no macro named r\nattempt to use a poisoned identifier\n",
            F.diagTexts());
}

TEST(PragmaTest, PushAndPopMacro) {
  // Each name has a stack of saved definitions. In the nested row 1 and then 2 are saved and X is
  // undefined; X then spells itself, the first pop brings back 2 and the second 1. Saving an
  // undefined name counts as a push too, so its pop removes the later definition of Y. A push lets
  // the next #define replace the macro quietly, but after the pop a redefinition is reported
  // again.
  static const Row Rows[] = {
      {"restores", "#define X 1\n#pragma push_macro(\"X\")\n#undef X\n"
                   "#define X 2\nX\n#pragma pop_macro(\"X\")\nX\n",
       "2\n1", ""},
      {"redefinition after a push is quiet",
       "#define X 1\n#pragma push_macro(\"X\")\n#define X 2\nX\n"
       "#pragma pop_macro(\"X\")\nX\n#define X 3\n",
       "2\n1", "X macro redefined\nprevious definition is here\n"},
      {"nested", "#define X 1\n#pragma push_macro(\"X\")\n#undef X\n"
                 "#define X 2\n#pragma push_macro(\"X\")\n#undef X\nX\n"
                 "#pragma pop_macro(\"X\")\nX\n#pragma pop_macro(\"X\")\nX\n",
       "X\n2\n1", ""},
      {"an undefined name stays undefined",
       "#pragma push_macro(\"Y\")\n#define Y 3\nY\n#pragma pop_macro(\"Y\")\n"
       "Y\n",
       "3\nY", ""},
      {"no push", "#pragma pop_macro(\"Z\")\n", "",
       "#pragma pop_macro of 'Z' has no matching push_macro\n"},
      {"a second pop",
       "#define X 1\n#pragma push_macro(\"X\")\n#pragma pop_macro(\"X\")\n"
       "#pragma pop_macro(\"X\")\nX\n",
       "1", "#pragma pop_macro of 'X' has no matching push_macro\n"},
      {"no parenthesis", "#pragma push_macro \"X\"\n", "",
       "#pragma push_macro needs a string literal in parentheses\n"},
      {"no string", "#pragma pop_macro(X)\n", "",
       "#pragma pop_macro needs a string literal in parentheses\n"},
      {"no closing parenthesis", "#pragma push_macro(\"X\"\n", "",
       "#pragma push_macro needs a string literal in parentheses\n"},
      {"extra tokens", "#pragma push_macro(\"X\") y\n", "",
       "extra tokens at end of #pragma push_macro directive\n"},
  };
  runRows(ROWS(Rows), C99);
}

TEST(PragmaTest, Messages) {
  // The operand is macro-expanded and adjacent strings are joined, so "hello " followed by W gives
  // "hello world". A missing parenthesis suppresses the message itself, while extra tokens are
  // reported first and the message still follows.
  static const Row Rows[] = {
      {"message", "#pragma message \"hello\"\nx\n", "x", "hello\n"},
      {"in parentheses, joined",
       "#define W \"world\"\n#pragma message(\"hello \" W)\n", "",
       "hello world\n"},
      {"GCC warning", "#pragma GCC warning \"careful\"\n", "", "careful\n"},
      {"GCC error", "#pragma GCC error \"stop\"\n", "", "stop\n"},
      {"no string", "#pragma message x\n", "",
       "expected string literal in pragma message\n"},
      {"no closing parenthesis", "#pragma message(\"a\"\n", "",
       "expected ')'\n"},
      {"extra tokens", "#pragma GCC warning \"a\" b\n", "",
       "extra tokens at end of #pragma GCC warning directive\na\n"},
      {"from an operator", "_Pragma(\"message(\\\"m\\\")\") y\n", "y",
       "m\n"},
  };
  runRows(ROWS(Rows), C99);

  // The message pragmas differ in their level only.
  struct {
    const char *Text;
    DiagnosticsEngine::Level Level;
  } static const Levels[] = {
      {"#pragma message \"a\"\n", DiagnosticsEngine::Warning},
      {"#pragma GCC warning \"a\"\n", DiagnosticsEngine::Warning},
      {"#pragma GCC error \"a\"\n", DiagnosticsEngine::Error},
  };
  for (const auto &L : Levels) {
    SCOPED_TRACE(L.Text);
    // A fresh fixture per row keeps diagnostics of earlier rows out of Recorded.
    PreprocessorFixture F;
    F.LangOpts = makeOptions(C99);
    F.preprocess(L.Text);
    // This stops the test when nothing was recorded, since the next line reads the first entry.
    ASSERT_EQ(1u, F.Recorded.size());
    EXPECT_EQ(L.Level, F.Recorded[0].Level);
  }
}

TEST(PragmaTest, Regions) {
  // Regions still open at the end of the file are reported with arc_cf_code_audited first,
  // whatever order they were opened in. A second begin is an error with a note at the first one
  // and does not nest: the single end that follows closes the region. A begin with extra tokens
  // still opens its region, so the matching end is quiet.
  static const Row Rows[] = {
      {"balanced",
       "#pragma quorl assume_nonnull begin\n#pragma quorl arc_cf_code_audited "
       "begin\nx\n#pragma quorl arc_cf_code_audited end\n"
       "#pragma quorl assume_nonnull end\n",
       "x", ""},
      {"audited not ended", "#pragma quorl arc_cf_code_audited begin\nx\n", "x",
       "'#pragma quorl arc_cf_code_audited' was not ended within this file\n"},
      {"assume_nonnull not ended", "#pragma quorl assume_nonnull begin\n", "",
       "'#pragma quorl assume_nonnull' was not ended within this file\n"},
      {"both not ended",
       "#pragma quorl assume_nonnull begin\n"
       "#pragma quorl arc_cf_code_audited begin\n",
       "",
       "'#pragma quorl arc_cf_code_audited' was not ended within this file\n"
       "'#pragma quorl assume_nonnull' was not ended within this file\n"},
      {"begun twice",
       "#pragma quorl assume_nonnull begin\n"
       "#pragma quorl assume_nonnull begin\n"
       "#pragma quorl assume_nonnull end\n",
       "",
       "a '#pragma quorl assume_nonnull' region is already open\n"
       "#pragma entered here\n"},
      {"end without begin", "#pragma quorl arc_cf_code_audited end\n", "",
       "'#pragma quorl arc_cf_code_audited end' without an open region\n"},
      {"neither begin nor end", "#pragma quorl assume_nonnull\n", "",
       "expected 'begin' or 'end' after '#pragma quorl assume_nonnull'\n"},
      {"extra tokens",
       "#pragma quorl assume_nonnull begin x\n"
       "#pragma quorl assume_nonnull end\n",
       "", "extra tokens at end of #pragma directive\n"},
      {"from an operator",
       "_Pragma(\"quorl assume_nonnull begin\") x\n", "x",
       "'#pragma quorl assume_nonnull' was not ended within this file\n"},
  };
  runRows(ROWS(Rows), C99);
}

TEST(PragmaTest, Operators) {
  static const Row Rows[] = {
      {"_Pragma", "_Pragma(\"GCC poison q\") q\n", "q",
       "attempt to use a poisoned identifier\n"},
      {"stringized operand",
       "#define DO(x) _Pragma(#x)\nDO(GCC poison w)\nw\n", "w",
       "attempt to use a poisoned identifier\n"},
      {"escaped quotes",
       "#define X 1\n_Pragma(\"push_macro(\\\"X\\\")\")\n#undef X\n"
       "_Pragma(\"pop_macro(\\\"X\\\")\")\nX\n",
       "1", ""},
      {"stringized push",
       "#define DO(x) _Pragma(#x)\n#define X 1\nDO(push_macro(\"X\"))\n"
       "#undef X\nDO(pop_macro(\"X\"))\nX\n",
       "1", ""},
      {"wide prefix", "_Pragma(L\"GCC poison q\") q\n", "q",
       "attempt to use a poisoned identifier\n"},
      // The pragma text ends in a line break: what follows starts a line.
      {"tokens around", "a _Pragma(\"mark\") b\n", "a\nb", ""},
      {"no parenthesis", "_Pragma x\ny\n", "x\ny",
       "_Pragma takes a parenthesized string literal\n"},
      {"no string", "_Pragma(1) y\n", "y",
       "_Pragma takes a parenthesized string literal\n"},
      {"no string, stops at the line's end", "_Pragma(1 2\ny\n", "y",
       "_Pragma takes a parenthesized string literal\n"},
      {"no closing parenthesis", "_Pragma(\"mark\" y\n", "y",
       "_Pragma takes a parenthesized string literal\n"},
      {"the line's rest is discarded", "_Pragma(\"once x y\") z\n", "z",
       "#pragma once in main file\n"},
  };
  runRows(ROWS(Rows), C99);

  // These rows need C++ literals. A raw string is taken as it stands, without undoing escapes, and
  // its delimiter is dropped: R"d(push_macro("X"))d" yields push_macro("X").
  static const Row CXXRows[] = {
      {"raw string keeps its text",
       "#define X 1\n_Pragma(R\"d(push_macro(\"X\"))d\")\n#undef X\n"
       "_Pragma(R\"(pop_macro(\"X\"))\")\nX\n",
       "1", ""},
      {"user-defined suffix", "_Pragma(\"mark\"_x) y\n", "y",
       "string literal with user-defined suffix cannot be used here\n"},
  };
  runRows(ROWS(CXXRows), CXX17);

  static const Row MSRows[] = {
      {"__pragma", "__pragma(GCC poison u) u\n", "u",
       "attempt to use a poisoned identifier\n"},
      {"nested parentheses",
       "#define X 1\n__pragma(push_macro(\"X\"))\n#undef X\n"
       "__pragma(pop_macro(\"X\")) X\n",
       "1", ""},
      {"from a macro",
       "#define P(x) __pragma(x) after\nP(GCC poison k) k\n", "after k",
       "attempt to use a poisoned identifier\n"},
      {"no parenthesis", "__pragma x\n", "x",
       "_Pragma takes a parenthesized string literal\n"},
      {"no closing parenthesis", "__pragma(mark (x)\n", "",
       "missing terminating ')' character\n"},
  };
  runRows(ROWS(MSRows), CXX17, MS);
}

/// Records every pragma it handles: introducer kind and the tokens up to
/// the end of the pragma.
class RecordingHandler : public PragmaHandler {
public:
  // The base class gets the name "rec", under which the table finds this handler. Out is held by
  // reference, so the vector must outlive every call to the handler.
  explicit RecordingHandler(std::vector<std::string> &Out)
      : PragmaHandler("rec"), Out(Out) {}
  // The token passed in is ignored. The first Lex returns what follows the handler's name, so "rec
  // x (y)" is recorded without "rec".
  void HandlePragma(Preprocessor &PP, PragmaIntroducer Introducer,
                    Token &) override {
    std::string Line = std::to_string(Introducer.TheKind) + ":";
    Token Tok;
    // All three forms end in end_of_directive, and the loop relies on that because it has no other
    // stop.
    for (PP.Lex(Tok); Tok.isNot(tok::end_of_directive); PP.Lex(Tok))
      Line += " " + PP.getSpelling(Tok);
    Out.push_back(Line);
  }

private:
  std::vector<std::string> &Out;
};

/// Counts the pragmas it is told of.
class PragmaCounter : public PreprocessorObserver {
public:
  void PragmaSeen(SourceLocation, PragmaIntroducer::Kind K) override {
    Kinds.push_back(K);
  }
  // Kinds are kept as plain numbers so that a test can compare them with a list such as {0, 1, 2,
  // 0}.
  std::vector<unsigned> Kinds;
};

TEST(PragmaTest, FormsReachTheirHandler) {
  PreprocessorFixture F;
  F.LangOpts = makeOptions(CXX17, MS);
  std::vector<std::string> Seen;
  F.PP().getPragmaTable().AddPragmaHandler("test",
                                           new RecordingHandler(Seen));
  PragmaCounter Counter;
  F.PP().setObserver(&Counter);
  EXPECT_EQ("a\nb\nc d\ne",
            F.preprocess("a\n#pragma test rec x (y) \"s\"\nb\n"
                         "_Pragma(\"test rec x (y) \\\"s\\\"\") c "
                         "__pragma(test rec x (y) \"s\") d\n"
                         "#pragma test other\ne\n"));
  EXPECT_EQ("", F.diagTexts());
  std::vector<std::string> Expected = {"0: x ( y ) \"s\"", "1: x ( y ) \"s\"",
                                       "2: x ( y ) \"s\""};
  EXPECT_EQ(Expected, Seen);
  EXPECT_EQ((std::vector<unsigned>{0, 1, 2, 0}), Counter.Kinds);
  EXPECT_EQ(4u, F.PP().getNumPragmas());

  // Removing the last handler of a namespace removes the namespace.
  PragmaHandler *H = F.PP().getPragmaTable().RemovePragmaHandler("test",
                                                                 "rec");
  ASSERT_NE(nullptr, H);
  EXPECT_EQ("rec", H->getName());
  // Removal hands the handler back to the caller, who must delete it.
  delete H;
  EXPECT_EQ(nullptr, F.PP().getPragmaTable().FindHandler("test"));
  EXPECT_NE(nullptr, F.PP().getPragmaTable().FindHandler("GCC"));
}

TEST(PragmaTest, OperatorsInArgumentsRunOnRescan) {
  // Pre-expanding the argument must leave the operator in place: it runs
  // once, when the body is rescanned.
  struct {
    const char *Text;
    const char *Output;
  } static const Cases[] = {
      // The _Pragma text ends in a line break; __pragma's tokens do not.
      {"#define ID(x) x\nID(a _Pragma(\"mark\") b)\n", "a\nb"},
      {"#define ID(x) x\nID(a __pragma(mark) b)\n", "a b"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Text);
    PreprocessorFixture F;
    F.LangOpts = makeOptions(CXX17, MS);
    PragmaCounter Counter;
    F.PP().setObserver(&Counter);
    EXPECT_EQ(C.Output, F.preprocess(C.Text));
    EXPECT_EQ("", F.diagTexts());
    EXPECT_EQ(1u, Counter.Kinds.size());
    EXPECT_EQ(1u, F.PP().getNumPragmas());
  }
}

TEST(PragmaTest, HandlingSwitchedOff) {
  PreprocessorFixture F;
  F.LangOpts = makeOptions(C99);
  F.PP().setPragmasEnabled(false);
  PragmaCounter Counter;
  F.PP().setObserver(&Counter);
  // The pragma is seen but not carried out, and none of its line leaks.
  EXPECT_EQ("a\nb", F.preprocess("#pragma GCC poison a\na\n"
                                 "_Pragma(\"GCC poison b\") b\n"));
  EXPECT_EQ("", F.diagTexts());
  EXPECT_EQ(2u, Counter.Kinds.size());
  EXPECT_EQ(0u, F.PP().getNumPragmas());
}

/// A main file that enters the header "h.h" by hand at its first token,
/// the way an include would.
struct HeaderRun {
  /// Setup sees the header's file id before the main file is entered.
  explicit HeaderRun(
      const std::string &Header,
      std::function<void(PreprocessorFixture &, FileID)> Setup = {}) {
    F.LangOpts = makeOptions(C99);
    F.addFile("/h.h", Header);
    // The main text ends in __FILE__ so that the tests can see the main file's name come back
    // after the header.
    SourceLocation MainStart = F.setMainText("main\nafter __FILE__\n");
    HeaderFE = F.file("/h.h");
    // The header gets its id directly, with the start of the main file as its include position and
    // as a user header, so no #include line or header search takes part.
    FileID FID = F.SM.createFileID(HeaderFE, MainStart, SrcMgr::C_User);
    // Setup runs before the constructor's own first use of the preprocessor. It can still change
    // LangOpts or install an observer that hears the main file being entered.
    if (Setup)
      Setup(F, FID);
    Preprocessor &PP = F.PP();
    EXPECT_FALSE(PP.EnterMainSourceFile());
    Token Tok;
    // This token is read and dropped, so Out begins with the header's first token.
    PP.Lex(Tok); // "main"
    EXPECT_FALSE(PP.EnterSourceFile(FID, nullptr, MainStart));
    // The end of the header normally yields no token: lexing goes on in the main file with
    // "after", and only the end of the input stops the loop.
    for (PP.Lex(Tok); Tok.isNot(tok::end_of_file); PP.Lex(Tok)) {
      Out += (Out.empty() ? "" : " ") + PP.getSpelling(Tok);
      // The mark is decided token by token as they are read, so a header that turns into a system
      // header halfway shows where the change took effect.
      if (F.SM.isInSystemHeader(Tok.getLocation()))
        Out += "(sys)";
    }
  }
  PreprocessorFixture F;
  const FileEntry *HeaderFE = nullptr;
  std::string Out;
};

TEST(PragmaTest, PragmasOfAHeader) {
  {
    HeaderRun R("#pragma once\nh\n");
    EXPECT_EQ("h after \"main.c\"", R.Out);
    EXPECT_EQ("", R.F.diagTexts());
    // The flag is kept per file, not per file id, hence the lookup by file entry.
    EXPECT_TRUE(R.F.HS().getFileInfo(R.HeaderFE).IsIncludeOnce);
  }
  {
    // The header's end records the file ids made while it was read: one
    // for each expansion, one for the header itself.
    HeaderRun R("#define M m\nM M\n");
    EXPECT_EQ("m m after \"main.c\"", R.Out);
    FileID Header = R.F.SM.translateFile(R.HeaderFE);
    EXPECT_EQ(3u, R.F.SM.getNumCreatedFIDsForFileID(Header));
    EXPECT_EQ(0u, R.F.SM.getNumCreatedFIDsForFileID(R.F.SM.getMainFileID()));
  }
  {
    // The extra token is reported, yet the header is still marked to be included once.
    HeaderRun R("#pragma once x\nh\n");
    EXPECT_EQ("extra tokens at end of #pragma once directive\n",
              R.F.diagTexts());
    EXPECT_TRUE(R.F.HS().getFileInfo(R.HeaderFE).IsIncludeOnce);
  }
  {
    // From the next line on the header is a system header, under its own
    // name and line numbers; the observer hears of the change.
    struct Transitions : PreprocessorObserver {
      void FileTransition(SourceLocation, FileChangeReason Reason,
                          SrcMgr::CharacteristicKind Kind, FileID) override {
        // Only the reason and the new kind are kept; they are enough to check the order of events.
        Seen.push_back({Reason, Kind});
      }
      std::vector<std::pair<FileChangeReason, SrcMgr::CharacteristicKind>>
          Seen;
    } Observer;
    // The observer is declared before the run and installed in Setup, because the whole run takes
    // place inside the constructor.
    HeaderRun R("a\n#pragma GCC system_header\nb __LINE__ __FILE__\n",
                [&](PreprocessorFixture &F, FileID) {
                  F.PP().setObserver(&Observer);
                });
    EXPECT_EQ("a b(sys) 3(sys) \"/h.h\"(sys) after \"main.c\"", R.Out);
    EXPECT_EQ("", R.F.diagTexts());
    EXPECT_FALSE(R.F.HS().getFileInfo(R.HeaderFE).IsIncludeOnce);
    std::vector<std::pair<FileChangeReason, SrcMgr::CharacteristicKind>>
        Expected = {{FileChangeReason::EnterFile, SrcMgr::C_User},
                    {FileChangeReason::EnterFile, SrcMgr::C_User},
                    {FileChangeReason::SystemHeaderPragma, SrcMgr::C_System},
                    {FileChangeReason::ExitFile, SrcMgr::C_User}};
    EXPECT_EQ(Expected, Observer.Seen);
  }
  {
    // A region must end in the file that opened it.
    HeaderRun R("#pragma quorl assume_nonnull begin\nh\n");
    EXPECT_EQ("h after \"main.c\"", R.Out);
    EXPECT_EQ("'#pragma quorl assume_nonnull' was not ended within this file\n",
              R.F.diagTexts());
    // The open region is dropped once reported. Otherwise it would run on into the main file and
    // be reported again at its end.
    EXPECT_FALSE(R.F.PP().getPragmaAssumeNonNullLoc().isValid());
  }
}

TEST(PragmaTest, Dependency) {
  // The header h.h is from time 0; old.h from then too, new.h later.
  struct Case {
    const char *Header;
    const char *Diags;
  } static const Cases[] = {
      {"#pragma GCC dependency \"/old.h\"\n", ""},
      {"#pragma GCC dependency \"/new.h\"\n",
       "this file is older than its dependency '/new.h'\n"},
      {"#pragma GCC dependency \"/new.h\" run  the generator\n",
       "this file is older than its dependency '/new.h': run the generator\n"},
      {"#pragma GCC dependency \"none.h\"\n", "'none.h' file not found\n"},
      {"#pragma GCC dependency new.h\n",
       "expected \"FILENAME\" or <FILENAME>\n"},
  };
  // Equal times are not older, so /old.h is quiet. Words after the file name are appended to the
  // warning joined by single spaces, which turns "run  the" into "run the".
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Header);
    HeaderRun R(std::string(C.Header) + "h\n",
                [](PreprocessorFixture &F, FileID) {
                  F.addFile("/old.h", "");
                  // This file goes into the file system directly to give it the time 100; the
                  // fixture's addFile takes no time.
                  F.FS->addFile("/new.h", 100,
                                oxil::MemoryBuffer::getMemBuffer("", "/new.h"));
                });
    EXPECT_EQ("h after \"main.c\"", R.Out);
    EXPECT_EQ(C.Diags, R.F.diagTexts());
  }
}

TEST(PragmaTest, ThroughHeaderEndsThePrecompiledPart) {
  // Building a precompiled part: the end of its through header is the end
  // of the input; nothing of the main file after it is handed out.
  HeaderRun R("h\n", [](PreprocessorFixture &F, FileID Header) {
    // The option is set before PP() is first called in this run.
    F.LangOpts.BuildingPrecompiledHeader = true;
    PreprocessorSettings S;
    S.ThroughHeader = "h.h";
    F.PP().setPreprocessorSettings(S);
    // The header is entered by hand and not through an #include that could match the name "h.h",
    // so its file id is supplied here.
    F.PP().setPCHThroughHeaderFileID(Header);
  });
  // In the other header runs "after" and the main file's name follow h. Here the end of the header
  // itself gives end_of_file, which stops the loop in HeaderRun.
  EXPECT_EQ("h", R.Out);
  EXPECT_EQ("", R.F.diagTexts());
}

} // namespace
