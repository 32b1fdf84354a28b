//===- AnnotatorTestSupport.h - Lines for the spacing and break tests ----===//
//
// Two ways to get annotated tokens for the tests of the spacing rules, the
// break rules and the comma-separated list. LexedLine lexes a text into one
// line of format tokens whose roles a test sets by hand, so a rule is
// checked apart from the annotator's role decisions. layoutOf runs the whole
// front end (lexer, unwrapped-line parser, annotator) and returns, for every
// token of every line, the layout data the annotator computed.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_TEST_FORMAT_ANNOTATORTESTSUPPORT_H
#define QUORL_TEST_FORMAT_ANNOTATORTESTSUPPORT_H

#include "format/AnnotatedLine.h"
#include "format/FormatStyle.h"
#include "format/FormatToken.h"
#include "format/FormatTokenLexer.h"
#include "format/TokenAnalyzer.h"
#include "format/TokenAnnotator.h"
#include "format/UnwrappedLine.h"

#include <memory>
#include <string>
#include <vector>

namespace quorl {
namespace format {
namespace test {

/// The text lexed into a single line, every token but the end of file, with
/// its '(' '[' '{' matched to their closers. Nothing is annotated.
class LexedLine {
public:
  LexedLine(oxil::StringRef Code, const FormatStyle &Style)
      : Style(Style), Env(Code, "test.cpp", {}),
        Lexer(Env.getSourceManager(), Env.getFileID(), 0, this->Style,
              encoding::Encoding::UTF8) {
    UnwrappedLine Unwrapped;
    for (FormatToken *Tok : Lexer.lex())
      if (Tok->isNot(tok::end_of_file))
        Unwrapped.Tokens.emplace_back(Tok);
    Line = std::make_unique<AnnotatedLine>(Unwrapped);
    std::vector<FormatToken *> Open;
    for (FormatToken *Tok = Line->First; Tok; Tok = Tok->Next) {
      Tokens.push_back(Tok);
      if (Tok->isOneOf(tok::left_paren, tok::left_bracket, tok::left_brace)) {
        Open.push_back(Tok);
      } else if (Tok->isOneOf(tok::right_paren, tok::right_bracket,
                              tok::right_brace) &&
                 !Open.empty()) {
        Open.back()->MatchingParen = Tok;
        Tok->MatchingParen = Open.back();
        Open.pop_back();
      }
    }
    Annotator = std::make_unique<TokenAnnotator>(this->Style,
                                                 Lexer.getKeywords());
  }

  FormatToken &operator[](size_t I) { return *Tokens.at(I); }
  size_t size() const { return Tokens.size(); }
  AnnotatedLine &line() { return *Line; }
  TokenAnnotator &annotator() { return *Annotator; }
  const AdditionalKeywords &keywords() const { return Lexer.getKeywords(); }

  /// Gives the tokens the roles in order; Unknown leaves a token alone.
  void setTypes(std::initializer_list<TokenType> Types) {
    size_t I = 0;
    for (TokenType Type : Types) {
      if (Type != TokenType::Unknown)
        Tokens.at(I)->Type = Type;
      ++I;
    }
  }

private:
  FormatStyle Style;
  Environment Env;
  FormatTokenLexer Lexer;
  std::unique_ptr<AnnotatedLine> Line;
  std::vector<FormatToken *> Tokens;
  std::unique_ptr<TokenAnnotator> Annotator;
};

/// What the annotator computed for one token.
struct TokenLayout {
  std::string Text;
  TokenType Type = TokenType::Unknown;
  unsigned SpacesRequiredBefore = 0;
  bool CanBreakBefore = false;
  bool MustBreakBefore = false;
  unsigned SplitPenalty = 0;
  unsigned TotalLength = 0;
  unsigned UnbreakableTailLength = 0;
  unsigned IndentLevel = 0;
};

/// One annotated line with its child lines.
struct LineLayout {
  LineType Type = LineType::Invalid;
  unsigned Level = 0;
  std::vector<TokenLayout> Tokens;
  std::vector<LineLayout> Children;

  /// The tokens' texts joined with the spaces the annotator asks for, as the
  /// line reads when nothing breaks.
  std::string joined() const {
    std::string Out;
    for (const TokenLayout &Tok : Tokens) {
      if (!Out.empty())
        Out.append(Tok.SpacesRequiredBefore, ' ');
      Out += Tok.Text;
    }
    return Out;
  }

  /// joined() with "|" where a break may precede a token and "||" where one
  /// must.
  std::string breaks() const {
    std::string Out;
    for (const TokenLayout &Tok : Tokens) {
      if (!Out.empty()) {
        Out.append(Tok.SpacesRequiredBefore, ' ');
        if (Tok.MustBreakBefore)
          Out += "||";
        else if (Tok.CanBreakBefore)
          Out += '|';
      }
      Out += Tok.Text;
    }
    return Out;
  }
};

namespace detail {

inline LineLayout recordLine(const AnnotatedLine &Line) {
  LineLayout Out;
  Out.Type = Line.Type;
  Out.Level = Line.Level;
  for (const FormatToken *Tok = Line.First; Tok; Tok = Tok->Next) {
    TokenLayout T;
    T.Text = Tok->TokenText.str();
    T.Type = Tok->Type;
    T.SpacesRequiredBefore = Tok->SpacesRequiredBefore;
    T.CanBreakBefore = Tok->CanBreakBefore;
    T.MustBreakBefore = Tok->MustBreakBefore;
    T.SplitPenalty = Tok->SplitPenalty;
    T.TotalLength = Tok->TotalLength;
    T.UnbreakableTailLength = Tok->UnbreakableTailLength;
    T.IndentLevel = Tok->IndentLevel;
    Out.Tokens.push_back(std::move(T));
  }
  for (const AnnotatedLine *Child : Line.Children)
    Out.Children.push_back(recordLine(*Child));
  return Out;
}

/// A pass that computes the layout data of every line and records it.
class LayoutRecorder : public TokenAnalyzer {
public:
  LayoutRecorder(const Environment &Env, const FormatStyle &Style,
                 std::vector<LineLayout> &Out)
      : TokenAnalyzer(Env, Style), Out(Out) {}

  std::pair<tooling::Replacements, unsigned>
  analyze(TokenAnnotator &Annotator,
          oxil::SmallVectorImpl<AnnotatedLine *> &Lines,
          FormatTokenLexer &) override {
    for (AnnotatedLine *Line : Lines) {
      Annotator.calculateFormattingInformation(*Line);
      // The end of the file stands on a line of its own.
      if (Line->First == Line->Last && Line->First->is(tok::end_of_file))
        continue;
      Out.push_back(recordLine(*Line));
    }
    return {tooling::Replacements(), 0};
  }

private:
  std::vector<LineLayout> &Out;
};

} // namespace detail

/// Code taken as one line (no unwrapped-line parser), annotated and given
/// its layout data.
inline LineLayout annotatedLine(oxil::StringRef Code, const FormatStyle &Style,
                                bool MustBeDeclaration = false) {
  LexedLine L(Code, Style);
  L.line().MustBeDeclaration = MustBeDeclaration;
  L.annotator().annotate(L.line());
  L.annotator().calculateFormattingInformation(L.line());
  return detail::recordLine(L.line());
}

/// Every line of Code, run through the whole front end under Style.
inline std::vector<LineLayout> layoutOf(oxil::StringRef Code,
                                        const FormatStyle &Style) {
  std::vector<LineLayout> Lines;
  Environment Env(Code, "test.cpp", {});
  detail::LayoutRecorder Recorder(Env, Style, Lines);
  Recorder.process();
  return Lines;
}

} // namespace test
} // namespace format
} // namespace quorl

#endif
