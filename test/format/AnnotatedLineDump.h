//===- AnnotatedLineDump.h - Annotated lines as text for tests ---*- C++ -*-===//
//
// A text lexed and annotated as a single line (every token but the end of
// file), or run through the whole front end as a pass runs it, and a
// printer that writes the annotation of each token on one line so that test
// tables hold the expected annotation as plain strings.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_TEST_FORMAT_ANNOTATEDLINEDUMP_H
#define QUORL_TEST_FORMAT_ANNOTATEDLINEDUMP_H

#include "format/AnnotatedLine.h"
#include "format/Encoding.h"
#include "format/FormatStyle.h"
#include "format/FormatToken.h"
#include "format/FormatTokenLexer.h"
#include "format/TokenAnalyzer.h"
#include "format/TokenAnnotator.h"
#include "format/UnwrappedLine.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quorl {
namespace format {
namespace annotatortest {

/// What dump prints of each token, besides its text.
enum DumpFields : unsigned {
  Roles = 1,    // ":Role"
  Levels = 2,   // "@nesting.binding", unless 0.1
  Matching = 4, // "~index" of the matching bracket
  Fake = 8,     // "(level" per fake '(' outermost first, ")count"
  All = 15,
};

/// The tokens of a line as "text{attrs}", separated by blanks; attrs are
/// those selected and not at their defaults, separated by commas.
inline std::string dump(const AnnotatedLine &Line, unsigned What) {
  std::map<const FormatToken *, unsigned> Index;
  unsigned I = 0;
  for (const FormatToken *Tok = Line.First; Tok; Tok = Tok->Next)
    Index[Tok] = I++;
  std::string Out;
  for (const FormatToken *Tok = Line.First; Tok; Tok = Tok->Next) {
    std::string Attrs;
    auto Add = [&](const std::string &A) {
      if (!Attrs.empty())
        Attrs += ",";
      Attrs += A;
    };
    if ((What & Roles) && Tok->Type != TokenType::Unknown)
      Add(getTokenTypeName(Tok->Type));
    if ((What & Levels) && (Tok->NestingLevel != 0 || Tok->BindingStrength != 1))
      Add("@" + std::to_string(Tok->NestingLevel) + "." +
          std::to_string(Tok->BindingStrength));
    if ((What & Matching) && Tok->MatchingParen)
      Add("~" + (Index.count(Tok->MatchingParen)
                     ? std::to_string(Index[Tok->MatchingParen])
                     : std::string("?")));
    if (What & Fake) {
      for (unsigned L = Tok->FakeLParens.size(); L-- > 0;)
        Add("(" + std::to_string(Tok->FakeLParens[L]));
      if (Tok->FakeRParens)
        Add(")" + std::to_string(Tok->FakeRParens));
    }
    if (!Out.empty())
      Out += " ";
    Out += Tok->TokenText.str();
    if (!Attrs.empty())
      Out += "{" + Attrs + "}";
  }
  return Out;
}

/// How the one line is set up before it is annotated.
struct LineSetup {
  bool MustBeDeclaration = false;
  unsigned Level = 0;
  /// Every '{' is a braced list (the parser decides this in full runs).
  bool BracedInit = false;
};

/// A text lexed under a style and annotated as one line.
class AnnotatedText {
public:
  AnnotatedText(oxil::StringRef Code, const FormatStyle &Style,
                LineSetup Setup = {})
      : Style(Style), Env(Code, "test.cpp", {}),
        Lexer(Env.getSourceManager(), Env.getFileID(), 0, this->Style,
              encoding::detectEncoding(Code)) {
    Unwrapped.MustBeDeclaration = Setup.MustBeDeclaration;
    Unwrapped.Level = Setup.Level;
    for (FormatToken *Tok : Lexer.lex()) {
      if (Tok->is(tok::end_of_file))
        break;
      if (Setup.BracedInit && Tok->is(tok::left_brace))
        Tok->BlockKind = BraceBlockKind::BracedInit;
      Unwrapped.Tokens.emplace_back(Tok);
    }
    Unwrapped.InPPDirective =
        !Unwrapped.Tokens.empty() && Unwrapped.Tokens.front().Tok->is(tok::hash);
    Annotator = std::make_unique<TokenAnnotator>(this->Style,
                                                 Lexer.getKeywords());
    reannotate();
  }

  /// Builds the line anew over the same tokens and annotates it, as every
  /// parsing run of a pass does.
  void reannotate() {
    Line.reset();
    Line = std::make_unique<AnnotatedLine>(Unwrapped);
    Annotator->annotate(*Line);
  }

  AnnotatedLine &line() { return *Line; }
  TokenAnnotator &annotator() { return *Annotator; }
  std::string dump(unsigned What) const {
    return annotatortest::dump(*Line, What);
  }
  /// The I-th token of the line.
  FormatToken &operator[](unsigned I) const {
    FormatToken *Tok = Line->First;
    while (I-- && Tok)
      Tok = Tok->Next;
    return *Tok;
  }

private:
  FormatStyle Style;
  Environment Env;
  FormatTokenLexer Lexer;
  UnwrappedLine Unwrapped;
  std::unique_ptr<AnnotatedLine> Line;
  std::unique_ptr<TokenAnnotator> Annotator;
};

/// The name of a line type, for test output.
inline const char *lineTypeName(LineType Type) {
  switch (Type) {
  case LineType::Invalid:
    return "Invalid";
  case LineType::Import:
    return "Import";
  case LineType::PreprocessorDirective:
    return "PreprocessorDirective";
  case LineType::ObjCDecl:
    return "ObjCDecl";
  case LineType::ObjCMethodDecl:
    return "ObjCMethodDecl";
  case LineType::ObjCProperty:
    return "ObjCProperty";
  case LineType::Other:
    return "Other";
  case LineType::VirtualFunctionDecl:
    return "VirtualFunctionDecl";
  }
  return "?";
}

/// Runs the front end over Code as a pass does (lexer, unwrapped-line
/// parser, annotator) and prints the lines of the first run, each as its
/// type, ": " and its dump, a line's child lines after it indented by two
/// blanks per depth.
class DumpPass : public TokenAnalyzer {
public:
  DumpPass(const Environment &Env, const FormatStyle &Style, unsigned What)
      : TokenAnalyzer(Env, Style), What(What) {}

  std::vector<std::string> Lines;

private:
  std::pair<tooling::Replacements, unsigned>
  analyze(TokenAnnotator &Annotator,
          oxil::SmallVectorImpl<AnnotatedLine *> &AnnotatedLines,
          FormatTokenLexer &Tokens) override {
    (void)Annotator;
    (void)Tokens;
    if (++Runs == 1)
      for (const AnnotatedLine *Line : AnnotatedLines)
        print(*Line, "");
    return {tooling::Replacements(), 0};
  }
  void print(const AnnotatedLine &Line, const std::string &Indent) {
    Lines.push_back(Indent + lineTypeName(Line.Type) + ": " +
                    dump(Line, What));
    for (const AnnotatedLine *Child : Line.Children)
      print(*Child, Indent + "  ");
  }

  unsigned What;
  unsigned Runs = 0;
};

inline std::vector<std::string> parsedDump(oxil::StringRef Code,
                                           const FormatStyle &Style,
                                           unsigned What) {
  Environment Env(Code, "test.cpp", {});
  DumpPass Pass(Env, Style, What);
  Pass.process();
  return Pass.Lines;
}

} // namespace annotatortest
} // namespace format
} // namespace quorl

#endif
