//===- FormatTestSupport.h - Formatting a whole text in tests ---*- C++ -*-===//
//
// What the formatter's tests and the end-to-end driver (programs/) share:
// formatting a whole text and applying the result, and the significant
// tokens of a text, by which a layout change is checked to have kept every
// token. Header-only, so the driver needs nothing beyond the library.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_TEST_FORMAT_FORMATTESTSUPPORT_H
#define QUORL_TEST_FORMAT_FORMATTESTSUPPORT_H

#include "basic/SourceManager.h"
#include "basic/SourceManagerForFile.h"
#include "basic/Token.h"
#include "format/Format.h"
#include "format/FormatStyle.h"
#include "format/FormatTokenLexer.h"
#include "lex/Lexer.h"
#include "support/Error.h"
#include "support/MemoryBuffer.h"
#include "support/StringRef.h"
#include "tooling/ApplyReplacements.h"

#include <string>
#include <vector>

namespace formattest {

/// Code formatted as a whole under Style. Replacements that do not apply
/// give the text "<replacements do not apply>".
inline std::string
formatWhole(oxil::StringRef Code, const quorl::format::FormatStyle &Style,
            oxil::StringRef FileName = "<stdin>",
            quorl::format::FormattingAttemptStatus *Status = nullptr) {
  std::vector<quorl::tooling::Range> Ranges{
      quorl::tooling::Range(0, static_cast<unsigned>(Code.size()))};
  quorl::tooling::Replacements Replaces =
      quorl::format::reformat(Style, Code, Ranges, FileName, Status);
  oxil::Expected<std::string> Result =
      quorl::tooling::applyAllReplacements(Code, Replaces);
  if (!Result) {
    oxil::consumeError(Result.takeError());
    return "<replacements do not apply>";
  }
  return *Result;
}

/// The tokens of Code as the raw lexer cuts them under Style's language,
/// comments included with their runs of whitespace folded to one blank
/// (a comment's lines may move as a whole).
inline std::vector<std::string>
significantTokens(oxil::StringRef Code,
                  const quorl::format::FormatStyle &Style) {
  std::vector<std::string> Tokens;
  quorl::SourceManagerForFile Bundle("tokens.txt", Code);
  if (!Bundle.isValid())
    return Tokens;
  quorl::SourceManager &SM = Bundle.get();
  quorl::FileID ID = SM.getMainFileID();
  quorl::LangOptions LangOpts = quorl::format::getFormattingLangOpts(Style);
  quorl::Lexer Lex(ID, *SM.getBuffer(ID), SM, LangOpts);
  Lex.SetCommentRetentionState(true);
  oxil::StringRef Text = SM.getBufferData(ID);
  quorl::Token Tok;
  for (;;) {
    Lex.LexFromRawLexer(Tok);
    if (Tok.is(quorl::tok::end_of_file))
      break;
    unsigned Offset = SM.getFileOffset(Tok.getLocation());
    oxil::StringRef Spelling = Text.substr(Offset, Tok.getLength());
    if (!Tok.is(quorl::tok::comment)) {
      Tokens.push_back(Spelling.str());
      continue;
    }
    std::string Folded;
    bool InBlank = false;
    for (char C : Spelling) {
      bool Blank = C == ' ' || C == '\t' || C == '\n' || C == '\r' ||
                   C == '\v' || C == '\f';
      if (Blank && !InBlank)
        Folded += ' ';
      else if (!Blank)
        Folded += C;
      InBlank = Blank;
    }
    Tokens.push_back(Folded);
  }
  return Tokens;
}

} // namespace formattest

#endif // QUORL_TEST_FORMAT_FORMATTESTSUPPORT_H
