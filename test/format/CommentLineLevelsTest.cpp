//===- CommentLineLevelsTest.cpp - Comment lines take the code's level ----===//
//
// Each case splits a text into lines at its line breaks, gives every line
// the level its indentation shows (two columns a level), lowers the level
// of the comment lines to 0, and checks the levels setCommentLineLevels
// gives back.
//
//===----------------------------------------------------------------------===//

#include "format/AnnotatedLine.h"
#include "format/Encoding.h"
#include "format/FormatStyle.h"
#include "format/FormatTokenLexer.h"
#include "format/TokenAnalyzer.h"
#include "format/TokenAnnotator.h"
#include "format/UnwrappedLine.h"

#include "gtest/gtest.h"

#include <memory>
#include <string>
#include <vector>

using namespace quorl;
using namespace quorl::format;

namespace {

using LK = FormatStyle::LanguageKind;

bool isCommentLine(const AnnotatedLine &Line) {
  for (const FormatToken *Tok = Line.First; Tok; Tok = Tok->Next)
    if (Tok->isNot(tok::comment))
      return false;
  return true;
}

/// The levels of the lines of Code, in order, after setCommentLineLevels.
std::string commentLevels(oxil::StringRef Code, const FormatStyle &Style) {
  Environment Env(Code, "test.cpp", {});
  FormatTokenLexer Lexer(Env.getSourceManager(), Env.getFileID(), 0, Style,
                         encoding::detectEncoding(Code));
  std::vector<UnwrappedLine> Unwrapped;
  for (FormatToken *Tok : Lexer.lex()) {
    if (Tok->is(tok::end_of_file))
      break;
    if (Unwrapped.empty() || Tok->HasUnescapedNewline) {
      Unwrapped.emplace_back();
      Unwrapped.back().Level = Tok->OriginalColumn / 2;
      Unwrapped.back().InPPDirective = Tok->is(tok::hash);
    }
    Unwrapped.back().Tokens.emplace_back(Tok);
  }
  TokenAnnotator Annotator(Style, Lexer.getKeywords());
  std::vector<std::unique_ptr<AnnotatedLine>> Owned;
  oxil::SmallVector<AnnotatedLine *, 8> Lines;
  for (const UnwrappedLine &U : Unwrapped) {
    Owned.push_back(std::make_unique<AnnotatedLine>(U));
    Annotator.annotate(*Owned.back());
    if (isCommentLine(*Owned.back()))
      Owned.back()->Level = 0;
    Lines.push_back(Owned.back().get());
  }
  Annotator.setCommentLineLevels(Lines);
  std::string Out;
  for (const AnnotatedLine *Line : Lines)
    Out += std::to_string(Line->Level);
  return Out;
}

TEST(CommentLineLevelsTest, CommentsTakeTheLevelOfTheCodeBelow) {
  struct Case {
    const char *Code;
    const char *Levels;
  };
  static const Case Cases[] = {
      // Aligned with the declaration below it.
      {"    // c\n    int x;", "22"},
      // Indented differently: its own level stays.
      {"  // c\n    int x;", "02"},
      // An empty line separates them.
      {"    // c\n\n    int x;", "02"},
      // Stacked comment lines all follow the code.
      {"    // a\n    // b\n    int x;", "222"},
      // A closing brace is no code to follow.
      {"    int x;\n    // c\n    }", "202"},
      // The comment follows the code below it, not above.
      {"  int y;\n    // c\n    int x;", "122"},
      // A comment that is not aligned stands for the lines above it.
      {"    // a\n  // b\n  int x;", "011"},
  };
  FormatStyle Style = getOXILStyle(LK::Cpp);
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Code);
    EXPECT_EQ(C.Levels, commentLevels(C.Code, Style));
  }
}

TEST(CommentLineLevelsTest, CommentsBeforeDirectivesStayInColumnZero) {
  FormatStyle Style = getOXILStyle(LK::Cpp);
  Style.IndentPPDirectives = FormatStyle::PPDirectiveIndentStyle::None;
  EXPECT_EQ("01", commentLevels("  // c\n  #define X", Style));
  EXPECT_EQ("01", commentLevels("  // c\n  #include <a>", Style));
  Style.IndentPPDirectives = FormatStyle::PPDirectiveIndentStyle::BeforeHash;
  EXPECT_EQ("11", commentLevels("  // c\n  #define X", Style));
}

} // namespace
