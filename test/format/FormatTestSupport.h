//===- FormatTestSupport.h - Formatting a whole text in tests ---*- C++ -*-===//
//
// What the formatter's tests and the end-to-end driver (programs/) share:
// formatting a whole text and applying the result, and the significant
// tokens of a text, by which a layout change is checked to have kept every
// token, and the text the passes before the layout make of the input (whose
// tokens a formatted output keeps). Header-only, so the driver needs nothing
// beyond the library.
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
#include "format/JavaScriptRequoter.h"
#include "format/NamespaceEndCommentsFixer.h"
#include "format/TokenAnalyzer.h"
#include "format/UsingDeclarationsSorter.h"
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

/// Appends the words of a comment, "w:WORD" each, without the comment's
/// delimiters and line decorations.
inline void commentWords(oxil::StringRef Comment,
                         std::vector<std::string> &Words) {
  bool Block = Comment.startswith("/*");
  if (Block) {
    Comment = Comment.substr(2);
    if (Comment.endswith("*/"))
      Comment = Comment.drop_back(2);
  }
  const char *Blanks = " \t\v\f\r";
  while (!Comment.empty()) {
    std::pair<oxil::StringRef, oxil::StringRef> Split = Comment.split('\n');
    oxil::StringRef Line = Split.first.trim(Blanks);
    Comment = Split.second;
    if (Line.endswith("\\"))
      Line = Line.drop_back().rtrim(Blanks);
    // A line's prefix: "//", "///", "//!<", "#" ... or a block comment's "*".
    if (Block)
      Line = Line.ltrim("*");
    else
      Line = Line.ltrim("/!<#");
    while (!Line.empty()) {
      Line = Line.ltrim(Blanks);
      size_t End = Line.find_first_of(Blanks);
      oxil::StringRef Word = Line.substr(0, End);
      if (!Word.empty())
        Words.push_back("w:" + Word.str());
      Line = End == oxil::StringRef::npos ? oxil::StringRef()
                                          : Line.substr(End);
    }
  }
}

/// Joins _T("ab") _T("cd") into _T("abcd"), as a cut leaves it.
inline void joinTextMacroStrings(std::vector<std::string> &Tokens) {
  std::vector<std::string> Joined;
  for (size_t I = 0; I < Tokens.size(); ++I) {
    size_t N = Joined.size();
    bool Piece = I + 3 < Tokens.size() && Tokens[I] == "_T" &&
                 Tokens[I + 1] == "(" && Tokens[I + 3] == ")" &&
                 !Tokens[I + 2].empty() && Tokens[I + 2][0] == '"';
    if (Piece && N >= 4 && Joined[N - 4] == "_T" && Joined[N - 1] == ")" &&
        !Joined[N - 2].empty() && Joined[N - 2][0] == '"') {
      std::string &Into = Joined[N - 2];
      const std::string &From = Tokens[I + 2];
      Into.insert(Into.size() - 1, From.substr(1, From.size() - 2));
      I += 3;
      continue;
    }
    Joined.push_back(Tokens[I]);
  }
  Tokens.swap(Joined);
}

/// Code after the one pass Pass over the whole text; unchanged when its
/// edits do not apply (as the pipeline drops them).
template <typename Pass>
std::string withPass(const std::string &Code,
                     const quorl::format::FormatStyle &Style,
                     oxil::StringRef FileName) {
  std::vector<quorl::tooling::Range> Ranges{
      quorl::tooling::Range(0, static_cast<unsigned>(Code.size()))};
  quorl::format::Environment Env(Code, FileName, Ranges);
  oxil::Expected<std::string> Result = quorl::tooling::applyAllReplacements(
      Code, Pass(Env, Style).process().first);
  if (!Result) {
    oxil::consumeError(Result.takeError());
    return Code;
  }
  return *Result;
}

/// Code after the passes that reformat runs before the layout, under the
/// same conditions: the tokens of a formatted output are this text's.
inline std::string
withPassesBeforeLayout(oxil::StringRef Code,
                       const quorl::format::FormatStyle &Style,
                       oxil::StringRef FileName = "<stdin>") {
  using quorl::format::FormatStyle;
  std::string Text = Code.str();
  FormatStyle Expanded = quorl::format::expandPresets(Style);
  if (Expanded.DisableFormat)
    return Text;
  bool Cpp = Style.Language == FormatStyle::LanguageKind::Cpp;
  if (Cpp && Style.FixNamespaceComments)
    Text = withPass<quorl::format::NamespaceEndCommentsFixer>(Text, Expanded,
                                                              FileName);
  if (Cpp && Style.SortUsingDeclarations)
    Text = withPass<quorl::format::UsingDeclarationsSorter>(Text, Expanded,
                                                            FileName);
  if (Style.Language == FormatStyle::LanguageKind::JavaScript &&
      Style.JavaScriptQuotes != FormatStyle::JavaScriptQuoteStyle::Leave)
    Text = withPass<quorl::format::JavaScriptRequoter>(Text, Expanded,
                                                       FileName);
  return Text;
}

/// The tokens of Code as the raw lexer cuts them under Style's language,
/// without line splices, ">>" as two ">", and comments included with their
/// runs of whitespace folded to one blank (a comment's lines may move as a
/// whole). With Rejoined, the changes that
/// breaking and reflowing make on purpose are undone first: adjacent string
/// literals with the same opening are joined into one, and comments are
/// taken word by word without their "//", "/*", "*/" and "*" decorations.
inline std::vector<std::string>
significantTokens(oxil::StringRef Code,
                  const quorl::format::FormatStyle &Style,
                  bool Rejoined = false) {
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
  oxil::StringRef LastOpening; // of the string literal just seen
  for (;;) {
    Lex.LexFromRawLexer(Tok);
    if (Tok.is(quorl::tok::end_of_file))
      break;
    unsigned Offset = SM.getFileOffset(Tok.getLocation());
    oxil::StringRef Spelling = Text.substr(Offset, Tok.getLength());
    if (Rejoined && Spelling.startswith("R\"") && Spelling.endswith("\"")) {
      // A raw string's contents may be formatted in their own language,
      // and its delimiter replaced: keep what is not blank, inside.
      size_t Open = Spelling.find('(');
      size_t Close = Spelling.rfind(')');
      std::string Kept = "R:";
      if (Open != oxil::StringRef::npos && Close != oxil::StringRef::npos &&
          Open < Close)
        for (char C : Spelling.slice(Open + 1, Close))
          if (C != ' ' && C != '\t' && C != '\n' && C != '\r')
            Kept += C;
      Tokens.push_back(Kept);
      LastOpening = oxil::StringRef();
      continue;
    }
    if (Rejoined && quorl::tok::isStringLiteral(Tok.getKind()) &&
        Spelling.endswith("\"")) {
      // "ab" "cd" reads as "abcd" when both open the same way.
      size_t Quote = Spelling.find('"');
      oxil::StringRef Opening = Spelling.substr(0, Quote + 1);
      oxil::StringRef Body =
          Spelling.substr(Quote + 1, Spelling.size() - Quote - 2);
      if (!LastOpening.empty() && LastOpening == Opening) {
        Tokens.back().insert(Tokens.back().size() - 1, Body.str());
      } else {
        Tokens.push_back(Spelling.str());
        LastOpening = Opening;
      }
      continue;
    }
    LastOpening = oxil::StringRef();
    if (!Tok.is(quorl::tok::comment)) {
      // A token may start with a line splice that layout moves away.
      std::string Clean;
      for (size_t I = 0; I < Spelling.size(); ++I) {
        if (Spelling[I] == '\\') {
          size_t J = I + 1;
          if (J < Spelling.size() && Spelling[J] == '\r')
            ++J;
          if (J < Spelling.size() && Spelling[J] == '\n') {
            I = J;
            continue;
          }
        }
        Clean += Spelling[I];
      }
      // ">>" closing two template lists and "> >" are the same tokens to
      // the formatter, which writes either by the language standard.
      if (Clean == ">>") {
        Tokens.push_back(">");
        Tokens.push_back(">");
        continue;
      }
      Tokens.push_back(Clean);
      continue;
    }
    if (Rejoined) {
      commentWords(Spelling, Tokens);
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
  if (Rejoined)
    joinTextMacroStrings(Tokens);
  return Tokens;
}

} // namespace formattest

#endif // QUORL_TEST_FORMAT_FORMATTESTSUPPORT_H
