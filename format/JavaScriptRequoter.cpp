//===- JavaScriptRequoter.cpp - Requoting JavaScript strings --------------===//
//
// Each string literal to requote gets its two quotes replaced and, between
// them, a backslash deleted before the quote that no longer needs one and
// one inserted before each bare quote of the new kind.
//
//===----------------------------------------------------------------------===//

#include "format/JavaScriptRequoter.h"

#include "basic/SourceManager.h"
#include "format/AnnotatedLine.h"
#include "format/FormatToken.h"
#include "support/raw_ostream.h"

using namespace oxil;

namespace quorl {
namespace format {

void JavaScriptRequoter::requoteJSStringLiteral(
    SmallVectorImpl<AnnotatedLine *> &Lines, tooling::Replacements &Result) {
  using QuoteStyle = FormatStyle::JavaScriptQuoteStyle;
  const SourceManager &SourceMgr = Env.getSourceManager();
  bool IsSingle = Style.JavaScriptQuotes == QuoteStyle::Single;
  StringRef NewQuote = IsSingle ? "'" : "\"";
  char OldQuote = IsSingle ? '"' : '\'';
  auto Replace = [&](SourceLocation Start, unsigned Length,
                     StringRef ReplacementText) {
    if (Error Err = Result.add(
            tooling::Replacement(SourceMgr, Start, Length, ReplacementText)))
      errs() << toString(std::move(Err)) << "\n";
  };

  for (AnnotatedLine *Line : Lines) {
    // Step 1: a child line counts by its own flag.
    requoteJSStringLiteral(Line->Children, Result);
    if (!Line->Affected)
      continue;
    for (FormatToken *FormatTok = Line->First; FormatTok;
         FormatTok = FormatTok->Next) {
      // Step 2: template strings start with a back-quote and never match.
      StringRef Input = FormatTok->TokenText;
      if (FormatTok->Finalized || !FormatTok->isStringLiteral() ||
          Input.size() < 2 || Input.front() != OldQuote)
        continue;

      // Step 3.
      SourceLocation Start = FormatTok->Tok.getLocation();
      Replace(Start, 1, NewQuote);
      Replace(Start.getLocWithOffset(Input.size() - 1), 1, NewQuote);

      // Step 4.
      bool Escaped = false;
      for (size_t I = 1, E = Input.size() - 1; I < E; ++I) {
        switch (Input[I]) {
        case '\\':
          if (!Escaped && I + 1 < Input.size() && Input[I + 1] == OldQuote) {
            // The old quote needs no escape any more.
            Replace(Start.getLocWithOffset(I), 1, "");
            continue;
          }
          Escaped = !Escaped;
          break;
        case '"':
        case '\'':
          if (!Escaped && Input[I] == NewQuote[0])
            Replace(Start.getLocWithOffset(I), 0, "\\");
          Escaped = false;
          break;
        default:
          Escaped = false;
          break;
        }
      }
    }
  }
}

std::pair<tooling::Replacements, unsigned>
JavaScriptRequoter::analyze(TokenAnnotator &,
                            SmallVectorImpl<AnnotatedLine *> &AnnotatedLines,
                            FormatTokenLexer &) {
  AffectedRangeMgr.computeAffectedLines(AnnotatedLines);
  tooling::Replacements Result;
  requoteJSStringLiteral(AnnotatedLines, Result);
  return {Result, 0};
}

} // namespace format
} // namespace quorl
