//===- PPSettingsTest.cpp - Settings, precompiled parts and preambles -----===//
//
// Rows preprocess a main file under preprocessor settings (entering
// excluded blocks, single-file parsing, precomputed skip lengths, a
// precompiled part ended by a through header or by #pragma hdrstop) and
// compare the spelled tokens and diagnostics; preambles are recorded and
// replayed across two preprocessors.
//
//===----------------------------------------------------------------------===//

#include "LexerTestSupport.h"
#include "PreprocessorFixture.h"

#include "basic/DiagnosticIDs.h"

#include "gtest/gtest.h"

#include <functional>

using namespace quorl;
using namespace quorl::pptest;
using namespace quorl::lextest;

namespace {

using Row = PPRow;

/// Runs rows with the settings Setup makes (it may touch the fixture too).
void runRows(const Row *Rows, size_t N,
             std::function<void(PreprocessorFixture &,
                                PreprocessorSettings &)>
                 Setup,
             Preset P = C99) {
  checkRows(Rows, N, [&] {
    auto F = std::make_unique<PreprocessorFixture>();
    F->LangOpts = makeOptions(P);
    PreprocessorSettings S;
    Setup(*F, S);
    F->PP().setPreprocessorSettings(S);
    return F;
  }, {});
}

TEST(PPSettingsTest, KeepExcludedBlocks) {
  static const Row Rows[] = {
      {"if and else", "#if 0\na\n#else\nb\n#endif\n", "a\nb", ""},
      {"elif chain", "#if 1\na\n#elif 1\nb\n#else\nc\n#endif\n", "a\nb\nc",
       ""},
      {"ifdef and ifndef",
       "#ifdef U\na\n#endif\n#define D\n#ifndef D\nb\n#endif\n", "a\nb", ""},
      {"nested", "#if 0\n#if 0\na\n#endif\n#endif\n", "a", ""},
      {"errors still reported", "#if 0\n#else\n#else\n#endif\n", "",
       "#else after #else\n"},
  };
  runRows(ROWS(Rows), [](PreprocessorFixture &, PreprocessorSettings &S) {
    S.KeepExcludedBlocks = true;
  });
}

TEST(PPSettingsTest, SingleFileParse) {
  static const Row Rows[] = {
      {"unknown name", "#if U\na\n#else\nb\n#endif\n", "a\nb", ""},
      {"known false", "#if 0\na\n#else\nb\n#endif\n", "b", ""},
      {"known true", "#define D 1\n#if D\na\n#else\nb\n#endif\n", "a", ""},
      {"unknown in ifdef",
       "#ifdef U\na\n#elif 0\nb\n#else\nc\n#endif\n", "a\nb\nc", ""},
      {"unknown in ifndef", "#ifndef U\na\n#else\nb\n#endif\n", "a\nb", ""},
      {"defined in ifdef", "#define D\n#ifdef D\na\n#else\nb\n#endif\n", "a",
       ""},
      {"a taken branch ends it",
       "#if 1\na\n#elif U\nb\n#else\nc\n#endif\n", "a", ""},
  };
  runRows(ROWS(Rows), [](PreprocessorFixture &, PreprocessorSettings &S) {
    S.SingleFileParse = true;
  });
}

/// Preprocesses the main file already set and spells the tokens as the
/// fixture's preprocess does.
std::string spellMainFile(PreprocessorFixture &F) {
  Preprocessor &P = F.PP();
  if (P.EnterMainSourceFile())
    return "<cannot enter>";
  std::string Out;
  Token Tok;
  for (P.Lex(Tok); Tok.isNot(tok::end_of_file); P.Lex(Tok)) {
    if (!Out.empty())
      Out += Tok.isAtStartOfLine() ? "\n" : " ";
    Out += P.getSpelling(Tok);
  }
  return Out;
}

TEST(PPSettingsTest, SkipMappings) {
  // The mapping jumps from the "#" of "#if 0" straight to "#endif", over
  // the "#else" a plain skip stops at; a "#" without an entry skips as
  // usual.
  const std::string Text = "#if 0\n#else\nelse\n#endif\n"
                           "#if 0\n#else\nother\n#endif\nx\n";
  for (bool Mapped : {true, false}) {
    SCOPED_TRACE(Mapped);
    PreprocessorFixture F;
    F.LangOpts = makeOptions(C99);
    F.setMainText(Text);
    SkipMappingTable Table;
    if (Mapped)
      Table[F.SM.getBuffer(F.SM.getMainFileID())][0] =
          static_cast<unsigned>(Text.find("#endif"));
    PreprocessorSettings S;
    S.SkipMappings = &Table;
    F.PP().setPreprocessorSettings(S);
    EXPECT_EQ(Mapped ? "other\nx" : "else\nother\nx", spellMainFile(F));
    EXPECT_EQ("", F.diagTexts());
  }
}

TEST(PPSettingsTest, HdrStop) {
  static const Row Using[] = {
      {"skips to the pragma", "a\n#define M 1\nM\n#pragma hdrstop\nM b\n",
       "1 b", ""},
      {"other directives are dropped",
       "#if 0\n#error no\n#pragma once\n#pragma hdrstop\nc\n", "c", ""},
      {"a file name", "a\n#pragma hdrstop(\"x.pch\")\nb\n", "b",
       "#pragma hdrstop filename not supported, /Fp can be used to specify "
       "precompiled header filename\n"},
      {"extra tokens", "a\n#pragma hdrstop x\nb\n", "b",
       "extra tokens at end of #pragma hdrstop directive\n"},
      // A malformed hdrstop does not end the skipping.
      {"no closing parenthesis", "a\n#pragma hdrstop(\"x.pch\" y\nb\n", "",
       "#pragma hdrstop filename not supported, /Fp can be used to specify "
       "precompiled header filename\nexpected ')'\n"},
  };
  runRows(ROWS(Using), [](PreprocessorFixture &, PreprocessorSettings &S) {
    S.PCHWithHdrStop = true;
  });

  static const Row Creating[] = {
      {"ends the main file", "a\n#pragma hdrstop\nb\n", "a", ""},
      {"only in the main file's text", "a\n_Pragma(\"hdrstop\") b\n", "a\nb",
       ""},
  };
  runRows(ROWS(Creating), [](PreprocessorFixture &F, PreprocessorSettings &S) {
    F.LangOpts.BuildingPrecompiledHeader = true;
    S.PCHWithHdrStop = true;
  });

  static const Row Plain[] = {
      {"without the setting", "a\n#pragma hdrstop\nb\n", "a\nb", ""},
  };
  runRows(ROWS(Plain), [](PreprocessorFixture &, PreprocessorSettings &) {});
}

TEST(PPSettingsTest, ThroughHeaderNotSeen) {
  auto Through = [](bool Building) {
    return [Building](PreprocessorFixture &F, PreprocessorSettings &S) {
      F.LangOpts.BuildingPrecompiledHeader = Building;
      S.ThroughHeader = "t.h";
      FileID FID = F.SM.createFileID(
          std::move(*oxil::MemoryBuffer::getMemBufferCopy("", "t.h")));
      F.PP().setPCHThroughHeaderFileID(FID);
    };
  };
  static const Row Creating[] = {
      {"creating", "a\n", "a",
       "#include of 't.h' not seen while attempting to create precompiled "
       "header\n"},
  };
  runRows(ROWS(Creating), Through(true));
  static const Row Using[] = {
      {"using: everything is skipped", "a\n#define M 1\nM\n", "",
       "definition of macro M does not match definition in precompiled "
       "header\n"
       "#include of 't.h' not seen while attempting to use precompiled "
       "header\n"},
  };
  runRows(ROWS(Using), Through(false));
}

TEST(PPSettingsTest, ThroughHeaderByInclude) {
  // The through header t.h ends the precompiled part: while it is built,
  // the input ends with t.h; while it is used, the main file is skipped up
  // to the include of t.h, whose text is not read again.
  struct Case {
    const char *Name;
    bool Building;
    const char *Output;
  } static const Cases[] = {
      {"building", true, "a\nu\nt"},
      {"using", false, "b"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    PreprocessorFixture F;
    F.LangOpts = makeOptions(C99);
    F.LangOpts.BuildingPrecompiledHeader = C.Building;
    F.addFile("/inc/u.h", "u\n");
    F.addFile("/inc/t.h", "t\n");
    F.addFile("/src/main.c",
              "a\n#include <u.h>\n#include <t.h>\nb\n");
    F.addSearchDir("/inc", /*IsAngled=*/true);
    ASSERT_TRUE(F.setMainFile("/src/main.c"));
    PreprocessorSettings S;
    S.ThroughHeader = "t.h";
    F.PP().setPreprocessorSettings(S);
    F.PP().setPCHThroughHeaderFileID(
        F.SM.createFileID(F.file("/inc/t.h"), SourceLocation(),
                          SrcMgr::C_User));
    EXPECT_EQ(C.Output, F.preprocessMain());
    EXPECT_EQ("", F.diagTexts());
  }
}

TEST(PPSettingsTest, PreambleRecordAndReplay) {
  // A preamble cut inside an excluded block: the open conditional and the
  // interrupted skip are recorded, and no skipped range is reported.
  struct RangeCounter : PreprocessorObserver {
    void RangeSkipped(SourceRange, SourceLocation) override { ++Ranges; }
    unsigned Ranges = 0;
  };
  std::vector<PPConditionalInfo> Stack;
  std::optional<Preprocessor::SkipRecord> Skip;
  {
    PreprocessorFixture F;
    F.LangOpts = makeOptions(C99);
    RangeCounter Counter;
    F.PP().setObserver(&Counter);
    F.PP().setRecordingPreamble();
    EXPECT_EQ("p", F.preprocess("p\n#if 1\n#if 0\nq\n"));
    EXPECT_EQ("", F.diagTexts());
    EXPECT_EQ(0u, Counter.Ranges);
    oxil::ArrayRef<PPConditionalInfo> Recorded =
        F.PP().getPreambleConditionalStack();
    Stack.assign(Recorded.begin(), Recorded.end());
    Skip = F.PP().getPreambleSkipInfo();
  }
  ASSERT_EQ(2u, Stack.size());
  EXPECT_TRUE(Stack[0].FoundNonSkip);
  EXPECT_FALSE(Stack[1].FoundNonSkip);
  ASSERT_TRUE(Skip.has_value());
  EXPECT_FALSE(Skip->FoundNonSkipPortion);

  // The rest of the file, preprocessed with the recorded state: the skip
  // resumes, its #else is entered and both #endifs match.
  static const Row Rows[] = {
      {"resumed", "q\n#else\nr\n#endif\ns\n#endif\nt\n", "r\ns\nt", ""},
  };
  runRows(ROWS(Rows), [&](PreprocessorFixture &F, PreprocessorSettings &) {
    F.PP().setReplayingPreamble(Stack, Skip);
  });

  // With a predefines buffer the replay waits for its end; a skip inside
  // the buffer is a skip of its own.
  {
    PreprocessorFixture F;
    F.LangOpts = makeOptions(C99);
    F.setMainText("q\n#else\nr\n#endif\ns\n#endif\nt\n");
    FileID Predefines = F.SM.createFileID(std::move(
        *oxil::MemoryBuffer::getMemBufferCopy("#if 0\np\n#endif\n", "<pre>")));
    F.PP().setPredefinesFileID(Predefines);
    F.PP().setReplayingPreamble(Stack, Skip);
    ASSERT_FALSE(F.PP().EnterMainSourceFile());
    ASSERT_FALSE(F.PP().EnterSourceFile(Predefines, nullptr, SourceLocation()));
    std::string Out;
    Token Tok;
    for (F.PP().Lex(Tok); Tok.isNot(tok::end_of_file); F.PP().Lex(Tok))
      Out += F.PP().getSpelling(Tok) + " ";
    EXPECT_EQ("r s t ", Out);
    EXPECT_EQ("", F.diagTexts());
  }

  // Without the skip the open conditionals alone come back.
  static const Row NoSkip[] = {
      {"open conditionals", "q\n#else\nr\n#endif\ns\n#endif\nt\n", "q\ns\nt",
       ""},
  };
  runRows(ROWS(NoSkip), [&](PreprocessorFixture &F, PreprocessorSettings &) {
    F.PP().setReplayingPreamble({Stack[0], Stack[0]}, std::nullopt);
  });
  static const Row Nothing[] = {
      {"nothing replayed", "q\n#endif\n", "q", "#endif without #if\n"},
  };
  runRows(ROWS(Nothing), [](PreprocessorFixture &, PreprocessorSettings &) {});
}

} // namespace
