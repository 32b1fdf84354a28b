//===- PreprocessorHandOverTest.cpp - A lexer with a preprocessor ---------===//
//
// The preprocessor's own lexer looks identifiers up, reports diagnostics and
// hands the end of its file over; the directives whose handlers are not
// built end the process instead of passing silently.
//
//===----------------------------------------------------------------------===//

#include "LexerTestSupport.h"

#include "basic/Diagnostic.h"
#include "basic/DiagnosticIDs.h"
#include "basic/IdentifierTable.h"
#include "basic/SourceManager.h"
#include "basic/SourceManagerForFile.h"
#include "lex/HeaderSearch.h"
#include "lex/Preprocessor.h"

#include "gtest/gtest.h"

using namespace quorl;
using namespace quorl::lextest;

namespace {

class RecordingConsumer : public DiagnosticConsumer {
public:
  void ReceiveDiagnostic(DiagnosticsEngine::Level,
                         const DiagnosticsEngine &Engine) override {
    IDs.push_back(Engine.getCurrentDiagID());
  }
  std::vector<unsigned> IDs;
};

struct PPFixture {
  explicit PPFixture(const std::string &Text, const LangOptions &LO)
      : Content(Text), Bundle("test.cpp", Content), LO(LO), Table(LO),
        HS(std::make_shared<HeaderSearchOptions>(), Bundle.get(),
           Bundle.get().getDiagnostics(), this->LO, nullptr),
        PP(Bundle.get().getDiagnostics(), this->LO, Bundle.get(), HS, Table) {
    Bundle.get().getDiagnostics().setClient(&Consumer, /*ShouldOwnClient=*/false);
    FileID FID = Bundle.get().getMainFileID();
    L.reset(new Lexer(FID, *Bundle.get().getBuffer(FID), PP));
  }
  ~PPFixture() { Bundle.get().getDiagnostics().setClient(nullptr, false); }

  std::string Content;
  SourceManagerForFile Bundle;
  LangOptions LO;
  IdentifierTable Table;
  HeaderSearch HS;
  Preprocessor PP;
  RecordingConsumer Consumer;
  std::unique_ptr<Lexer> L;
};

TEST(PreprocessorHandOverTest, IdentifiersAreLookedUp) {
  PPFixture F("int caf\\u00e9 a\\\nb \"x\n", makeOptions(CXX17));
  EXPECT_FALSE(F.L->isLexingRawMode());
  Token T;
  F.L->Lex(T);
  EXPECT_TRUE(T.is(tok::keyword_int));
  F.L->Lex(T);
  ASSERT_TRUE(T.is(tok::identifier));
  // Universal character names are interned as UTF-8, splices removed.
  EXPECT_EQ("caf\xC3\xA9", T.getIdentifierInfo()->getName().str());
  F.L->Lex(T);
  ASSERT_TRUE(T.is(tok::identifier));
  EXPECT_EQ("ab", T.getIdentifierInfo()->getName().str());
  EXPECT_TRUE(T.hasLeadingSpace());
  // An unterminated string is reported, and still becomes a token.
  F.L->Lex(T);
  EXPECT_TRUE(T.is(tok::unknown));
  EXPECT_NE(F.Consumer.IDs.end(),
            std::find(F.Consumer.IDs.begin(), F.Consumer.IDs.end(),
                      unsigned(diag::ext_unterminated_char_or_string)));
}

TEST(PreprocessorHandOverTest, LiteralDiagnostics) {
  LangOptions MS = makeOptions(CXX11);
  MS.MicrosoftCompatibility = true;
  struct Row {
    std::string Text;
    LangOptions LO;
    unsigned ID;
  } Rows[] = {
      // A suffix without "_" needs a space before it; under Microsoft
      // compatibility that is only a warning.
      {"\"a\"if", makeOptions(CXX11), diag::ext_reserved_user_defined_literal},
      {"\"a\"if", MS, diag::ext_ms_reserved_user_defined_literal},
      {"'a'if", MS, diag::ext_ms_reserved_user_defined_literal},
      {"''", makeOptions(CXX11), diag::ext_empty_character},
      {"'a", makeOptions(CXX11), diag::ext_unterminated_char_or_string},
      {std::string("\"a\0b\"", 5), makeOptions(CXX11),
       diag::null_in_char_or_string},
      {std::string("'\0'", 3), makeOptions(CXX11),
       diag::null_in_char_or_string},
  };
  for (const Row &R : Rows) {
    PPFixture F(R.Text, R.LO);
    Token T;
    F.L->Lex(T);
    EXPECT_NE(F.Consumer.IDs.end(),
              std::find(F.Consumer.IDs.begin(), F.Consumer.IDs.end(), R.ID))
        << escape(R.Text) << " wants " << R.ID;
  }
}

TEST(PreprocessorHandOverTest, ConflictMarkersAreSkipped) {
  PPFixture F("<<<<<<< mine\nx\n=======\ny\n>>>>>>> theirs\nz", makeOptions(CXX17));
  Token T;
  F.L->Lex(T);
  ASSERT_TRUE(T.is(tok::identifier));
  EXPECT_EQ("x", T.getIdentifierInfo()->getName().str());
  F.L->Lex(T);
  ASSERT_TRUE(T.is(tok::identifier));
  EXPECT_EQ("z", T.getIdentifierInfo()->getName().str());
  ASSERT_EQ(1u, F.Consumer.IDs.size());
  EXPECT_EQ(unsigned(diag::err_conflict_marker), F.Consumer.IDs[0]);

  // A raw lexer sees plain punctuators.
  EXPECT_EQ("less_less '<<' L | less_less '<<' | less_less '<<' | "
            "less '<' | end_of_file ''",
            lexToString("<<<<<<<", makeOptions(CXX17)));
}

TEST(PreprocessorHandOverTest, RawLexersReportNothing) {
  PPFixture F("x", makeOptions(CXX17));
  std::string Text = "\"x\n'' R\"a b \\u0041 /* ";
  Lexer Raw(SourceLocation::getFileLoc(TestFileOffset), makeOptions(CXX17),
            Text.data(), Text.data(), Text.data() + Text.size());
  Token T;
  do
    Raw.LexFromRawLexer(T);
  while (T.isNot(tok::end_of_file));
  EXPECT_TRUE(F.Consumer.IDs.empty());
}

TEST(PreprocessorHandOverTest, HandOverWithoutAPreprocessorIsAFault) {
  // A raw lexer has no preprocessor to hand over to; asking for what only
  // a preprocessor can give is a programming fault, never a quiet no-op.
  std::string Text = "x";
  Lexer Raw(SourceLocation::getFileLoc(TestFileOffset), makeOptions(CXX17),
            Text.data(), Text.data(), Text.data() + Text.size());
  EXPECT_DEATH(Raw.resetExtendedTokenMode(), "no token mode to return to");
  EXPECT_DEATH(Raw.codeCompleteIncludedFile(Text.data(), Text.data(), false),
               "only a preprocessor completes file names");
  EXPECT_FALSE(Raw.isCodeCompletionPoint(Text.data()));
}

TEST(PreprocessorHandOverTest, TheEndOfTheMainFileIsHandedOver) {
  PPFixture F("x\n", makeOptions(CXX17));
  ASSERT_FALSE(F.PP.EnterMainSourceFile());
  Token T;
  F.PP.Lex(T);
  EXPECT_TRUE(T.is(tok::identifier));
  F.PP.Lex(T);
  EXPECT_TRUE(T.is(tok::end_of_file));
  // Once the main file has ended, every further request gives the end.
  F.PP.Lex(T);
  EXPECT_TRUE(T.is(tok::end_of_file));
}

} // namespace
