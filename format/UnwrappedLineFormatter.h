//===- UnwrappedLineFormatter.h - Laying out lines --------------*- C++ -*-===//
//
// The line formatter walks the annotated lines of one run (merged by the line
// joiner, LineJoiner.h), writes the whitespace before each line's first token
// and lays the rest of each line out: on one line, keeping the input's
// breaks when there is no column limit, or by a best-first search over the
// break choices with the continuation indenter (ContinuationIndenter.h) as
// its transition function.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_FORMAT_UNWRAPPEDLINEFORMATTER_H
#define QUORL_FORMAT_UNWRAPPEDLINEFORMATTER_H

#include "format/FormatStyle.h"
#include "support/SmallPtrSet.h"
#include "support/SmallVector.h"

#include <map>
#include <utility>

namespace quorl {
class SourceManager;

namespace format {

class AnnotatedLine;
class ContinuationIndenter;
class WhitespaceManager;
struct AdditionalKeywords;
struct FormatToken;
struct FormattingAttemptStatus;

/// What a formatting pass keeps across its parsing runs so that a line an
/// earlier run laid out for good (every token finalized) is not laid out
/// again: recording it would change nothing. Only for passes whose penalty
/// nobody reads, since the skipped lines add none.
struct FinishedLines {
  /// First tokens of lines whose search found no layout, so a skipped line
  /// still reports its failure.
  oxil::SmallPtrSet<const FormatToken *, 4> FailedSearches;
};

class UnwrappedLineFormatter {
public:
  UnwrappedLineFormatter(ContinuationIndenter *Indenter,
                         WhitespaceManager *Whitespaces,
                         const FormatStyle &Style,
                         const AdditionalKeywords &Keywords,
                         const SourceManager &SourceMgr,
                         FormattingAttemptStatus *Status)
      : Indenter(Indenter), Whitespaces(Whitespaces), Style(Style),
        Keywords(Keywords), SourceMgr(SourceMgr), Status(Status) {}

  /// Lays out the lines (recording whitespace unless DryRun) and returns the
  /// summed penalty. The start columns place a text that is a fragment of a
  /// larger line.
  unsigned format(const oxil::SmallVectorImpl<AnnotatedLine *> &Lines,
                  bool DryRun = false, int AdditionalIndent = 0,
                  bool FixBadIndentation = false,
                  unsigned FirstStartColumn = 0, unsigned NextStartColumn = 0,
                  unsigned LastStartColumn = 0);

  /// Notes in the status that Line was left unformatted (recording runs).
  void markIncomplete(const AnnotatedLine &Line);

  /// Lets recording runs skip lines that are laid out for good already.
  void skipFinishedLines(FinishedLines *Memo) { Finished = Memo; }

private:
  /// Writes the newlines and indentation before the line's first token.
  void formatFirstToken(const AnnotatedLine &Line,
                        const AnnotatedLine *PreviousLine,
                        const oxil::SmallVectorImpl<AnnotatedLine *> &Lines,
                        unsigned Indent, unsigned NewlineIndent);

  /// The usable width of a line: 2 less inside a directive that goes on,
  /// to leave room for the escaping backslash.
  unsigned getColumnLimit(bool InPPDirective,
                          const AnnotatedLine *NextLine) const;

  /// Whether the line, its first token at Indent, needs no break to fit.
  bool fitsIntoOneLine(const AnnotatedLine &Line, unsigned Indent,
                       const AnnotatedLine *NextLine) const;

  // Penalties of dry runs, by (line list, additional indent): the same child
  // lines are laid out again and again by the search of their parent line.
  std::map<std::pair<const oxil::SmallVectorImpl<AnnotatedLine *> *, int>,
           unsigned>
      PenaltyCache;

  ContinuationIndenter *Indenter;
  WhitespaceManager *Whitespaces;
  const FormatStyle &Style;
  const AdditionalKeywords &Keywords;
  const SourceManager &SourceMgr;
  FormattingAttemptStatus *Status;
  FinishedLines *Finished = nullptr;
};

/// Marks the token and every later token of its line (and of their child
/// lines) as laid out for good.
void markFinalized(FormatToken *Tok);

/// Whether every token of the line and of its child lines is laid out for
/// good.
bool allTokensFinalized(const AnnotatedLine &Line);

/// Search nodes created by every optimizing line search of this process so
/// far (for benchmarks).
unsigned long long getSearchNodeCount();

} // namespace format
} // namespace quorl

#endif // QUORL_FORMAT_UNWRAPPEDLINEFORMATTER_H
