//===- AffectedRangeManager.cpp - Which lines the ranges touch -----------===//

#include "format/AffectedRangeManager.h"

#include "basic/SourceManager.h"
#include "format/AnnotatedLine.h"
#include "format/FormatToken.h"

#include <cassert>

namespace quorl {
namespace format {

AffectedRangeManager::AffectedRangeManager(
    const SourceManager &SourceMgr, oxil::ArrayRef<CharSourceRange> Ranges)
    : SourceMgr(SourceMgr), Ranges(Ranges.begin(), Ranges.end()) {
  FileID Main = SourceMgr.getMainFileID();
  if (Main.isInvalid())
    return;
  SourceLocation Begin = SourceMgr.getLocForStartOfFile(Main);
  SourceLocation End = SourceMgr.getLocForEndOfFile(Main);
  if (Begin.isInvalid() || End.isInvalid() || !Begin.isFileID())
    return;
  HasMainFile = true;
  MainBegin = Begin.getRawEncoding();
  MainSize = End.getRawEncoding() - MainBegin;
}

bool AffectedRangeManager::isBeforeSlow(SourceLocation A,
                                        SourceLocation B) const {
  return SourceMgr.isBeforeInTranslationUnit(A, B);
}

void AffectedRangeManager::noteTokens(oxil::ArrayRef<FormatToken *> Tokens) {
  // A range built from these points (a line's tokens, a token's leading
  // newlines) has both ends in R, so it meets R, whatever their order.
  auto Holds = [this](const CharSourceRange &R, SourceLocation Point) {
    return !isBefore(Point, R.getBegin()) && !isBefore(R.getEnd(), Point);
  };
  EveryTokenAffected = false;
  for (const CharSourceRange &R : Ranges) {
    bool All = true;
    for (const FormatToken *Tok : Tokens) {
      SourceLocation Begin = Tok->WhitespaceRange.getBegin();
      if (!Holds(R, Begin) ||
          !Holds(R, Begin.getLocWithOffset(Tok->LastNewlineOffset)) ||
          !Holds(R, Tok->WhitespaceRange.getEnd().getLocWithOffset(
                        static_cast<int32_t>(Tok->TokenText.size())))) {
        All = false;
        break;
      }
    }
    if (All) {
      EveryTokenAffected = true;
      return;
    }
  }
}

void AffectedRangeManager::beginRun() {
  InDirective = false;
  MarkedLines = nullptr;
  MarkedCount = 0;
}

// The walk of computeAffectedLines, one line at a time, for when every
// token is affected.
void AffectedRangeManager::markNextLine(AnnotatedLine &Line) {
  markNextLine(Line, Line.First->HasUnescapedNewline);
}

void AffectedRangeManager::markNextLine(AnnotatedLine &Line,
                                        bool FirstHasUnescapedNewline) {
  assert(EveryTokenAffected);
  // A line that goes with the directive before it is only marked.
  if (InDirective && !FirstHasUnescapedNewline) {
    markAllAsAffected(Line);
    return;
  }
  Line.LeadingEmptyLinesAffected = true;
  InDirective = Line.InPPDirective;
  if (InDirective) {
    markAllAsAffected(Line);
    return;
  }
  Line.ChildrenAffected = computeAffectedLines(Line.Children);
  Line.Affected = true;
}

void AffectedRangeManager::endRun(
    const oxil::SmallVectorImpl<AnnotatedLine *> &Lines) {
  MarkedLines = &Lines;
  MarkedCount = Lines.size();
}

bool AffectedRangeManager::computeAffectedLines(
    oxil::SmallVectorImpl<AnnotatedLine *> &Lines) {
  // When every token is affected, so is every line there is.
  if (&Lines == MarkedLines && Lines.size() == MarkedCount)
    return MarkedCount > 0;
  bool SomeLineAffected = false;
  const AnnotatedLine *PreviousLine = nullptr;
  LineIterator I = Lines.begin(), E = Lines.end();
  while (I != E) {
    AnnotatedLine *Line = *I;
    Line->LeadingEmptyLinesAffected =
        EveryTokenAffected || affectsLeadingEmptyLines(*Line->First);

    // A directive goes as a whole: its first line and every following line
    // not separated from it by an unescaped newline.
    if (Line->InPPDirective) {
      FormatToken *Last = Line->Last;
      LineIterator PPEnd = std::next(I);
      while (PPEnd != E && !(*PPEnd)->First->HasUnescapedNewline) {
        Last = (*PPEnd)->Last;
        ++PPEnd;
      }
      if (EveryTokenAffected ||
          affectsTokenRange(*Line->First, *Last,
                            /*IncludeLeadingNewlines=*/false)) {
        SomeLineAffected = true;
        markAllAsAffected(I, PPEnd);
      }
      I = PPEnd;
      continue;
    }

    if (nonPPLineAffected(Line, PreviousLine, Lines))
      SomeLineAffected = true;
    PreviousLine = Line;
    ++I;
  }
  return SomeLineAffected;
}

bool AffectedRangeManager::affectsCharSourceRange(
    const CharSourceRange &Range) const {
  for (const CharSourceRange &R : Ranges) {
    if (!isBefore(Range.getEnd(), R.getBegin()) &&
        !isBefore(R.getEnd(), Range.getBegin()))
      return true;
  }
  return false;
}

bool AffectedRangeManager::affectsTokenRange(const FormatToken &First,
                                             const FormatToken &Last,
                                             bool IncludeLeadingNewlines) const {
  SourceLocation Start = First.WhitespaceRange.getBegin();
  if (!IncludeLeadingNewlines)
    Start = Start.getLocWithOffset(First.LastNewlineOffset);
  // The whitespace ends where the token's text begins.
  SourceLocation End = Last.WhitespaceRange.getEnd().getLocWithOffset(
      static_cast<int32_t>(Last.TokenText.size()));
  return affectsCharSourceRange(CharSourceRange::getCharRange(Start, End));
}

bool AffectedRangeManager::affectsLeadingEmptyLines(
    const FormatToken &Tok) const {
  SourceLocation Start = Tok.WhitespaceRange.getBegin();
  return affectsCharSourceRange(CharSourceRange::getCharRange(
      Start, Start.getLocWithOffset(Tok.LastNewlineOffset)));
}

void AffectedRangeManager::markAllAsAffected(LineIterator I, LineIterator E) {
  for (; I != E; ++I)
    markAllAsAffected(**I);
}

void AffectedRangeManager::markAllAsAffected(AnnotatedLine &Line) {
  Line.Affected = true;
  // Said of the children too: a line kept as written (one that could not
  // be annotated) formats its children only when told so.
  Line.ChildrenAffected = !Line.Children.empty();
  for (AnnotatedLine *Child : Line.Children)
    markAllAsAffected(*Child);
}

bool AffectedRangeManager::nonPPLineAffected(
    AnnotatedLine *Line, const AnnotatedLine *PreviousLine,
    oxil::SmallVectorImpl<AnnotatedLine *> &Lines) {
  bool SomeLineAffected = false;
  Line->ChildrenAffected = computeAffectedLines(Line->Children);
  if (Line->ChildrenAffected)
    SomeLineAffected = true;

  // The first token settles it, and it is affected.
  if (EveryTokenAffected) {
    Line->Affected = true;
    return true;
  }

  // The first token counts from its last newline; a later one with its
  // newlines unless child lines stand between it and the token before.
  bool SomeTokenAffected = false;
  bool SomeFirstChildAffected = false;
  bool IncludeLeadingNewlines = false;
  // Either finding settles the line, so the walk ends at the first.
  for (const FormatToken *Tok = Line->First;
       Tok && !SomeTokenAffected && !SomeFirstChildAffected; Tok = Tok->Next) {
    if (affectsTokenRange(*Tok, *Tok, IncludeLeadingNewlines))
      SomeTokenAffected = true;
    if (!Tok->Children.empty() && Tok->Children.front()->Affected)
      SomeFirstChildAffected = true;
    IncludeLeadingNewlines = Tok->Children.empty();
  }

  // A line joined to an affected line moves with it.
  bool LineMoved = PreviousLine && PreviousLine->Affected &&
                   Line->First->NewlinesBefore == 0;

  // A comment that continues the comment ending an affected line.
  bool IsContinuedComment =
      Line->First->is(tok::comment) && Line->First->Next == nullptr &&
      Line->First->NewlinesBefore < 2 && PreviousLine &&
      PreviousLine->Affected && PreviousLine->Last->is(tok::comment);

  // A closing brace whose opening line is affected. An index at or past
  // the end of the list names no line.
  size_t Opening = Line->MatchingOpeningBlockLineIndex;
  bool IsAffectedClosingBrace =
      Line->First->is(tok::right_brace) &&
      Opening != UnwrappedLine::kInvalidIndex && Opening < Lines.size() &&
      Lines[Opening]->Affected;

  if (SomeTokenAffected || SomeFirstChildAffected || LineMoved ||
      IsContinuedComment || IsAffectedClosingBrace) {
    Line->Affected = true;
    SomeLineAffected = true;
  }
  return SomeLineAffected;
}

} // namespace format
} // namespace quorl
