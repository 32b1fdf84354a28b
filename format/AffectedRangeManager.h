//===- AffectedRangeManager.h - Which lines the ranges touch -----*- C++ -*-===//
//
// AffectedRangeManager decides which annotated lines (AnnotatedLine.h) the
// character ranges of a pass touch, marking them affected, and answers range
// questions about single tokens (FormatToken.h). Every token analyzer
// (TokenAnalyzer.h) owns one.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_FORMAT_AFFECTEDRANGEMANAGER_H
#define QUORL_FORMAT_AFFECTEDRANGEMANAGER_H

#include "basic/SourceLocation.h"
#include "support/ArrayRef.h"
#include "support/SmallVector.h"

namespace quorl {

class SourceManager;

namespace format {

class AnnotatedLine;
struct FormatToken;

class AffectedRangeManager {
public:
  AffectedRangeManager(const SourceManager &SourceMgr,
                       oxil::ArrayRef<CharSourceRange> Ranges)
      : SourceMgr(SourceMgr), Ranges(Ranges.begin(), Ranges.end()) {}

  /// Sets Affected, LeadingEmptyLinesAffected and ChildrenAffected on the
  /// lines and their children; true when any line (or a child) is affected.
  bool computeAffectedLines(oxil::SmallVectorImpl<AnnotatedLine *> &Lines);

  /// The range overlaps one of the ranges; touching boundaries count.
  bool affectsCharSourceRange(const CharSourceRange &Range) const;

  /// The text from First (its whitespace after the last newline, or all of
  /// it when leading newlines are included) to the end of Last overlaps a
  /// range.
  bool affectsTokenRange(const FormatToken &First, const FormatToken &Last,
                         bool IncludeLeadingNewlines) const;

  /// The newlines in front of Tok overlap a range.
  bool affectsLeadingEmptyLines(const FormatToken &Tok) const;

private:
  using LineIterator = oxil::SmallVectorImpl<AnnotatedLine *>::iterator;

  /// Marks Line and its children affected, recursively.
  void markAllAsAffected(LineIterator I, LineIterator E);
  /// The rule for one line outside a directive; true when it or a child is
  /// affected.
  bool nonPPLineAffected(AnnotatedLine *Line, const AnnotatedLine *PreviousLine,
                         oxil::SmallVectorImpl<AnnotatedLine *> &Lines);

  const SourceManager &SourceMgr;
  const oxil::SmallVector<CharSourceRange, 8> Ranges;
};

} // namespace format
} // namespace quorl

#endif
