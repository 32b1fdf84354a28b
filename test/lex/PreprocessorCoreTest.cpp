//===- PreprocessorCoreTest.cpp - The lexer stack and macro records -------===//
//
// The preprocessor's machinery below the directives: the expanded-token
// store under deep nesting, the token-stream cache, the scratch buffer,
// where the end of the main file lies, the "(" look-ahead, the macro
// history with module macros, and what observers hear.
//
//===----------------------------------------------------------------------===//

#include "LexerTestSupport.h"
#include "PreprocessorFixture.h"

#include "basic/Module.h"
#include "lex/ScratchBuffer.h"

#include "gtest/gtest.h"

#include <string>

using namespace quorl;
using namespace quorl::pptest;
using namespace quorl::lextest;

namespace {

std::vector<std::string> lexAll(PreprocessorFixture &F) {
  std::vector<std::string> Out;
  Token Tok;
  for (;;) {
    F.PP().Lex(Tok);
    if (Tok.is(tok::end_of_file))
      return Out;
    Out.push_back(F.PP().getSpelling(Tok));
  }
}

TEST(PreprocessorCoreTest, DeepNestedExpansionsGrowTheStoreSafely) {
  // Each level substitutes an argument, so each holds a slice of the
  // expanded-token store while the levels inside it add theirs; the store
  // moves many times while outer lexers still have tokens to hand out.
  const unsigned Depth = 60;
  std::string Text;
  for (unsigned I = 0; I != Depth; ++I)
    Text += "#define L" + std::to_string(I) + "(x) [ x " +
            (I + 1 == Depth ? std::string("end")
                            : "L" + std::to_string(I + 1) + "(x)") +
            " ] " + std::to_string(I) + "\n";
  Text += "L0(a b c d e f g h)\n";
  PreprocessorFixture F;
  F.LangOpts = makeOptions(CXX17);
  std::string Out = F.preprocess(Text);

  std::string Want;
  for (unsigned I = 0; I != Depth; ++I)
    Want += std::string(I ? " " : "") + "[ a b c d e f g h";
  Want += " end";
  for (unsigned I = Depth; I != 0; --I)
    Want += " ] " + std::to_string(I - 1);
  EXPECT_EQ(Want, Out);
  EXPECT_EQ("", F.diagTexts());
  // Every slice is given back when its lexer ends.
  EXPECT_EQ(0u, F.PP().getExpandedTokenStoreSize());
}

TEST(PreprocessorCoreTest, TokenStreamsAreParkedUpToEight) {
  // Ten nested object-like expansions end together: eight lexers are
  // parked, the other two destroyed; the next expansions reuse them.
  std::string Text;
  for (unsigned I = 0; I != 10; ++I)
    Text += "#define M" + std::to_string(I) + " x" + std::to_string(I) + " " +
            (I == 9 ? std::string("y") : "M" + std::to_string(I + 1)) + "\n";
  Text += "M0\nz\n";
  PreprocessorFixture F;
  F.LangOpts = makeOptions(CXX17);
  F.setMainText(Text);
  ASSERT_FALSE(F.PP().EnterMainSourceFile());
  std::vector<std::string> Toks = lexAll(F);
  ASSERT_EQ(12u, Toks.size());
  EXPECT_EQ("y", Toks[10]);
  EXPECT_EQ(8u, F.PP().getNumParkedTokenStreams());
}

TEST(PreprocessorCoreTest, ScratchChunksHoldTextsOnLinesOfTheirOwn) {
  PreprocessorFixture F;
  F.setMainText("");
  ScratchBuffer Scratch(F.SM);
  const char *Ptr;
  SourceLocation A = Scratch.getToken("ab", 2, Ptr);
  EXPECT_EQ("ab", std::string(Ptr, 2));
  EXPECT_EQ('\n', Ptr[-1]);
  EXPECT_EQ('\0', Ptr[2]);
  EXPECT_EQ(1u, F.SM.getFileOffset(A));
  SourceLocation B = Scratch.getToken("cd", 2, Ptr);
  EXPECT_EQ(F.SM.getFileID(A), F.SM.getFileID(B));
  EXPECT_EQ(5u, F.SM.getFileOffset(B));
  EXPECT_EQ(3u, F.SM.getSpellingLineNumber(B));

  // 4058 bytes and their two separators fill a fresh chunk exactly; one
  // more byte needs a chunk of its own, larger than the usual size.
  std::string Big(4058, 'x');
  SourceLocation C = Scratch.getToken(Big.data(), 4058, Ptr);
  EXPECT_NE(F.SM.getFileID(A), F.SM.getFileID(C));
  EXPECT_EQ(4060u, F.SM.getFileIDSize(F.SM.getFileID(C)));
  std::string Bigger(4059, 'y');
  SourceLocation D = Scratch.getToken(Bigger.data(), 4059, Ptr);
  EXPECT_NE(F.SM.getFileID(C), F.SM.getFileID(D));
  EXPECT_EQ(4061u, F.SM.getFileIDSize(F.SM.getFileID(D)));
  EXPECT_EQ("<scratch space>", F.SM.getBufferName(D).str());
}

TEST(PreprocessorCoreTest, EndOfFilePlacement) {
  struct {
    const char *Text;
    unsigned Offset;
  } Rows[] = {
      {"x\r\n", 1},   // before the CR of CR LF
      {"x\n\n", 2},   // before the last LF only
      {"x\n\r", 1},   // LF CR is one break
      {"x\r\r", 2},   // two equal breaks are two lines
      {"x", 1},       // no break at all
      {"", 0},
  };
  for (const auto &R : Rows) {
    SCOPED_TRACE(escape(R.Text));
    PreprocessorFixture F;
    F.LangOpts = makeOptions(CXX17);
    F.setMainText(R.Text);
    ASSERT_FALSE(F.PP().EnterMainSourceFile());
    Token Tok;
    do
      F.PP().Lex(Tok);
    while (Tok.isNot(tok::end_of_file));
    EXPECT_EQ(R.Offset, F.SM.getFileOffset(Tok.getLocation()));
  }
}

TEST(PreprocessorCoreTest, LookingForAnOpeningParenthesis) {
  PreprocessorFixture F;
  F.LangOpts = makeOptions(CXX17);
  F.setMainText("a (b\n");
  ASSERT_FALSE(F.PP().EnterMainSourceFile());
  Lexer L(F.SM.getMainFileID(), *F.SM.getBuffer(F.SM.getMainFileID()),
          F.PP());
  Token Tok;
  L.Lex(Tok);
  EXPECT_EQ(1u, L.isNextPPTokenLParen());
  L.Lex(Tok);
  EXPECT_TRUE(Tok.is(tok::left_paren));
  EXPECT_TRUE(Tok.hasLeadingSpace());
  EXPECT_EQ(0u, L.isNextPPTokenLParen());
  L.Lex(Tok);
  // At the end of the file the answer is 2 and nothing moves.
  const char *Before = L.getBufferLocation();
  EXPECT_EQ(2u, L.isNextPPTokenLParen());
  EXPECT_EQ(Before, L.getBufferLocation());
  EXPECT_FALSE(L.isLexingRawMode());

  // A call is never looked for past the end of the file.
  PreprocessorFixture G;
  G.LangOpts = makeOptions(CXX17);
  EXPECT_EQ("F", G.preprocess("#define F(x) x\nF"));
  // But past the end of an enclosing expansion it is.
  PreprocessorFixture H;
  H.LangOpts = makeOptions(CXX17);
  EXPECT_EQ("[1]", H.preprocess("#define F(x) [x]\n#define G F\nG(1)\n"));
}

TEST(PreprocessorCoreTest, EmptyExpansionsMarkTheNextToken) {
  PreprocessorFixture F;
  F.LangOpts = makeOptions(CXX17);
  F.setMainText("#define E\na E b\n");
  ASSERT_FALSE(F.PP().EnterMainSourceFile());
  Token Tok;
  F.PP().Lex(Tok);
  EXPECT_FALSE(Tok.hasLeadingEmptyMacro());
  F.PP().Lex(Tok);
  EXPECT_EQ("b", F.PP().getSpelling(Tok));
  EXPECT_TRUE(Tok.hasLeadingEmptyMacro());
  EXPECT_TRUE(Tok.hasLeadingSpace());
}

TEST(PreprocessorCoreTest, BodyTokensMapIntoOneChunk) {
  PreprocessorFixture F;
  F.LangOpts = makeOptions(CXX17);
  F.setMainText("#define M aa + bb\nM\n");
  ASSERT_FALSE(F.PP().EnterMainSourceFile());
  Token A, Plus, B;
  F.PP().Lex(A);
  F.PP().Lex(Plus);
  F.PP().Lex(B);
  ASSERT_TRUE(A.getLocation().isMacroID());
  // The same offsets as in the definition, within one expansion entry.
  EXPECT_EQ(A.getLocation().getLocWithOffset(3), Plus.getLocation());
  EXPECT_EQ(A.getLocation().getLocWithOffset(5), B.getLocation());
  EXPECT_EQ(10u, F.SM.getFileOffset(F.SM.getSpellingLoc(A.getLocation())));
  EXPECT_EQ(18u, F.SM.getFileOffset(F.SM.getExpansionLoc(B.getLocation())));
}

TEST(PreprocessorCoreTest, HeaderNamesFromMacros) {
  struct {
    const char *Body;
    const char *Name;
  } Rows[] = {
      {"<stdio.h>", "<stdio.h>"},
      {"<stdio. h>", "<stdio. h>"},
      {"\"a.h\"", "\"a.h\""},
  };
  for (const auto &R : Rows) {
    SCOPED_TRACE(R.Body);
    PreprocessorFixture F;
    F.LangOpts = makeOptions(CXX17);
    F.setMainText(std::string("#define H ") + R.Body + "\nH\n");
    ASSERT_FALSE(F.PP().EnterMainSourceFile());
    Token Tok;
    EXPECT_FALSE(F.PP().LexHeaderName(Tok));
    EXPECT_TRUE(Tok.is(tok::header_name));
    EXPECT_EQ(R.Name, F.PP().getSpelling(Tok));
  }

  PreprocessorFixture F;
  F.LangOpts = makeOptions(CXX17);
  F.setMainText("#define H <a.h\nH\n");
  ASSERT_FALSE(F.PP().EnterMainSourceFile());
  Token Tok;
  EXPECT_TRUE(F.PP().LexHeaderName(Tok));
  EXPECT_EQ("expected '>'\nto match this '<'\n", F.diagTexts());
}

TEST(PreprocessorCoreTest, MicrosoftCommaRemoval) {
  PreprocessorFixture F;
  F.LangOpts = makeOptions(CXX17);
  F.LangOpts.MicrosoftCompatibility = true;
  EXPECT_EQ("f(1) f(1, 2)",
            F.preprocess("#define V(a, ...) f(a, __VA_ARGS__)\nV(1) V(1, 2)\n"));
}

TEST(PreprocessorCoreTest, StringLiteralsForDirectives) {
  struct {
    const char *Text;
    bool Ok;
    const char *Value;
    const char *Next;
    const char *Diags;
  } Rows[] = {
      {"\"a\" \"b\" x\n", true, "ab", "x", ""},
      {"x\n", false, "", "x", "expected string literal in pragma\n"},
      {"\"a\"_s y\n", true, "a", "y",
       "string literal with user-defined suffix cannot be used here\n"},
  };
  for (const auto &R : Rows) {
    SCOPED_TRACE(R.Text);
    PreprocessorFixture F;
    F.LangOpts = makeOptions(CXX17);
    F.setMainText(R.Text);
    ASSERT_FALSE(F.PP().EnterMainSourceFile());
    Token Tok;
    F.PP().Lex(Tok);
    std::string Value;
    EXPECT_EQ(R.Ok, F.PP().FinishLexStringLiteral(Tok, Value, "pragma", true));
    EXPECT_EQ(R.Value, Value);
    EXPECT_EQ(R.Next, F.PP().getSpelling(Tok));
    EXPECT_EQ(R.Diags, F.diagTexts());
  }
}

TEST(PreprocessorCoreTest, CommentsInMacroArguments) {
  PreprocessorFixture F;
  F.LangOpts = makeOptions(CXX17);
  F.PP().SetCommentRetentionState(false, true);
  EXPECT_EQ("[a /* c */ b]",
            F.preprocess("#define F(x) [x]\nF(a /* c */ b)\n"));
  PreprocessorFixture G;
  G.LangOpts = makeOptions(CXX17);
  EXPECT_EQ("[a b]", G.preprocess("#define F(x) [x]\nF(a /* c */ b)\n"));
}

TEST(PreprocessorCoreTest, OperatorWordsInMicrosoftSystemHeaders) {
  for (bool System : {false, true}) {
    SCOPED_TRACE(System);
    PreprocessorFixture F;
    F.LangOpts = makeOptions(CXX17);
    F.LangOpts.CxxOperatorWords = true;
    F.LangOpts.MicrosoftCompatibility = true;
    FileID FID = F.SM.createFileID(
        std::move(*oxil::MemoryBuffer::getMemBufferCopy("and\n", "h.h")),
        System ? SrcMgr::C_System : SrcMgr::C_User);
    F.SM.setMainFileID(FID);
    ASSERT_FALSE(F.PP().EnterMainSourceFile());
    Token Tok;
    F.PP().Lex(Tok);
    EXPECT_EQ(System ? tok::identifier : tok::ampersand_ampersand, Tok.getKind());
  }
}

/// Records what the preprocessor tells its observer.
struct Recorder : PreprocessorObserver {
  void DefineSeen(const Token &Name, const MacroDirective *MD) override {
    Log += "define " + Name.getIdentifierInfo()->getName().str() +
           (MD && MD->getKind() == MacroDirective::Define ? "\n" : " ?\n");
  }
  void UndefSeen(const Token &Name, const MacroDefinition &MD,
                 const MacroDirective *Undef) override {
    Log += "undef " + Name.getIdentifierInfo()->getName().str() +
           (MD.getMacroInfo() ? " had" : " none") +
           (Undef ? " directive\n" : "\n");
  }
  void MacroExpanded(const Token &Name, const MacroDefinition &,
                     SourceRange, const MacroArgs *Args) override {
    Log += "expand " + Name.getIdentifierInfo()->getName().str() +
           (Args ? " with arguments\n" : "\n");
  }
  std::string Log;
};

TEST(PreprocessorCoreTest, ObserversHearDefinitionsAndExpansions) {
  PreprocessorFixture F;
  F.LangOpts = makeOptions(CXX17);
  Recorder R;
  F.PP().setObserver(&R);
  EXPECT_EQ("1 2", F.preprocess("#define A 1\n#define F(x) x\n#undef Q\nA "
                                "F(2)\n#undef A\n"));
  EXPECT_EQ("define A\ndefine F\nundef Q none\nexpand A\n"
            "expand F with arguments\nundef A had directive\n",
            R.Log);
}

//===----------------------------------------------------------------------===//
// Macro histories and module macros
//===----------------------------------------------------------------------===//

struct ModuleMacroFixture : PreprocessorFixture {
  ModuleMacroFixture()
      : A("A", SourceLocation(), nullptr, false, false, 0),
        B("B", SourceLocation(), nullptr, false, false, 1),
        C("C", SourceLocation(), nullptr, false, false, 2) {
    LangOpts = makeOptions(CXX17);
    LangOpts.ModuleSemantics = true;
    setMainText("#define X 1\n#define X2 1\n#define Y 2\n");
    // Definitions to hand to module macros.
    PP().EnterMainSourceFile();
    Token Tok;
    do
      PP().Lex(Tok);
    while (Tok.isNot(tok::end_of_file));
    II = PP().getIdentifierInfo("M");
  }
  MacroInfo *defOf(const char *Name) {
    return PP().getMacroInfo(PP().getIdentifierInfo(Name));
  }
  ModuleMacro *add(Module &Mod, MacroInfo *MI,
                   oxil::ArrayRef<ModuleMacro *> Overrides = {}) {
    bool New;
    return PP().addModuleMacro(&Mod, II, MI, Overrides, New);
  }
  Module A, B, C;
  IdentifierInfo *II;
};

TEST(PreprocessorCoreTest, ModuleMacrosOfVisibleModules) {
  ModuleMacroFixture F;
  ModuleMacro *MA = F.add(F.A, F.defOf("X"));
  bool New = true;
  EXPECT_EQ(MA, F.PP().addModuleMacro(&F.A, F.II, F.defOf("Y"), {}, New));
  EXPECT_FALSE(New);
  F.add(F.B, F.defOf("X2"));
  EXPECT_TRUE(F.II->hasMacroDefinition());

  // Nothing is visible yet.
  EXPECT_FALSE(F.PP().getMacroDefinition(F.II));
  F.PP().getVisibleModules().setVisible(&F.A, F.SM.getLocForStartOfFile(
                                                  F.SM.getMainFileID()));
  MacroDefinition D = F.PP().getMacroDefinition(F.II);
  EXPECT_EQ(F.defOf("X"), D.getMacroInfo());
  EXPECT_FALSE(D.isAmbiguous());

  // X and X2 are the same definition: no ambiguity.
  F.PP().getVisibleModules().setVisible(&F.B, F.SM.getLocForStartOfFile(
                                                  F.SM.getMainFileID()));
  D = F.PP().getMacroDefinition(F.II);
  EXPECT_EQ(2u, D.getModuleMacros().size());
  EXPECT_FALSE(D.isAmbiguous());

  // A differing one makes the name ambiguous.
  F.add(F.C, F.defOf("Y"));
  F.PP().getVisibleModules().setVisible(&F.C, F.SM.getLocForStartOfFile(
                                                  F.SM.getMainFileID()));
  D = F.PP().getMacroDefinition(F.II);
  EXPECT_EQ(3u, D.getModuleMacros().size());
  EXPECT_TRUE(D.isAmbiguous());

  // An expansion warns with a note per definition.
  F.enable(diag::warn_pp_ambiguous_macro);
  F.Recorded.clear();
  Token Tok;
  Tok.startToken();
  Tok.setKind(tok::identifier);
  Tok.setIdentifierInfo(F.II);
  Tok.setLocation(F.SM.getLocForStartOfFile(F.SM.getMainFileID()));
  Tok.setLength(1);
  F.PP().EnterTokenStream(&Tok, 1, false, false, false);
  Token Out;
  F.PP().Lex(Out);
  EXPECT_EQ("2", F.PP().getSpelling(Out));
  EXPECT_EQ("ambiguous expansion of macro M\nexpanding this definition of M\n"
            "other definition of M\nother definition of M\n",
            F.diagTexts());

  // A local definition overrides them all.
  MacroInfo *Local = F.defOf("X");
  F.PP().appendDefMacroDirective(F.II, Local, SourceLocation());
  D = F.PP().getMacroDefinition(F.II);
  EXPECT_TRUE(D.getModuleMacros().empty());
  EXPECT_EQ(Local, D.getMacroInfo());
}

TEST(PreprocessorCoreTest, InvisibleOverridersUncoverTheirOverrides) {
  ModuleMacroFixture F;
  ModuleMacro *MA = F.add(F.A, F.defOf("X"));
  ModuleMacro *MB = F.add(F.B, F.defOf("Y"), MA);
  EXPECT_EQ(1u, MA->getNumOverridingMacros());
  ASSERT_EQ(1u, F.PP().getLeafModuleMacros(F.II).size());
  EXPECT_EQ(MB, F.PP().getLeafModuleMacros(F.II)[0]);

  // B is not visible, so A's macro shows through.
  SourceLocation Loc = F.SM.getLocForStartOfFile(F.SM.getMainFileID());
  F.PP().getVisibleModules().setVisible(&F.A, Loc);
  EXPECT_EQ(F.defOf("X"), F.PP().getMacroInfo(F.II));
  // Once B is visible it hides A's.
  F.PP().getVisibleModules().setVisible(&F.B, Loc);
  EXPECT_EQ(F.defOf("Y"), F.PP().getMacroInfo(F.II));

  // A visible undefinition hides what it overrides and adds nothing.
  F.add(F.C, nullptr, MB);
  F.PP().getVisibleModules().setVisible(&F.C, Loc);
  EXPECT_FALSE(F.PP().getMacroDefinition(F.II));
}

TEST(PreprocessorCoreTest, UndefKeepsTheFlagOfAModuleMacro) {
  ModuleMacroFixture F;
  SourceLocation Loc = F.SM.getLocForStartOfFile(F.SM.getMainFileID());
  F.add(F.A, F.defOf("X"));
  F.PP().appendMacroDirective(F.II, F.PP().AllocateUndefMacroDirective(Loc));
  EXPECT_TRUE(F.II->hasMacroDefinition());

  IdentifierInfo *Y = F.PP().getIdentifierInfo("Y");
  F.PP().appendMacroDirective(Y, F.PP().AllocateUndefMacroDirective(Loc));
  EXPECT_FALSE(Y->hasMacroDefinition());
  // The history keeps both directives, newest first.
  MacroDirective *MD = F.PP().getLocalMacroDirectiveHistory(Y);
  ASSERT_TRUE(MD);
  EXPECT_EQ(MacroDirective::Undefine, MD->getKind());
  ASSERT_TRUE(MD->getPrevious());
  EXPECT_EQ(MacroDirective::Define, MD->getPrevious()->getKind());
  EXPECT_FALSE(MD->isDefined());
  EXPECT_TRUE(MD->getPrevious()->isDefined());
}

} // namespace
