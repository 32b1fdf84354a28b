//===- LineJoiner.h - Merging short lines into one --------------*- C++ -*-===//
//
// The line joiner decides, line by line, how many of the following annotated
// lines join the current one (short blocks, functions, control statements,
// case labels, compact namespaces, short directives), and the level indent
// tracker it advances keeps the indentation of each nesting level. Both
// serve the line formatter in UnwrappedLineFormatter.h.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_FORMAT_LINEJOINER_H
#define QUORL_FORMAT_LINEJOINER_H

#include "format/FormatStyle.h"
#include "support/SmallVector.h"

namespace quorl {
namespace format {

class AnnotatedLine;
struct AdditionalKeywords;
struct FormatToken;

/// The indentation of each nesting level while the lines of one `format`
/// call are walked.
class LevelIndentTracker {
public:
  LevelIndentTracker(const FormatStyle &Style,
                     const AdditionalKeywords &Keywords, unsigned StartLevel,
                     int AdditionalIndent);

  /// The indent of the current line.
  unsigned getIndent() const { return Indent; }

  /// Makes Line the current line.
  void nextLine(const AnnotatedLine &Line);

  /// Keeps the indent of a line merged into the previous one for its level,
  /// so lines after it at that level line up with what stands before it.
  void skipLine(const AnnotatedLine &Line);

  /// Takes the level's indent from a line that is left as it was.
  void adjustToUnmodifiedLine(const AnnotatedLine &Line);

private:
  /// The indent offset of access specifiers and their relatives.
  int getIndentOffset(const FormatToken &RootToken) const;
  /// The indent of a level: stored, or one step past the level below.
  unsigned getIndent(unsigned Level) const;

  const FormatStyle &Style;
  const AdditionalKeywords &Keywords;
  const int AdditionalIndent;
  oxil::SmallVector<int, 16> IndentForLevel; // -1: not known yet
  int Offset = 0;
  unsigned Indent = 0;
};

/// Hands out the lines of one `format` call with the lines that join them
/// already merged in.
class LineJoiner {
public:
  LineJoiner(const FormatStyle &Style, const AdditionalKeywords &Keywords,
             const oxil::SmallVectorImpl<AnnotatedLine *> &Lines)
      : Style(Style), Keywords(Keywords), End(Lines.end()),
        Next(Lines.begin()), AnnotatedLines(Lines) {}

  /// The next line (null at the end), with the lines merged into it joined
  /// unless DryRun; the tracker moves to it first.
  AnnotatedLine *getNextMergedLine(bool DryRun,
                                   LevelIndentTracker &IndentTracker);

private:
  using LineIter = oxil::SmallVectorImpl<AnnotatedLine *>::const_iterator;

  /// How many of the lines after I join it.
  unsigned tryFitMultipleLinesInOne(LevelIndentTracker &IndentTracker,
                                    LineIter I, LineIter E);
  unsigned tryMergeNamespaces(LevelIndentTracker &IndentTracker, LineIter I,
                              LineIter E, unsigned Limit);
  unsigned tryMergeFunctionHeaderWithBrace(LineIter I, LineIter E,
                                           unsigned Limit,
                                           bool ShortFunctionsAllowed);
  unsigned tryMergeSimpleControlStatement(LineIter I, LineIter E,
                                          unsigned Limit);
  unsigned tryMergeShortCaseLabels(LineIter I, LineIter E, unsigned Limit);
  unsigned tryMergeSimpleBlock(LineIter I, LineIter E, unsigned Limit);
  unsigned tryMergeShortDirective(LineIter I, LineIter E, unsigned Limit);

  /// For a line that closes a block opened by a namespace, the namespace
  /// token of the opening line.
  const FormatToken *getMatchingNamespaceToken(const AnnotatedLine &Line) const;

  /// Appends B's tokens to A's.
  void join(AnnotatedLine &A, const AnnotatedLine &B);

  const FormatStyle &Style;
  const AdditionalKeywords &Keywords;
  const LineIter End;
  LineIter Next;
  const oxil::SmallVectorImpl<AnnotatedLine *> &AnnotatedLines;
};

/// Whether the line opens an extern "C" block: extern, a string literal,
/// then "{".
bool startsExternCBlock(const AnnotatedLine &Line);

} // namespace format
} // namespace quorl

#endif // QUORL_FORMAT_LINEJOINER_H
