//===- FormatTokenTestSupport.h - Lexing texts for token tests ---*- C++ -*-===//
//
// A text lexed into format tokens under a style, with the environment and
// the lexer kept alive, and a printer that turns the tokens into one line so
// that test tables can hold the expected tokens as plain strings; and a
// consumer that keeps the lines the parser gives, run by run.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_TEST_FORMAT_FORMATTOKENTESTSUPPORT_H
#define QUORL_TEST_FORMAT_FORMATTOKENTESTSUPPORT_H

#include "basic/TokenKinds.h"
#include "format/FormatStyle.h"
#include "format/FormatToken.h"
#include "format/FormatTokenLexer.h"
#include "format/TokenAnalyzer.h"
#include "format/UnwrappedLineParser.h"

#include <memory>
#include <string>
#include <vector>

namespace quorl {
namespace format {
namespace tokentest {

/// Escapes control bytes and backslashes so that a text reads on one line.
inline std::string escape(oxil::StringRef S) {
  std::string Out;
  static const char Hex[] = "0123456789abcdef";
  for (unsigned char C : S) {
    if (C == '\n')
      Out += "\\n";
    else if (C == '\r')
      Out += "\\r";
    else if (C == '\t')
      Out += "\\t";
    else if (C == '\\')
      Out += "\\\\";
    else if (C < 0x20 || C >= 0x7F) {
      Out += "\\x";
      Out += Hex[C >> 4];
      Out += Hex[C & 15];
    } else
      Out += static_cast<char>(C);
  }
  return Out;
}

/// A text lexed under a style; the tokens live as long as this object.
struct LexedText {
  LexedText(oxil::StringRef Code, const FormatStyle &Style,
            unsigned FirstStartColumn = 0)
      : Style(Style), Env(Code, "test.cpp", {}, FirstStartColumn) {
    Lexer = std::make_unique<FormatTokenLexer>(
        Env.getSourceManager(), Env.getFileID(), FirstStartColumn, this->Style,
        encoding::detectEncoding(Code));
    Tokens = Lexer->lex();
  }

  /// The byte offset of a location in the text.
  unsigned offset(SourceLocation Loc) const {
    return Env.getSourceManager().getFileOffset(Loc);
  }
  /// The text of a token's whitespace.
  std::string whitespace(const FormatToken &Tok) const {
    unsigned Begin = offset(Tok.WhitespaceRange.getBegin());
    unsigned End = offset(Tok.WhitespaceRange.getEnd());
    return Env.getSourceManager()
        .getBufferData(Env.getFileID())
        .substr(Begin, End - Begin)
        .str();
  }

  /// Links all tokens but the end of file as one line, as an annotated
  /// line would.
  void linkAsOneLine() {
    size_t N = Tokens.size() - 1;
    for (size_t I = 0; I < N; ++I) {
      Tokens[I]->Previous = I ? Tokens[I - 1] : nullptr;
      Tokens[I]->Next = I + 1 < N ? Tokens[I + 1] : nullptr;
    }
  }

  FormatStyle Style;
  Environment Env;
  std::unique_ptr<FormatTokenLexer> Lexer;
  oxil::ArrayRef<FormatToken *> Tokens;
};

/// One token as kind'text', with ":Role" when it has one.
inline std::string describe(const FormatToken &Tok) {
  std::string Out = tok::getTokenName(Tok.Tok.getKind());
  Out += "'" + escape(Tok.TokenText) + "'";
  if (Tok.Type != TokenType::Unknown)
    Out += std::string(":") + getTokenTypeName(Tok.Type);
  return Out;
}

/// The tokens but the end of file, each described, separated by blanks.
inline std::string describe(oxil::ArrayRef<FormatToken *> Tokens) {
  std::string Out;
  for (const FormatToken *Tok : Tokens) {
    if (Tok->is(tok::end_of_file))
      break;
    if (!Out.empty())
      Out += " ";
    Out += describe(*Tok);
  }
  return Out;
}

/// Collects the lines as the parser gives them, a list per run; a closing
/// line reported after its block's opening line is linked to it.
class LineCollector : public UnwrappedLineConsumer {
public:
  void consumeUnwrappedLine(const UnwrappedLine &Line) override {
    Runs.back().push_back(Line);
  }
  void setMatchingClosingBlockLine(size_t Line, size_t ClosingLine) override {
    Runs.back().at(Line).MatchingClosingBlockLineIndex = ClosingLine;
  }
  void finishRun() override { Runs.emplace_back(); }

  std::vector<std::vector<UnwrappedLine>> Runs{1};
};

} // namespace tokentest
} // namespace format
} // namespace quorl

#endif
