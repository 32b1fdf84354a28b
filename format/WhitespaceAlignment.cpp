//===- WhitespaceAlignment.cpp - Aligning tokens across lines -------------===//
//
// The whitespace manager's alignment passes (WhitespaceManager.h): macro
// values, declaration names, "=" of assignments, trailing comments and the
// backslashes of escaped newlines. Each pass edits the sorted changes before
// they are rendered and only ever moves tokens right.
//
//===----------------------------------------------------------------------===//

#include "format/WhitespaceManager.h"

#include "basic/SourceManager.h"
#include "format/FormatStyle.h"
#include "format/FormatToken.h"
#include "format/TokenAnnotator.h"
#include "support/Regex.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace quorl {
namespace format {

namespace {

using Change = WhitespaceManager::Change;
using ChangeList = oxil::SmallVectorImpl<Change>;

// Moves the first match of each line of [Start, End) to Column, and the rest
// of its line with it. Matches inside a scope opened within the sequence are
// not aligned. A continuation line inside such a scope moves with its line
// when it continues a declared function's parameter list, or when it is
// aligned with the first token of a scope that moved: left behind, it would
// no longer line up with what it continues, and a second run would move it.
template <typename F>
void alignTokenSequence(unsigned Start, unsigned End, unsigned Column,
                        F &&Matches, ChangeList &Changes) {
  bool FoundMatchOnLine = false;
  int Shift = 0;
  // The shift of the current line: a continuation line that stays keeps its
  // columns, so that later passes see where its tokens really are.
  int LineShift = 0;
  struct Scope {
    unsigned Start;       // the scope's first change
    unsigned StartColumn; // its column before this sequence moved it
    bool Moved;
  };
  oxil::SmallVector<Scope, 16> ScopeStack;

  for (unsigned I = Start; I != End; ++I) {
    Change &C = Changes[I];
    if (!ScopeStack.empty() &&
        C.indentAndNestingLevel() <
            Changes[ScopeStack.back().Start].indentAndNestingLevel())
      ScopeStack.pop_back();

    unsigned PreviousNonComment = I - 1;
    while (PreviousNonComment > Start &&
           Changes[PreviousNonComment].Tok->is(tok::comment))
      --PreviousNonComment;
    bool OpensScope =
        I != Start && C.indentAndNestingLevel() >
                          Changes[PreviousNonComment].indentAndNestingLevel();

    bool InsideNestedScope = OpensScope || !ScopeStack.empty();

    if (C.NewlinesBefore > 0 && !InsideNestedScope) {
      Shift = 0;
      LineShift = 0;
      FoundMatchOnLine = false;
    }

    if (!FoundMatchOnLine && !InsideNestedScope && Matches(C)) {
      FoundMatchOnLine = true;
      Shift = static_cast<int>(Column) - static_cast<int>(C.StartOfTokenColumn);
      LineShift = Shift;
      C.Spaces += Shift;
    }

    if (InsideNestedScope && C.NewlinesBefore > 0) {
      unsigned ScopeStart = OpensScope ? I : ScopeStack.back().Start;
      bool FollowsName =
          Changes[ScopeStart - 1].Tok->is(TokenType::FunctionDeclarationName) ||
          (ScopeStart > Start + 1 &&
           Changes[ScopeStart - 2].Tok->is(TokenType::FunctionDeclarationName));
      bool AlignedWithScope = !OpensScope && ScopeStack.back().Moved &&
                              C.StartOfTokenColumn ==
                                  ScopeStack.back().StartColumn;
      LineShift = FollowsName || AlignedWithScope ? Shift : 0;
      C.Spaces += LineShift;
    }

    if (OpensScope)
      ScopeStack.push_back({I, C.StartOfTokenColumn, LineShift != 0});

    C.StartOfTokenColumn = static_cast<unsigned>(
        static_cast<int>(C.StartOfTokenColumn) + LineShift);
    if (I + 1 != Changes.size())
      Changes[I + 1].PreviousEndOfTokenColumn = static_cast<unsigned>(
          static_cast<int>(Changes[I + 1].PreviousEndOfTokenColumn) +
          LineShift);
  }
}

// Aligns sequences of matches on consecutive lines from StartAt, within one
// scope: nested scopes are aligned on their own by recursion. A sequence
// ends at an empty line, a line without a match, a line with two matches, a
// match after a different number of commas, or when the aligned column would
// push a line past the column limit. Returns the index where the scope ended.
template <typename F>
unsigned alignTokens(const FormatStyle &Style, F &&Matches,
                     ChangeList &Changes, unsigned StartAt) {
  unsigned MinColumn = 0;
  unsigned MaxColumn = UINT_MAX;
  // A start of 0 means no sequence: the file's first token never starts one.
  unsigned StartOfSequence = 0;
  unsigned EndOfSequence = 0;
  auto IndentAndNestingLevel =
      StartAt < Changes.size() ? Changes[StartAt].indentAndNestingLevel()
                               : std::pair<unsigned, unsigned>(0, 0);
  unsigned CommasBeforeLastMatch = 0;
  unsigned CommasBeforeMatch = 0;
  bool FoundMatchOnLine = false;

  auto AlignCurrentSequence = [&] {
    if (StartOfSequence > 0 && StartOfSequence < EndOfSequence)
      alignTokenSequence(StartOfSequence, EndOfSequence, MinColumn, Matches,
                         Changes);
    MinColumn = 0;
    MaxColumn = UINT_MAX;
    StartOfSequence = 0;
    EndOfSequence = 0;
  };

  unsigned I = StartAt;
  for (unsigned E = Changes.size(); I != E; ++I) {
    Change &C = Changes[I];
    if (C.indentAndNestingLevel() < IndentAndNestingLevel)
      break;

    if (C.NewlinesBefore != 0) {
      CommasBeforeMatch = 0;
      EndOfSequence = I;
      if (C.NewlinesBefore > 1 || !FoundMatchOnLine)
        AlignCurrentSequence();
      FoundMatchOnLine = false;
    }

    if (C.Tok->is(tok::comma)) {
      ++CommasBeforeMatch;
    } else if (C.indentAndNestingLevel() > IndentAndNestingLevel) {
      unsigned StoppedAt = alignTokens(Style, Matches, Changes, I);
      I = StoppedAt - 1;
      continue;
    }

    if (!Matches(C))
      continue;

    if (FoundMatchOnLine || CommasBeforeMatch != CommasBeforeLastMatch)
      AlignCurrentSequence();
    CommasBeforeLastMatch = CommasBeforeMatch;
    FoundMatchOnLine = true;
    if (StartOfSequence == 0)
      StartOfSequence = I;

    unsigned ChangeMinColumn = C.StartOfTokenColumn;
    int LineLengthAfter = -C.Spaces;
    for (unsigned J = I; J != E && Changes[J].NewlinesBefore == 0; ++J)
      LineLengthAfter += Changes[J].Spaces +
                         static_cast<int>(Changes[J].TokenLength);
    // An unsigned difference: a limit of 0 does not restrict.
    unsigned ChangeMaxColumn =
        Style.ColumnLimit - static_cast<unsigned>(LineLengthAfter);

    if (ChangeMinColumn > MaxColumn || ChangeMaxColumn < MinColumn) {
      AlignCurrentSequence();
      StartOfSequence = I;
    }
    MinColumn = std::max(MinColumn, ChangeMinColumn);
    MaxColumn = std::min(MaxColumn, ChangeMaxColumn);
  }

  EndOfSequence = I;
  AlignCurrentSequence();
  return I;
}

// By its text: a directive's tokens carry no comment roles.
bool isLineComment(const FormatToken &Tok) {
  return Tok.is(tok::comment) && !Tok.TokenText.startswith("/*");
}

/// Whether the unwrapped line ending at Tok holds code before it and a
/// place up to Tok where the layout may or may not break: a line the
/// layout can lay out only one way comes out the same whatever it prices.
bool codeLineWithChoice(const FormatToken &Tok) {
  bool Code = false, Choice = false;
  for (const FormatToken *T = &Tok; T->Previous; T = T->Previous) {
    Code |= T->Previous->isNot(tok::comment);
    Choice |= T->CanBreakBefore && !T->MustBreakBefore;
  }
  return Code && Choice;
}

/// Whether the line joiner put the line of Tok after a line before, not
/// after a directive (whose comments go by their own rules).
bool inJoinedLine(const FormatToken &Tok) {
  bool Joined = false;
  const FormatToken *T = &Tok;
  for (; T->Previous; T = T->Previous)
    Joined |= T->JoinedToPrevious;
  return Joined && T->isNot(tok::hash);
}

/// Whether Tok starts the first child line of the last token with child
/// lines in the line that ends at Last.
bool startsFirstChildLine(const FormatToken &Tok, const FormatToken &Last) {
  for (const FormatToken *T = &Last; T; T = T->Previous)
    if (!T->Children.empty())
      return T->Children.front()->First == &Tok;
  return false;
}

/// The first token of Tok's line.
const FormatToken &firstOfLine(const FormatToken &Tok) {
  const FormatToken *T = &Tok;
  while (T->Previous)
    T = T->Previous;
  return *T;
}

/// Whether the line that ends at Last starts with an access specifier,
/// which keeps no empty line after it.
bool startsWithAccessSpecifier(const FormatToken &Last) {
  return firstOfLine(Last).isAccessSpecifier();
}

// Whether every comment before Changes[I] in its run of comments stays in
// the line for the next run's parser: trailing a token or continuing the
// section. Only after such comments does one at the next code's column
// begin the comments introducing that code; after one held back on a line
// of its own, or where no code comes before them, it is read as any other.
bool followsCommentsKeptInLine(const ChangeList &Changes, unsigned I) {
  unsigned J = I;
  while (J > 0 && Changes[J - 1].Tok->is(tok::comment)) {
    --J;
    const Change &Before = Changes[J];
    if (!Before.IsInsideToken && Before.NewlinesBefore > 0 &&
        !Before.Tok->ContinuesLineCommentSection)
      return false;
  }
  return J != I && J > 0;
}

// Whether the next run's parser reads the comment of Changes[J] as
// introducing the code after it: at that code's column, after comments kept
// in the line.
bool readAsIntroducing(const ChangeList &Changes, unsigned J) {
  unsigned Next = J + 1;
  while (Next != Changes.size() && Changes[Next].Tok->is(tok::comment))
    ++Next;
  return Next != Changes.size() &&
         Changes[Next].Tok->isNot(tok::end_of_file) &&
         Changes[Next].NewlinesBefore > 0 &&
         Changes[Next].StartOfTokenColumn == Changes[J].StartOfTokenColumn &&
         followsCommentsKeptInLine(Changes, J);
}

// Whether C is the value of a "#define": after the name of an object-like
// macro (one space), or after the ")" of a function-like macro's parameters.
bool isMacroValue(const Change &C) {
  if (C.Tok->SpacesRequiredBefore == 0 || !C.Tok->Previous)
    return false;
  const FormatToken *Current = C.Tok->Previous;
  unsigned SpacesRequiredBefore = 1;
  if (Current->is(tok::right_paren) && Current->MatchingParen) {
    Current = Current->MatchingParen->Previous;
    SpacesRequiredBefore = 0;
  }
  if (!Current || Current->isNot(tok::identifier))
    return false;
  if (!Current->Previous || !Current->Previous->is(tok::pp_keyword_define))
    return false;
  return Current->Next->SpacesRequiredBefore == SpacesRequiredBefore;
}

// Whether C starts the last declared name of its line.
bool isDeclarationName(const Change &C) {
  if (C.Tok->isOneOf(TokenType::FunctionDeclarationName,
                     tok::keyword_operator))
    return true;
  if (C.Tok->isNot(TokenType::StartOfName))
    return false;
  for (const FormatToken *Next = C.Tok->Next; Next; Next = Next->Next) {
    if (Next->is(tok::comment))
      continue;
    if (!Next->getIdentifierInfo())
      break;
    if (Next->isOneOf(TokenType::StartOfName,
                      TokenType::FunctionDeclarationName,
                      tok::keyword_operator))
      return false;
  }
  return true;
}

// Whether the comment of change I is written right after tokens that,
// from column 0 and with no blank between them, spell a merge-conflict
// marker: a blank before it would make the next run read the line as one.
bool followsConflictMarkerSpelling(const ChangeList &Changes, unsigned I) {
  if (Changes[I].Spaces != 0 || Changes[I].NewlinesBefore != 0)
    return false;
  char Text[8];
  size_t Size = 0;
  for (unsigned J = I; J-- > 0;) {
    const Change &C = Changes[J];
    oxil::StringRef TokText = C.Tok->TokenText;
    if (C.IsInsideToken || Size + TokText.size() > sizeof(Text) - 1)
      return false;
    // Collected backwards: shift what is there to make room in front.
    std::memmove(Text + TokText.size(), Text, Size);
    std::memcpy(Text, TokText.data(), TokText.size());
    Size += TokText.size();
    if (C.NewlinesBefore > 0 || J == 0)
      return C.StartOfTokenColumn == 0 &&
             isConflictMarkerText(oxil::StringRef(Text, Size));
    if (C.Spaces != 0)
      return false;
  }
  return false;
}

} // namespace

void WhitespaceManager::alignConsecutiveMacros() {
  if (!Style.AlignConsecutiveMacros)
    return;

  unsigned MinColumn = 0;
  unsigned StartOfSequence = 0;
  unsigned EndOfSequence = 0;
  bool FoundMatchOnLine = false;

  auto AlignSequence = [&] {
    if (StartOfSequence > 0 && StartOfSequence < EndOfSequence) {
      int Shift = 0;
      bool Found = false;
      for (unsigned I = StartOfSequence; I != EndOfSequence; ++I) {
        Change &C = Changes[I];
        if (C.NewlinesBefore > 0) {
          Shift = 0;
          Found = false;
        }
        if (!Found && isMacroValue(C)) {
          Found = true;
          Shift = static_cast<int>(MinColumn) -
                  static_cast<int>(C.StartOfTokenColumn);
          C.Spaces += Shift;
        }
        C.StartOfTokenColumn = static_cast<unsigned>(
            static_cast<int>(C.StartOfTokenColumn) + Shift);
        if (I + 1 != Changes.size())
          Changes[I + 1].PreviousEndOfTokenColumn = static_cast<unsigned>(
              static_cast<int>(Changes[I + 1].PreviousEndOfTokenColumn) +
              Shift);
      }
    }
    MinColumn = 0;
    StartOfSequence = 0;
    EndOfSequence = 0;
  };

  unsigned I = 0;
  for (unsigned E = Changes.size(); I != E; ++I) {
    const Change &C = Changes[I];
    if (C.NewlinesBefore != 0) {
      EndOfSequence = I;
      if (C.NewlinesBefore > 1 || !FoundMatchOnLine)
        AlignSequence();
      FoundMatchOnLine = false;
    }
    if (!isMacroValue(C))
      continue;
    FoundMatchOnLine = true;
    if (StartOfSequence == 0)
      StartOfSequence = I;
    MinColumn = std::max(MinColumn, C.StartOfTokenColumn);
  }
  EndOfSequence = I;
  AlignSequence();
}

void WhitespaceManager::alignConsecutiveDeclarations() {
  if (!Style.AlignConsecutiveDeclarations)
    return;
  alignTokens(Style, isDeclarationName, Changes, /*StartAt=*/0);
}

void WhitespaceManager::alignConsecutiveAssignments() {
  if (!Style.AlignConsecutiveAssignments)
    return;
  alignTokens(
      Style,
      [&](const Change &C) {
        // An "=" that ends its line stays where it is.
        if (&C != &Changes.back() && (&C + 1)->NewlinesBefore > 0)
          return false;
        return C.NewlinesBefore == 0 && C.Tok->is(tok::equal);
      },
      Changes, /*StartAt=*/0);
}

unsigned WhitespaceManager::sectionContinueColumn(
    unsigned Last, std::unique_ptr<oxil::Regex> &Pragmas,
    bool *FromBrace) const {
  // The line's tokens backwards from Changes[Last], each found among the
  // changes before it.
  unsigned LineStartColumn = UINT_MAX;
  unsigned BraceColumn = UINT_MAX;
  bool LineStartIsComment = false;
  bool StartsOutputLine = false;
  const FormatToken *Tok = Changes[Last].Tok;
  const FormatToken *After = nullptr;
  unsigned J = Last;
  for (;;) {
    unsigned TokOffset = offsetOf(Tok->WhitespaceRange.getBegin());
    while (J > 0 && (Changes[J].Tok != Tok || Changes[J].IsInsideToken) &&
           offsetOf(Changes[J].OriginalWhitespaceRange.getBegin()) >=
               TokOffset)
      --J;
    // A token with no change is kept as written with its whitespace: one
    // starting its line keeps its input column, one inside a line starts
    // none and matters only as a brace.
    unsigned Column = Tok->OriginalColumn, Newlines = Tok->NewlinesBefore;
    if (Changes[J].Tok == Tok && !Changes[J].IsInsideToken) {
      Column = Changes[J].StartOfTokenColumn;
      Newlines = Changes[J].NewlinesBefore;
    } else if (!Tok->Finalized ||
               (Newlines == 0 && Tok->is(tok::left_brace))) {
      return UINT_MAX;
    }
    // A line the joiner put after the line before starts a line of its
    // own in the next run's parser.
    bool StartsParsedLine = !Tok->Previous || Tok->JoinedToPrevious;
    if (LineStartColumn == UINT_MAX && (Newlines > 0 || StartsParsedLine)) {
      LineStartColumn = Column;
      LineStartIsComment = isLineComment(*Tok);
      // The comment ends the last line of a token running over lines,
      // which starts at column 0 whatever column the token starts at.
      if (Tok->IsMultiline && !Tok->is(tok::comment))
        LineStartColumn = 0;
    }
    StartsOutputLine = Newlines > 0 || Tok->IsFirst;
    if (Tok->is(tok::left_brace) && After && isLineComment(*After))
      BraceColumn = Column;
    if (StartsParsedLine)
      break;
    After = Tok;
    Tok = Tok->Previous;
  }
  // A directive's comments go by the directive reader's own rule; a '#'
  // the layout leaves inside a line starts none in the next run.
  if (Tok->is(tok::hash) && StartsOutputLine)
    return UINT_MAX;
  // A line of comments that the next run reads as continuing the section
  // above goes into the line of that section: a '{' there that a line
  // comment follows decides for them too.
  if (BraceColumn == UINT_MAX && isLineComment(*Tok) && J > 0 &&
      Changes[J].Tok == Tok && !Changes[J].IsInsideToken &&
      Changes[J].NewlinesBefore == 1 && readAsContinuing(J, Pragmas) &&
      !readAsIntroducing(Changes, J)) {
    bool AboveFromBrace = false;
    unsigned Above = sectionContinueColumn(J - 1, Pragmas, &AboveFromBrace);
    if (AboveFromBrace)
      BraceColumn = Above - 1;
  }
  if (BraceColumn != UINT_MAX) {
    if (FromBrace)
      *FromBrace = true;
    return BraceColumn + 1;
  }
  return LineStartColumn + (LineStartIsComment ? 0 : 1);
}

bool WhitespaceManager::onDirectiveLine(unsigned Last) const {
  unsigned LineStart = Last;
  for (;;) {
    while (LineStart > 0 && (Changes[LineStart].NewlinesBefore == 0 ||
                             Changes[LineStart].ContinuesPPDirective))
      --LineStart;
    // A line comment that the line took in past a line break, after the
    // line comment before it, goes on that comment's line: a directive's
    // comments carried on below it are the directive's.
    const FormatToken *Start = Changes[LineStart].Tok;
    if (LineStart == 0 || !isLineComment(*Start) || !Start->Previous ||
        !isLineComment(*Start->Previous) ||
        Changes[LineStart - 1].Tok != Start->Previous)
      break;
    --LineStart;
  }
  const FormatToken *Hash = Changes[LineStart].Tok;
  if (Hash->isNot(tok::hash))
    return false;
  // A token kept as written has no change: one after a line break starts
  // the line itself, after the directive that interrupted its line.
  for (const FormatToken *Tok = Changes[Last].Tok; Tok && Tok != Hash;
       Tok = Tok->Previous)
    if (Tok->HasUnescapedNewline && Tok->keepsInputSpacing())
      return false;
  return true;
}

bool WhitespaceManager::readAsContinuing(
    unsigned I, std::unique_ptr<oxil::Regex> &Pragmas) const {
  const Change &C = Changes[I];
  if (!isLineComment(*C.Tok) || !isLineComment(*Changes[I - 1].Tok))
    return false;
  unsigned Column = sectionContinueColumn(I - 1, Pragmas);
  if (Column == UINT_MAX || Column == 0 || C.StartOfTokenColumn < Column)
    return false;
  return !isCommentPragma(C, Pragmas);
}

bool WhitespaceManager::isCommentPragma(
    const Change &C, std::unique_ptr<oxil::Regex> &Pragmas) const {
  oxil::StringRef Content = C.Tok->TokenText;
  if (Content.startswith("//"))
    Content = Content.drop_front(2);
  if (!Pragmas)
    Pragmas = std::make_unique<oxil::Regex>(Style.CommentPragmas);
  return Pragmas->match(Content);
}

unsigned WhitespaceManager::maxCommentColumn(unsigned I) const {
  const Change &C = Changes[I];
  unsigned E = Changes.size();
  // The last change has no length. When it is a comment and not the end
  // of the file (the lines after it were laid out by an earlier run), its
  // own width bounds it, or aligning would push it past the limit.
  unsigned Length = C.TokenLength;
  if (I + 1 == E)
    Length = lengthToEndOfLine(C);
  unsigned MaxColumn;
  if (Style.ColumnLimit == 0)
    MaxColumn = UINT_MAX;
  else if (Style.ColumnLimit >= Length)
    MaxColumn = Style.ColumnLimit - Length;
  else
    MaxColumn = C.StartOfTokenColumn;
  // A comment of an untouched line cannot move, nor one that a blank
  // would part from tokens spelling a conflict marker.
  if (!C.CreateReplacement || followsConflictMarkerSpelling(Changes, I))
    MaxColumn = C.StartOfTokenColumn;
  // Leave room for the escaped newline after the comment.
  if (I + 1 != E && Changes[I + 1].ContinuesPPDirective)
    MaxColumn -= 2;
  return MaxColumn;
}

void WhitespaceManager::alignTrailingComments() {
  unsigned MinColumn = 0;
  unsigned MaxColumn = UINT_MAX;
  unsigned StartOfSequence = 0;
  bool BreakBeforeNext = false;
  unsigned Newlines = 0;
  // The next change that is not a comment, found once per run of comments.
  unsigned NextNonComment = 0;
  // The column a comment below a directive's or a line's trailing comment
  // was kept left at, for the comments continuing its section; UINT_MAX
  // for none.
  unsigned SectionColumn = UINT_MAX;
  // The next code's columns where comments of the open sequence, continuing
  // the section after comments kept in the line, would stand with that code
  // for the next run's parser: the sequence goes a column further.
  oxil::SmallVector<unsigned, 4> AvoidColumns;
  auto sequenceColumn = [&] {
    for (unsigned Avoid : AvoidColumns)
      if (Avoid == MinColumn && MinColumn < MaxColumn)
        return MinColumn + 1;
    return MinColumn;
  };
  // The last comment that kept its input column, too long to join its
  // sequence or right below one that did; UINT_MAX for none.
  unsigned KeptInputColumnAt = UINT_MAX;
  // The comment-pragma expression, made when a comment first needs it.
  std::unique_ptr<oxil::Regex> Pragmas;

  for (unsigned I = 0, E = Changes.size(); I != E; ++I) {
    const Change &C = Changes[I];
    if (C.StartOfBlockComment)
      continue;
    Newlines += C.NewlinesBefore;
    if (!C.IsTrailingComment)
      continue;

    unsigned ChangeMinColumn = C.StartOfTokenColumn;
    unsigned ChangeMaxColumn = maxCommentColumn(I);
    // Unless comments are reflowed, one continuing a section on its own
    // line that passes the limit where it stands is too long for its
    // sequence also when it is left as it is: there because the run before
    // kept it out of that sequence, it would join it now.
    unsigned FitMaxColumn = ChangeMaxColumn;
    if (!Style.ReflowComments && !C.CreateReplacement &&
        C.NewlinesBefore == 1 && C.Tok->ContinuesLineCommentSection &&
        Style.ColumnLimit != 0) {
      unsigned Width = I + 1 == E ? lengthToEndOfLine(C) : C.TokenLength;
      if (Style.ColumnLimit >= Width)
        FitMaxColumn = std::min(FitMaxColumn, Style.ColumnLimit - Width);
    }

    // A directive's line comment stays right of a line comment below it
    // that the directive did not take and whose line is left as written:
    // at or left of that one's column, the next run's directive takes it in.
    unsigned RightOfKeptBelow = 0;
    if (I + 1 != E && isLineComment(*C.Tok)) {
      const Change &Below = Changes[I + 1];
      if (!Below.CreateReplacement && Below.NewlinesBefore == 1 &&
          isLineComment(*Below.Tok) && Below.Tok->Previous != C.Tok &&
          Below.StartOfTokenColumn < ChangeMaxColumn && onDirectiveLine(I))
        RightOfKeptBelow = Below.StartOfTokenColumn + 1;
    }
    ChangeMinColumn = std::max(ChangeMinColumn, RightOfKeptBelow);

    // Unless comments are reflowed (which lines a section up itself), a
    // comment on its own line right below a trailing comment may come left
    // to that comment's column when it continues the section or stands
    // inside a line: its column there comes from where the parser put it,
    // and the next run's parser reads the column this pass gives it.
    unsigned JoinMinColumn = ChangeMinColumn;
    if (!Style.ReflowComments && C.CreateReplacement &&
        C.NewlinesBefore == 1 && I > 0 && Changes[I - 1].IsTrailingComment &&
        (C.Tok->ContinuesLineCommentSection || C.Tok->Previous))
      JoinMinColumn = 0;

    bool FollowsColumnZeroBrace = I > 0 && C.NewlinesBefore == 0 &&
                                  Changes[I - 1].Tok->is(tok::right_brace) &&
                                  Changes[I - 1].StartOfTokenColumn == 0;

    if (C.NewlinesBefore == 1 && NextNonComment <= I) {
      NextNonComment = I + 1;
      while (NextNonComment != E &&
             Changes[NextNonComment].Tok->is(tok::comment))
        ++NextNonComment;
    }

    // So may one alone on its line below a comment alone on its own, that
    // does not continue its section now but that the next run, finding it
    // at the column of that comment's sequence, reads as continuing it (no
    // comment in the next code's column does).
    if (!Style.ReflowComments && C.CreateReplacement &&
        C.NewlinesBefore == 1 && I > 0 && Changes[I - 1].IsTrailingComment &&
        Changes[I - 1].NewlinesBefore == 1 && !C.Tok->Previous &&
        !C.Tok->ContinuesLineCommentSection && isLineComment(*C.Tok) &&
        isLineComment(*Changes[I - 1].Tok) &&
        (NextNonComment == E ||
         Changes[NextNonComment].StartOfTokenColumn != C.StartOfTokenColumn)) {
      // The comment above starts its line: aligned, it stands at the
      // sequence's column, which the next run measures from.
      bool AboveFromBrace = false;
      unsigned Column = sectionContinueColumn(I - 1, Pragmas, &AboveFromBrace);
      if (Column != UINT_MAX && !AboveFromBrace)
        Column = std::min(Column, MinColumn);
      if (Column != UINT_MAX && MinColumn >= Column &&
          !isCommentPragma(C, Pragmas))
        JoinMinColumn = 0;
    }
    JoinMinColumn = std::max(JoinMinColumn, RightOfKeptBelow);

    // A comment alone on its line that sat at the column of the next line's
    // code (or one indent deeper) belongs to that code, not to the comments
    // above; only while the layout keeps it there, or the next run would
    // read its new column and decide otherwise.
    // Not one inside a line that the next run, finding it where it is,
    // reads as continuing the section (no comment in the next code's
    // column does, after comments kept in the line): it then goes with
    // that section.
    bool ReadAsContinuingInLine =
        C.Tok->Previous && I > 0 && NextNonComment != E &&
        (Changes[NextNonComment].StartOfTokenColumn != C.StartOfTokenColumn ||
         !followsCommentsKeptInLine(Changes, I)) &&
        readAsContinuing(I, Pragmas);
    bool WasAlignedWithNextLine = false;
    if (C.NewlinesBefore == 1 && !C.Tok->ContinuesLineCommentSection &&
        !ReadAsContinuingInLine) {
      // The end of the input on the last comment's line is no code.
      if (NextNonComment != E &&
          !(Changes[NextNonComment].Tok->is(tok::end_of_file) &&
            Changes[NextNonComment].NewlinesBefore == 0)) {
        unsigned CommentColumn = SourceMgr.getSpellingColumnNumber(
            C.OriginalWhitespaceRange.getEnd());
        unsigned NextColumn = SourceMgr.getSpellingColumnNumber(
            Changes[NextNonComment].OriginalWhitespaceRange.getEnd());
        unsigned NewColumn = C.StartOfTokenColumn;
        unsigned NewNextColumn = Changes[NextNonComment].StartOfTokenColumn;
        // A token of the line that has no change of its own starts the next
        // line where the input has it: the next run finds it there.
        const FormatToken *NextCode = C.Tok->Next;
        while (NextCode && NextCode->is(tok::comment))
          NextCode = NextCode->Next;
        if (NextCode && NextCode != Changes[NextNonComment].Tok &&
            NextCode->NewlinesBefore > 0 &&
            offsetOf(NextCode->WhitespaceRange.getBegin()) <
                offsetOf(Changes[NextNonComment]
                             .OriginalWhitespaceRange.getBegin())) {
          NextColumn = SourceMgr.getSpellingColumnNumber(
              NextCode->WhitespaceRange.getEnd());
          NewNextColumn = NextCode->OriginalColumn;
        } else {
          // Block comments before the code on its line start that line.
          unsigned LineStart = NextNonComment;
          while (LineStart > I + 1 && Changes[LineStart].NewlinesBefore == 0 &&
                 !Changes[LineStart - 1].IsInsideToken &&
                 Changes[LineStart - 1].Tok->is(tok::comment) &&
                 !isLineComment(*Changes[LineStart - 1].Tok))
            --LineStart;
          if (LineStart != NextNonComment &&
              Changes[LineStart].NewlinesBefore > 0) {
            NextColumn = SourceMgr.getSpellingColumnNumber(
                Changes[LineStart].OriginalWhitespaceRange.getEnd());
            NewNextColumn = Changes[LineStart].StartOfTokenColumn;
          }
        }
        // One indent deeper in the input counts only where the layout keeps
        // it so: the column of a comment that joined a sequence may match
        // that way by chance. Nothing stands one indent deeper than the end
        // of the input.
        bool AtEnd = Changes[NextNonComment].Tok->is(tok::end_of_file);
        bool NewSame = NewColumn == NewNextColumn;
        bool NewDeeper =
            !AtEnd && NewColumn == NewNextColumn + Style.IndentWidth;
        // Nor may it join a sequence at its own column, where the next
        // run finds it standing with that code. One indent deeper is not
        // with that code where the next run reads it as continuing the
        // section above: only the code's own column stops that.
        if (NewDeeper && !NewSame && I > 0 && readAsContinuing(I, Pragmas))
          NewDeeper = false;
        WasAlignedWithNextLine =
            (CommentColumn == NextColumn && (NewSame || NewDeeper)) ||
            (CommentColumn == NextColumn + Style.IndentWidth && NewDeeper) ||
            ((NewSame || NewDeeper) && ChangeMinColumn >= MinColumn);
      }
    }

    // A comment on the line after a directive's trailing comment and not
    // part of the directive stays out of its sequence: moved to that
    // comment's column it would continue the directive on the next run. A
    // comment alone on its line that the input has at that column already
    // (a directive's comment carried on below it) keeps its place there; a
    // block comment carries on no directive's line comment.
    bool AfterDirective = false;
    if (C.NewlinesBefore > 0 && I > 0 &&
        C.Tok->Previous != Changes[I - 1].Tok &&
        (C.Tok->Previous ||
         (!isLineComment(*C.Tok) && isLineComment(*Changes[I - 1].Tok)) ||
         C.Tok->OriginalColumn < Changes[I - 1].Tok->OriginalColumn)) {
      AfterDirective = onDirectiveLine(I - 1);
    }

    // Alone on its line below a line's trailing line comment, it does not
    // continue that comment's section, but where the layout puts it the
    // next run's parser would take it into that section (no comment at the
    // next code's column begins that code's comments). It stays out of the
    // comment's sequence and left of the column the section asks for, and
    // the comments continuing its own section stay with it.
    bool KeepOutOfSection =
        !AfterDirective && I > 0 && C.NewlinesBefore == 1 &&
        !C.Tok->Previous && C.CreateReplacement &&
        !C.Tok->ContinuesLineCommentSection &&
        Changes[I - 1].NewlinesBefore == 0 && !Changes[I - 1].IsInsideToken &&
        Changes[I - 1].Tok->Previous &&
        (NextNonComment == E ||
         (Changes[NextNonComment].Tok->is(tok::end_of_file) &&
          Changes[NextNonComment].NewlinesBefore == 0) ||
         Changes[NextNonComment].StartOfTokenColumn != C.StartOfTokenColumn) &&
        readAsContinuing(I, Pragmas);

    // A line comment alone on its line, not continuing its section, below
    // a line comment trailing the line before.
    bool BelowTrailingLineComment =
        I > 0 && C.NewlinesBefore == 1 && !C.Tok->Previous &&
        !C.Tok->ContinuesLineCommentSection && isLineComment(*C.Tok) &&
        Changes[I - 1].IsTrailingComment && isLineComment(*Changes[I - 1].Tok);

    // Alone on its line below a code line's trailing line comment, not
    // continuing its section, it would join that comment's sequence, where
    // the next run reads it, and the comments continuing its own section,
    // as continuing that one: part of the code line, whose layout the next
    // run chooses pricing them there. Where one of them would pass the
    // limit at the sequence's column, that choice may differ from this
    // run's; it stays at its own column instead.
    bool SectionPassesLimit = false;
    if (BelowTrailingLineComment &&
        codeLineWithChoice(*Changes[I - 1].Tok)) {
      unsigned Column = std::max(MinColumn, JoinMinColumn);
      for (unsigned J = I + 1;
           J != E && Changes[J].NewlinesBefore == 1 &&
           Changes[J].IsTrailingComment &&
           Changes[J].Tok->ContinuesLineCommentSection &&
           isLineComment(*Changes[J].Tok);
           ++J) {
        if (maxCommentColumn(J) < Column) {
          SectionPassesLimit = true;
          break;
        }
      }
    }

    // Alone on its line below the trailing comment of a line the joiner
    // put after the line before: joined to its sequence, the next run
    // reads it into that line, which then stands on lines of its own.
    bool BelowJoinedLine =
        BelowTrailingLineComment && inJoinedLine(*Changes[I - 1].Tok);

    // The first line of a block, below the trailing comment of the line
    // that opens it: joined to its sequence, the next run reads it into
    // that line, and the code after it becomes the block's first line,
    // which keeps no empty line before it. So with the line of an access
    // specifier, which keeps no empty line after it.
    bool EmptyLineAfterWouldGo = false;
    if (BelowTrailingLineComment &&
        (startsFirstChildLine(*C.Tok, *Changes[I - 1].Tok) ||
         startsWithAccessSpecifier(*Changes[I - 1].Tok))) {
      // The line after it and the comments continuing its section.
      unsigned After = I + 1;
      while (After != E && Changes[After].NewlinesBefore == 1 &&
             Changes[After].Tok->ContinuesLineCommentSection &&
             isLineComment(*Changes[After].Tok))
        ++After;
      EmptyLineAfterWouldGo =
          After != E && Changes[After].NewlinesBefore > 1 &&
          Changes[After].Tok->isNot(tok::end_of_file);
    }

    // A comment continuing the section above that starts a sequence of its
    // own keeps a column where the next run reads it as continuing. The
    // line above is measured once the sequence ending there is aligned:
    // its comment may move, and the next run reads where it went. One too
    // long to join (where that does not depend on its column), that may
    // come left, keeps its input column there or right of it: the column
    // the layout gave it depends on the line the parser put it in, which
    // the next run, finding it continuing, reads anew. So does one right
    // below it continuing the section: the parser may put it in another
    // line next run too. Not at the next code's column, where the next run
    // reads it as introducing that code.
    // Nor does one that continues it now, after comments kept in the line,
    // stand at the next code's column: starting a sequence it keeps its
    // input column, or the least that continues; a sequence it joins goes
    // a column further than that code (sequenceColumn).
    // Only right below the comment trailing the code: a comment between
    // would stand at the sequence's column too, and the parser reads the
    // first at that column as introducing the code. A directive's comments
    // go by the directive reader's own rule. After block comments on its
    // line the code stands where their end and its spaces put it.
    unsigned IntroducedColumn = UINT_MAX;
    if (C.Tok->ContinuesLineCommentSection && C.NewlinesBefore == 1 &&
        NextNonComment != E &&
        Changes[NextNonComment].Tok->isNot(tok::end_of_file) && I > 1 &&
        Changes[I - 1].NewlinesBefore == 0 &&
        Changes[I - 2].Tok->isNot(tok::comment) &&
        firstOfLine(*C.Tok).isNot(tok::hash) &&
        followsCommentsKeptInLine(Changes, I)) {
      const Change &Next = Changes[NextNonComment];
      IntroducedColumn =
          Next.NewlinesBefore > 0
              ? Next.StartOfTokenColumn
              : Next.PreviousEndOfTokenColumn + static_cast<unsigned>(
                                                    std::max(Next.Spaces, 0));
    }
    auto introducesNextCodeAt = [&](unsigned Column) {
      return IntroducedColumn == Column;
    };
    unsigned Length = I + 1 == E ? lengthToEndOfLine(C) : C.TokenLength;
    bool TooLongToJoin = FitMaxColumn < MinColumn &&
                         Style.ColumnLimit != 0 && Length <= Style.ColumnLimit;
    auto ownMinColumn = [&] {
      if (I == 0 || !C.CreateReplacement || C.NewlinesBefore != 1 ||
          !C.Tok->ContinuesLineCommentSection)
        return ChangeMinColumn;
      // One that a directive took in past an unescaped line break stays in
      // it only at or right of the comment before.
      unsigned DirectiveColumn = 0;
      if (C.Tok->HasUnescapedNewline &&
          C.Tok->Previous == Changes[I - 1].Tok && onDirectiveLine(I - 1))
        DirectiveColumn = Changes[I - 1].StartOfTokenColumn;
      unsigned Column = sectionContinueColumn(I - 1, Pragmas);
      if (Column == UINT_MAX)
        return std::max(ChangeMinColumn, DirectiveColumn);
      Column = std::max(Column, DirectiveColumn);
      unsigned Own = std::max(C.Tok->OriginalColumn, Column);
      if (JoinMinColumn == 0 && (TooLongToJoin || KeptInputColumnAt == I - 1) &&
          (NextNonComment == E ||
           Changes[NextNonComment].StartOfTokenColumn != Own)) {
        KeptInputColumnAt = I;
        return Own;
      }
      unsigned Laid = std::max(ChangeMinColumn, Column);
      if (!introducesNextCodeAt(Laid))
        return Laid;
      if (!introducesNextCodeAt(Own))
        return Own;
      return introducesNextCodeAt(Column) ? Column + 1 : Column;
    };
    if (!Style.AlignTrailingComments || FollowsColumnZeroBrace) {
      alignTrailingComments(StartOfSequence, I, sequenceColumn());
      AvoidColumns.clear();
      unsigned OwnMinColumn = ownMinColumn();
      MinColumn = OwnMinColumn;
      MaxColumn = OwnMinColumn;
      StartOfSequence = I;
    } else if (BreakBeforeNext || Newlines > 1 ||
               JoinMinColumn > MaxColumn || FitMaxColumn < MinColumn ||
               (C.NewlinesBefore == 1 && I > 0 &&
                !Changes[I - 1].IsTrailingComment) ||
               WasAlignedWithNextLine || AfterDirective || KeepOutOfSection ||
               SectionPassesLimit || EmptyLineAfterWouldGo ||
               BelowJoinedLine) {
      alignTrailingComments(StartOfSequence, I, sequenceColumn());
      AvoidColumns.clear();
      unsigned OwnMinColumn = ownMinColumn();
      MinColumn = OwnMinColumn;
      MaxColumn = std::max(ChangeMaxColumn, OwnMinColumn);
      StartOfSequence = I;
    } else {
      MinColumn = std::max(MinColumn, JoinMinColumn);
      MaxColumn = std::min(MaxColumn, ChangeMaxColumn);
    }
    // Only for code starting its line: after block comments on it, the
    // sequence's column may come from a comment that joins it only now.
    if (IntroducedColumn != UINT_MAX &&
        Changes[NextNonComment].NewlinesBefore > 0)
      AvoidColumns.push_back(IntroducedColumn);

    // The directive did not take that comment, so it stood left of the
    // directive's trailing line comment; at or right of that comment's
    // column the next run's directive would take it, so it stays left of
    // it, and the comments continuing its section stay with it. The
    // directive comment's sequence ended above: its column is final. A
    // line comment right below one kept there stays with it too, even one
    // that does not continue its section now: right of it, the next run
    // reads it as continuing.
    if (AfterDirective && C.NewlinesBefore == 1 && isLineComment(*C.Tok) &&
        isLineComment(*Changes[I - 1].Tok) &&
        Changes[I - 1].StartOfTokenColumn > 0 &&
        C.StartOfTokenColumn >= Changes[I - 1].StartOfTokenColumn) {
      SectionColumn = Changes[I - 1].StartOfTokenColumn - 1;
      MinColumn = MaxColumn = SectionColumn;
    } else if (KeepOutOfSection) {
      SectionColumn = sectionContinueColumn(I - 1, Pragmas) - 1;
      MinColumn = MaxColumn = SectionColumn;
    } else if (SectionColumn != UINT_MAX && C.NewlinesBefore == 1 &&
               (C.Tok->ContinuesLineCommentSection ||
                (isLineComment(*C.Tok) && !isCommentPragma(C, Pragmas))) &&
               isLineComment(*Changes[I - 1].Tok) && StartOfSequence == I) {
      if (C.StartOfTokenColumn > SectionColumn)
        MinColumn = MaxColumn = SectionColumn;
    } else {
      SectionColumn = UINT_MAX;
    }
    // A comment on its own line never starts a sequence that later
    // comments join.
    BreakBeforeNext = I == 0 || C.NewlinesBefore > 1 ||
                      (C.NewlinesBefore == 1 && StartOfSequence == I);
    Newlines = 0;
  }
  alignTrailingComments(StartOfSequence, Changes.size(), sequenceColumn());
}

void WhitespaceManager::alignTrailingComments(unsigned Start, unsigned End,
                                              unsigned Column) {
  for (unsigned I = Start; I != End; ++I) {
    Change &C = Changes[I];
    int Shift = 0;
    if (C.IsTrailingComment)
      Shift = static_cast<int>(Column) - static_cast<int>(C.StartOfTokenColumn);
    // Later lines of a block comment move with its first line.
    if (C.StartOfBlockComment)
      Shift = static_cast<int>(C.StartOfBlockComment->StartOfTokenColumn) +
              C.IndentationOffset - static_cast<int>(C.StartOfTokenColumn);
    C.Spaces += Shift;
    C.StartOfTokenColumn =
        static_cast<unsigned>(static_cast<int>(C.StartOfTokenColumn) + Shift);
    if (I + 1 != Changes.size())
      Changes[I + 1].PreviousEndOfTokenColumn = static_cast<unsigned>(
          static_cast<int>(Changes[I + 1].PreviousEndOfTokenColumn) + Shift);
  }
}

void WhitespaceManager::alignEscapedNewlines() {
  using EA = FormatStyle::EscapedNewlineAlignmentStyle;
  if (Style.AlignEscapedNewlines == EA::DontAlign)
    return;
  bool AlignLeft = Style.AlignEscapedNewlines == EA::Left;
  unsigned MaxEndOfLine = AlignLeft ? 0 : Style.ColumnLimit;
  unsigned StartOfMacro = 0;
  for (unsigned I = 1, E = Changes.size(); I < E; ++I) {
    const Change &C = Changes[I];
    if (C.NewlinesBefore == 0)
      continue;
    if (C.ContinuesPPDirective) {
      MaxEndOfLine = std::max(C.PreviousEndOfTokenColumn + 2, MaxEndOfLine);
    } else {
      alignEscapedNewlines(StartOfMacro + 1, I, MaxEndOfLine);
      MaxEndOfLine = AlignLeft ? 0 : Style.ColumnLimit;
      StartOfMacro = I;
    }
  }
  alignEscapedNewlines(StartOfMacro + 1, Changes.size(), MaxEndOfLine);
}

void WhitespaceManager::alignEscapedNewlines(unsigned Start, unsigned End,
                                             unsigned Column) {
  for (unsigned I = Start; I < End; ++I) {
    Change &C = Changes[I];
    // 0 renders as a single space before the backslash.
    if (C.NewlinesBefore > 0)
      C.EscapedNewlineColumn =
          C.PreviousEndOfTokenColumn + 1 > Column ? 0 : Column;
  }
}

} // namespace format
} // namespace quorl
