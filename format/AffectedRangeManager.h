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

#include <cstdint>

namespace quorl {

class SourceManager;

namespace format {

class AnnotatedLine;
struct FormatToken;

class AffectedRangeManager {
public:
  AffectedRangeManager(const SourceManager &SourceMgr,
                       oxil::ArrayRef<CharSourceRange> Ranges);

  /// Sets Affected, LeadingEmptyLinesAffected and ChildrenAffected on the
  /// lines and their children; true when any line (or a child) is affected.
  bool computeAffectedLines(oxil::SmallVectorImpl<AnnotatedLine *> &Lines);

  /// Looks at every token the lines will be built from: when one range
  /// holds all their whitespace and text, every line is affected, and the
  /// lines of each parsing run are marked without looking at their tokens.
  void noteTokens(oxil::ArrayRef<FormatToken *> Tokens);

  /// Whether noteTokens found every token affected. The lines of a run
  /// can then be marked one by one, in order, as they are built and while
  /// their tokens are at hand: beginRun, markNextLine for each top-level
  /// line, endRun with the run's lines, after which computeAffectedLines
  /// for those lines finds them marked, until the next beginRun.
  bool affectsEveryToken() const { return EveryTokenAffected; }
  void beginRun();
  void markNextLine(AnnotatedLine &Line);
  /// The same, given what Line.First->HasUnescapedNewline holds, so that
  /// a caller that knows it reads no token.
  void markNextLine(AnnotatedLine &Line, bool FirstHasUnescapedNewline);
  void endRun(const oxil::SmallVectorImpl<AnnotatedLine *> &Lines);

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

  /// Marks the lines and their children affected, recursively.
  void markAllAsAffected(LineIterator I, LineIterator E);
  static void markAllAsAffected(AnnotatedLine &Line);
  /// The rule for one line outside a directive; true when it or a child is
  /// affected.
  bool nonPPLineAffected(AnnotatedLine *Line, const AnnotatedLine *PreviousLine,
                         oxil::SmallVectorImpl<AnnotatedLine *> &Lines);

  /// Whether A comes before B in the text. Locations of the main file
  /// compare by their encodings, which is what the source manager would
  /// find out more slowly: every run of a pass asks this for every token.
  bool isBefore(SourceLocation A, SourceLocation B) const {
    uint32_t RawA = A.getRawEncoding(), RawB = B.getRawEncoding();
    if (HasMainFile && RawA - MainBegin <= MainSize &&
        RawB - MainBegin <= MainSize)
      return RawA < RawB;
    return isBeforeSlow(A, B);
  }
  bool isBeforeSlow(SourceLocation A, SourceLocation B) const;

  const SourceManager &SourceMgr;
  const oxil::SmallVector<CharSourceRange, 8> Ranges;
  /// The encodings of the main file's locations, its start to its end
  /// included, are MainBegin + [0, MainSize].
  /// Set by noteTokens: one range holds every point of every token.
  bool EveryTokenAffected = false;
  /// While a run is marked line by line: the last line given was a
  /// directive, or a line that went with one.
  bool InDirective = false;
  /// The lines endRun was given, and how many there were.
  const oxil::SmallVectorImpl<AnnotatedLine *> *MarkedLines = nullptr;
  size_t MarkedCount = 0;
  bool HasMainFile = false;
  uint32_t MainBegin = 0;
  uint32_t MainSize = 0;
};

} // namespace format
} // namespace quorl

#endif
