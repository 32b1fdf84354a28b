//===- WhitespaceManager.cpp - Whitespace changes of one pass -------------===//
//
// Recording whitespace changes, computing line-break information over them
// and rendering each change's new whitespace as a replacement.
//
//===----------------------------------------------------------------------===//

#include "format/WhitespaceManager.h"

#include "basic/SourceManager.h"
#include "format/Encoding.h"
#include "format/FormatStyle.h"
#include "format/FormatToken.h"
#include "format/TokenAnnotator.h"
#include "support/StringSaver.h"
#include "support/raw_ostream.h"

#include <algorithm>
#include <cassert>

namespace quorl {
namespace format {

using oxil::StringRef;

namespace {

bool isBlank(char C) { return C == ' ' || C == '\t' || C == '\v' || C == '\f'; }

/// The length of the escaped line breaks (each a backslash, blanks and a
/// line break) that Whitespace starts with; Breaks is set to their count.
size_t leadingEscapedBreaks(StringRef Whitespace, unsigned &Breaks) {
  size_t Kept = 0;
  Breaks = 0;
  for (;;) {
    size_t I = Kept;
    while (I != Whitespace.size() && isBlank(Whitespace[I]))
      ++I;
    if (I == Whitespace.size() || Whitespace[I] != '\\')
      return Kept;
    ++I;
    while (I != Whitespace.size() && isBlank(Whitespace[I]))
      ++I;
    if (I == Whitespace.size() ||
        (Whitespace[I] != '\n' && Whitespace[I] != '\r'))
      return Kept;
    if (Whitespace[I] == '\r' && I + 1 != Whitespace.size() &&
        Whitespace[I + 1] == '\n')
      ++I;
    Kept = I + 1;
    ++Breaks;
  }
}

} // namespace

bool WhitespaceManager::Change::IsBeforeInFile::operator()(
    const Change &C1, const Change &C2) const {
  SourceLocation L1 = C1.OriginalWhitespaceRange.getBegin();
  SourceLocation L2 = C2.OriginalWhitespaceRange.getBegin();
  // Every change lies in the pass's one file, where the order of locations
  // is the order of their raw encodings; that spares a decomposition per
  // comparison.
  if (L1.isFileID() && L2.isFileID())
    return L1 < L2;
  return SourceMgr.isBeforeInTranslationUnit(L1, L2);
}

WhitespaceManager::Change::Change(const FormatToken &Tok,
                                  bool CreateReplacement,
                                  SourceRange OriginalWhitespaceRange,
                                  unsigned StartOfTokenColumn,
                                  unsigned NewlinesBefore,
                                  StringRef PreviousLinePostfix,
                                  StringRef CurrentLinePrefix,
                                  bool ContinuesPPDirective, int Spaces,
                                  bool IsInsideToken)
    : Tok(&Tok), CreateReplacement(CreateReplacement),
      OriginalWhitespaceRange(OriginalWhitespaceRange),
      StartOfTokenColumn(StartOfTokenColumn), NewlinesBefore(NewlinesBefore),
      PreviousLinePostfix(PreviousLinePostfix),
      CurrentLinePrefix(CurrentLinePrefix),
      ContinuesPPDirective(ContinuesPPDirective), Spaces(Spaces),
      IsInsideToken(IsInsideToken) {}

std::pair<unsigned, unsigned>
WhitespaceManager::Change::indentAndNestingLevel() const {
  return {Tok->IndentLevel, Tok->NestingLevel};
}

void WhitespaceManager::replaceWhitespace(FormatToken &Tok, unsigned Newlines,
                                          unsigned Spaces,
                                          unsigned StartOfTokenColumn,
                                          bool InPPDirective) {
  if (Tok.Finalized)
    return;
  Tok.Decision =
      Newlines > 0 ? FormatDecision::Break : FormatDecision::Continue;
  Changes.emplace_back(Tok, /*CreateReplacement=*/true, Tok.WhitespaceRange,
                       StartOfTokenColumn, Newlines, "", "",
                       InPPDirective && !Tok.IsFirst, static_cast<int>(Spaces),
                       /*IsInsideToken=*/false);
}

void WhitespaceManager::addUntouchableToken(const FormatToken &Tok,
                                            bool InPPDirective) {
  if (Tok.Finalized)
    return;
  Changes.emplace_back(Tok, /*CreateReplacement=*/false, Tok.WhitespaceRange,
                       Tok.OriginalColumn, Tok.NewlinesBefore, "", "",
                       InPPDirective && !Tok.IsFirst, /*Spaces=*/0,
                       /*IsInsideToken=*/false);
}

oxil::Error
WhitespaceManager::addReplacement(const tooling::Replacement &Replacement) {
  return Replaces.add(Replacement);
}

void WhitespaceManager::replaceWhitespaceInToken(
    const FormatToken &Tok, unsigned Offset, unsigned ReplaceChars,
    StringRef PreviousPostfix, StringRef CurrentPrefix, bool InPPDirective,
    unsigned Newlines, int Spaces) {
  if (Tok.Finalized)
    return;
  SourceLocation Start =
      Tok.WhitespaceRange.getEnd().getLocWithOffset(static_cast<int>(Offset));
  oxil::StringSaver Saver(TextAllocator);
  if (!PreviousPostfix.empty())
    PreviousPostfix = Saver.save(PreviousPostfix);
  if (!CurrentPrefix.empty())
    CurrentPrefix = Saver.save(CurrentPrefix);
  Changes.emplace_back(
      Tok, /*CreateReplacement=*/true,
      SourceRange(Start,
                  Start.getLocWithOffset(static_cast<int>(ReplaceChars))),
      static_cast<unsigned>(std::max(0, Spaces)), Newlines, PreviousPostfix,
      CurrentPrefix, InPPDirective && !Tok.IsFirst, Spaces,
      /*IsInsideToken=*/true);
}

const tooling::Replacements &WhitespaceManager::generateReplacements() {
  if (Changes.empty())
    return Replaces;

  // Lines are recorded in order, so the changes usually are sorted already;
  // checking spares moving every change through the sort.
  Change::IsBeforeInFile Before(SourceMgr);
  if (!std::is_sorted(Changes.begin(), Changes.end(), Before))
    std::sort(Changes.begin(), Changes.end(), Before);
  // Every change lies in the pass's one file: offsets and text are taken
  // from it directly instead of a lookup per location.
  FileID FID =
      SourceMgr.getFileID(Changes[0].OriginalWhitespaceRange.getBegin());
  FileStartOffset = SourceMgr.getLocForStartOfFile(FID).getOffset();
  FileText = SourceMgr.getBufferData(FID);

  keepLinesThatMustNotBreak();
  keepConflictMarkersUnspelled();
  calculateLineBreakInformation();
  alignConsecutiveMacros();
  alignConsecutiveDeclarations();
  alignConsecutiveAssignments();
  alignTrailingComments();
  alignEscapedNewlines();
  generateChanges();
  keepSplicedMarkerLinesApart();
  keepUnchangedMarkerLinesApart();
  return Replaces;
}

void WhitespaceManager::keepLinesThatMustNotBreak() {
  // Two line breaks would change what the text says: one before a '#' that
  // did not start a line makes it a directive, one right after a stray
  // backslash splices the lines. Such a token stays on the line before,
  // a space apart; a directive's escaped breaks are safe.
  for (size_t I = 0; I != Changes.size(); ++I) {
    Change &C = Changes[I];
    if (!C.CreateReplacement || C.IsInsideToken || C.ContinuesPPDirective ||
        C.NewlinesBefore == 0)
      continue;
    const FormatToken &Tok = *C.Tok;
    bool StrayHash =
        Tok.is(tok::hash) && !Tok.HasUnescapedNewline && !Tok.IsFirst;
    // What ends right before the whitespace is the previous token; a
    // backslash there is a token of its own or ends a comment (a line
    // comment at the end of the text, a text-proto comment), which the
    // break does not splice.
    unsigned Start = offsetOf(C.OriginalWhitespaceRange.getBegin());
    // The tokens of a line kept as written have no change of their own:
    // the previous token is the last of that line's tokens before here.
    const FormatToken *Before = I != 0 ? Changes[I - 1].Tok : nullptr;
    while (Before && Before->Next && Before->Next != &Tok &&
           offsetOf(Before->Next->Tok.getLocation()) < Start)
      Before = Before->Next;
    // A backslash the input follows by a line break ends a comment too (the
    // lexer reads any other as an escaped break), which the walk above may
    // not reach: in a child line, or on a line read as a conflict marker.
    bool BreakAsWritten = Start < FileText.size() &&
                          (FileText[Start] == '\n' || FileText[Start] == '\r');
    // Only a comment that ends right here keeps the break: the tokens kept
    // with their input spacing (a stray backslash among them) and those of
    // a line read as a conflict marker have no change the walk could stop
    // at, so the token it found may end earlier.
    bool CommentBefore =
        Before && Before->is(tok::comment) &&
        offsetOf(Before->Tok.getLocation()) + Before->TokenText.size() ==
            Start;
    bool AfterBackslash = Start != 0 && FileText[Start - 1] == '\\' &&
                          !CommentBefore && !BreakAsWritten;
    if (!StrayHash && !AfterBackslash)
      continue;
    // Where the input broke the line after the backslash's escaped line
    // breaks, writing those breaks again keeps the break too: it follows a
    // line break, not the backslash. Joining instead would put the token
    // (a directive's '#') where the next run reads it otherwise.
    if (AfterBackslash && !StrayHash && Tok.HasUnescapedNewline) {
      unsigned Escaped = 0;
      size_t Kept = leadingEscapedBreaks(
          StringRef(textAt(C.OriginalWhitespaceRange.getBegin()),
                    offsetOf(C.OriginalWhitespaceRange.getEnd()) - Start),
          Escaped);
      if (Kept != 0) {
        C.PreviousLinePostfix = StringRef(FileText.data() + Start, Kept);
        // The escaped breaks counted among the token's line breaks are
        // written already; the empty lines after them stay as they would.
        unsigned After =
            Tok.NewlinesBefore > Escaped ? Tok.NewlinesBefore - Escaped : 0;
        C.NewlinesBefore = std::max(1u, std::min(C.NewlinesBefore, After));
        continue;
      }
    }
    C.NewlinesBefore = 0;
    C.JoinedToLineBefore = true;
    // The end of the text needs no space, and a space there would be gone
    // on the next run. A line comment joined there ends the line: the next
    // run spaces it as a trailing comment, unless the line is a directive
    // whose keyword place holds no word (the backslash, a line number),
    // which the next run reads no further.
    const FormatToken *LineStart = Before;
    while (LineStart && LineStart->Previous)
      LineStart = LineStart->Previous;
    bool UnreadDirective = LineStart && LineStart->is(tok::hash) &&
                           LineStart->Next &&
                           !LineStart->Next->getIdentifierInfo();
    if (Tok.is(tok::end_of_file))
      C.Spaces = 0;
    else if (Tok.is(TokenType::LineComment) && !UnreadDirective)
      C.Spaces = static_cast<int>(Style.SpacesBeforeTrailingComments);
    else
      C.Spaces = 1;
  }
}

void WhitespaceManager::keepConflictMarkersUnspelled() {
  // The next run's lexer reads a line whose text from column 0 up to a
  // blank or a line break spells a merge-conflict marker as one, whatever
  // tokens wrote it. The layout may land tokens such as four '>' there
  // after a break inside a line; such a line starts a column further in.
  for (size_t I = 0; I != Changes.size(); ++I) {
    Change &C = Changes[I];
    unsigned Begin = offsetOf(C.OriginalWhitespaceRange.getBegin());
    // A line written as the input has it ends where its trailing blanks
    // did; where those are no space (a tab), dropping them would leave a
    // marker at the line's end.
    if (C.CreateReplacement && !C.IsInsideToken &&
        C.PreviousLinePostfix.empty() &&
        (C.NewlinesBefore != 0 || C.Tok->is(tok::end_of_file)) &&
        Begin < FileText.size() &&
        (FileText[Begin] == '\t' || FileText[Begin] == '\v' ||
         FileText[Begin] == '\f')) {
      unsigned LineStart = Begin;
      while (LineStart != 0 && FileText[LineStart - 1] != '\n')
        --LineStart;
      bool KeptAsWritten = true;
      for (size_t J = I; J-- > 0 && offsetOf(Changes[J].OriginalWhitespaceRange
                                                 .getEnd()) > LineStart;)
        KeptAsWritten = KeptAsWritten && !Changes[J].CreateReplacement;
      size_t BlanksEnd = FileText.find_first_not_of("\t\v\f", Begin);
      if (BlanksEnd == StringRef::npos)
        BlanksEnd = FileText.size();
      if (KeptAsWritten &&
          isConflictMarkerText(FileText.substr(LineStart, Begin - LineStart))) {
        C.PreviousLinePostfix = FileText.substr(Begin, BlanksEnd - Begin);
        continue;
      }
    }
    // A token kept as written that a line splice puts at the start of a
    // physical line spells a marker there once the layout ends that line
    // after it: it starts the line a column further in, the splice written
    // again before the blank.
    bool AfterSplice = false;
    if (!C.CreateReplacement && !C.IsInsideToken && C.NewlinesBefore == 0 &&
        I != 0) {
      StringRef Whitespace(textAt(C.OriginalWhitespaceRange.getBegin()),
                           offsetOf(C.OriginalWhitespaceRange.getEnd()) -
                               Begin);
      AfterSplice = Whitespace.endswith("\\\n") ||
                    Whitespace.endswith("\\\r\n");
    }
    if (!AfterSplice &&
        (!C.CreateReplacement || C.IsInsideToken || C.Spaces != 0 ||
         !C.CurrentLinePrefix.empty() ||
         (C.NewlinesBefore == 0 && (I != 0 || Begin != 0))))
      continue;
    // The line's text as written, up to the first blank or line break,
    // or as far as a marker reaches.
    char Text[8];
    size_t Size = 0;
    bool Ended = false;
    for (size_t J = I; !Ended && Size != sizeof(Text); ++J) {
      // Whitespace kept as written is read as it stands.
      unsigned From =
          J != I && !Changes[J].CreateReplacement
              ? offsetOf(Changes[J].OriginalWhitespaceRange.getBegin())
              : offsetOf(Changes[J].OriginalWhitespaceRange.getEnd());
      unsigned To = J + 1 != Changes.size()
                        ? offsetOf(Changes[J + 1].OriginalWhitespaceRange
                                       .getBegin())
                        : static_cast<unsigned>(FileText.size());
      for (unsigned K = From; K != To && Size != sizeof(Text); ++K) {
        if (FileText[K] == ' ' || FileText[K] == '\n') {
          Ended = true;
          break;
        }
        Text[Size++] = FileText[K];
      }
      if (Ended || Size == sizeof(Text))
        break;
      if (J + 1 == Changes.size()) {
        Ended = true;
        break;
      }
      const Change &Next = Changes[J + 1];
      if (!Next.CreateReplacement)
        continue;
      // Text joined inside a token (a comment's) spells no marker.
      if (Next.IsInsideToken || !Next.PreviousLinePostfix.empty())
        break;
      // The lexer reads a marker up to a blank or a bare line feed only.
      if (Next.NewlinesBefore != 0 && UseCRLF)
        break;
      Ended = Next.NewlinesBefore != 0 || Next.Spaces > 0;
    }
    if (!Ended || !isConflictMarkerText(StringRef(Text, Size)))
      continue;
    if (AfterSplice) {
      C.CreateReplacement = true;
      C.PreviousLinePostfix =
          StringRef(textAt(C.OriginalWhitespaceRange.getBegin()),
                    offsetOf(C.OriginalWhitespaceRange.getEnd()) - Begin);
      C.Spaces = 1;
      C.StartOfTokenColumn = C.Tok->OriginalColumn + 1;
      continue;
    }
    ++C.Spaces;
    ++C.StartOfTokenColumn;
    for (size_t J = I + 1;
         J != Changes.size() && Changes[J].NewlinesBefore == 0; ++J)
      if (Changes[J].CreateReplacement)
        ++Changes[J].StartOfTokenColumn;
  }
}

void WhitespaceManager::calculateLineBreakInformation() {
  Changes[0].PreviousEndOfTokenColumn = 0;
  Change *LastOutsideTokenChange = &Changes[0];
  bool OnJoinedLine = false;
  for (unsigned I = 1, E = Changes.size(); I != E; ++I) {
    Change &P = Changes[I - 1];
    Change &C = Changes[I];
    SourceLocation WhitespaceStart = C.OriginalWhitespaceRange.getBegin();
    SourceLocation PreviousWhitespaceEnd = P.OriginalWhitespaceRange.getEnd();
    unsigned WhitespaceStartOffset = offsetOf(WhitespaceStart);
    unsigned PreviousWhitespaceEndOffset = offsetOf(PreviousWhitespaceEnd);
    assert(PreviousWhitespaceEndOffset <= WhitespaceStartOffset);

    // The text between the two changes: the previous token, or the part of
    // it up to the next in-token change.
    StringRef Text(textAt(PreviousWhitespaceEnd),
                   WhitespaceStartOffset - PreviousWhitespaceEndOffset);
    size_t NewlinePos = Text.find('\n');
    if (NewlinePos != StringRef::npos)
      P.TokenLength = NewlinePos + P.CurrentLinePrefix.size();
    else
      P.TokenLength = WhitespaceStartOffset - PreviousWhitespaceEndOffset +
                      P.CurrentLinePrefix.size() +
                      C.PreviousLinePostfix.size();

    // Pieces joined inside a token count towards the token's own length.
    if (P.IsInsideToken && P.NewlinesBefore == 0)
      LastOutsideTokenChange->TokenLength = static_cast<unsigned>(
          static_cast<int>(LastOutsideTokenChange->TokenLength) +
          static_cast<int>(P.TokenLength) + P.Spaces);
    else
      LastOutsideTokenChange = &P;

    C.PreviousEndOfTokenColumn = P.StartOfTokenColumn + P.TokenLength;

    // A token kept on the line before was laid out as starting a line: it
    // and the rest of its line start where that line ends, where the
    // alignment passes must see them, up to a line break inside a token.
    if (C.NewlinesBefore != 0 || NewlinePos != StringRef::npos ||
        !C.CreateReplacement || C.IsInsideToken)
      OnJoinedLine = false;
    else if (C.JoinedToLineBefore)
      OnJoinedLine = true;
    if (OnJoinedLine)
      C.StartOfTokenColumn = static_cast<unsigned>(std::max(
          0, static_cast<int>(C.PreviousEndOfTokenColumn) + C.Spaces));

    // A token kept as written after another on its line keeps its input
    // whitespace, not its input column: it moves as far as the token before
    // it did, and the alignment passes must see it there. Not after a
    // token whose width may have changed. A tab in that whitespace reaches
    // the next tab stop from where the token before it ends now, not from
    // its input column. After a line splice kept in that whitespace it
    // starts its physical line where it did.
    if (!C.CreateReplacement && !C.IsInsideToken && C.NewlinesBefore == 0 &&
        !P.IsInsideToken && NewlinePos == StringRef::npos &&
        P.StartOfTokenColumn != P.Tok->OriginalColumn) {
      StringRef Whitespace(textAt(C.OriginalWhitespaceRange.getBegin()),
                           offsetOf(C.OriginalWhitespaceRange.getEnd()) -
                               WhitespaceStartOffset);
      if (Whitespace.find('\n') != StringRef::npos) {
        C.StartOfTokenColumn = C.Tok->OriginalColumn;
      } else if (Whitespace.find('\t') == StringRef::npos) {
        int Moved = static_cast<int>(P.StartOfTokenColumn) -
                    static_cast<int>(P.Tok->OriginalColumn);
        C.StartOfTokenColumn = static_cast<unsigned>(
            std::max(0, static_cast<int>(C.Tok->OriginalColumn) + Moved));
      } else {
        C.StartOfTokenColumn =
            C.PreviousEndOfTokenColumn +
            encoding::columnWidthWithTabs(Whitespace,
                                          C.PreviousEndOfTokenColumn,
                                          Style.TabWidth,
                                          encoding::Encoding::UTF8);
      }
    }

    // A line comment kept as written that continues, alone on the next
    // line, the section of a kept trailing comment moves as far as that
    // comment did: left behind, the next run would no longer read it as
    // continuing the section.
    if (!C.CreateReplacement && !C.IsInsideToken && !P.CreateReplacement &&
        !P.IsInsideToken && C.NewlinesBefore == 1 && P.NewlinesBefore == 0 &&
        C.Tok->ContinuesLineCommentSection && C.Tok->is(tok::comment) &&
        P.Tok->is(tok::comment) && C.Tok->TokenText.startswith("//") &&
        P.Tok->TokenText.startswith("//") &&
        C.Tok->Previous == P.Tok &&
        P.StartOfTokenColumn != P.Tok->OriginalColumn) {
      StringRef Whitespace(textAt(C.OriginalWhitespaceRange.getBegin()),
                           offsetOf(C.OriginalWhitespaceRange.getEnd()) -
                               WhitespaceStartOffset);
      int Column = static_cast<int>(C.Tok->OriginalColumn) +
                   static_cast<int>(P.StartOfTokenColumn) -
                   static_cast<int>(P.Tok->OriginalColumn);
      if (Whitespace.find_first_not_of(" \n") == StringRef::npos &&
          Column >= 0) {
        C.CreateReplacement = true;
        C.StartOfTokenColumn = static_cast<unsigned>(Column);
        C.Spaces = Column;
      }
    }

    P.IsTrailingComment =
        (C.NewlinesBefore > 0 || C.Tok->is(tok::end_of_file) ||
         (C.IsInsideToken && C.Tok->is(tok::comment))) &&
        P.Tok->is(tok::comment) && WhitespaceStart != PreviousWhitespaceEnd;
  }
  Changes.back().TokenLength = 0;
  Changes.back().IsTrailingComment = Changes.back().Tok->is(tok::comment);

  // Later lines of a block comment remember where the comment starts.
  const Change *LastBlockComment = nullptr;
  for (Change &C : Changes) {
    if (C.IsInsideToken && C.NewlinesBefore == 0)
      C.IsTrailingComment = false;
    C.StartOfBlockComment = nullptr;
    C.IndentationOffset = 0;
    if (C.Tok->isNot(tok::comment)) {
      LastBlockComment = nullptr;
    } else if (C.Tok->is(TokenType::LineComment) || !C.IsInsideToken) {
      LastBlockComment = &C;
    } else {
      C.StartOfBlockComment = LastBlockComment;
      if (LastBlockComment)
        C.IndentationOffset =
            static_cast<int>(C.StartOfTokenColumn) -
            static_cast<int>(LastBlockComment->StartOfTokenColumn);
    }
  }
}

void WhitespaceManager::generateChanges() {
  std::string ReplacementText;
  for (const Change &C : Changes) {
    if (!C.CreateReplacement)
      continue;
    ReplacementText.assign(C.PreviousLinePostfix.data(),
                           C.PreviousLinePostfix.size());
    if (C.ContinuesPPDirective)
      appendEscapedNewlineText(ReplacementText, C.NewlinesBefore,
                               C.PreviousEndOfTokenColumn,
                               C.EscapedNewlineColumn);
    else
      appendNewlineText(ReplacementText, C.NewlinesBefore);
    unsigned Spaces = static_cast<unsigned>(std::max(C.Spaces, 0));
    appendIndentText(ReplacementText, C.Tok->IndentLevel, Spaces,
                     C.StartOfTokenColumn - Spaces);
    ReplacementText.append(C.CurrentLinePrefix.data(),
                           C.CurrentLinePrefix.size());
    storeReplacement(C.OriginalWhitespaceRange, ReplacementText);
  }
}

void WhitespaceManager::keepSplicedMarkerLinesApart() {
  // A line splice that ends a line right after a token leads into a line
  // spelling a merge-conflict marker, which stays as written: the token
  // before the splice would touch the marker's first character through it,
  // and the next run would read the two as one token, with no marker. A
  // blank before the backslash keeps them apart.
  for (size_t I = 0; I != Changes.size(); ++I) {
    const Change &C = Changes[I];
    if (C.IsInsideToken || C.Tok->is(tok::end_of_file))
      continue;
    unsigned End = offsetOf(C.OriginalWhitespaceRange.getEnd()) +
                   static_cast<unsigned>(C.Tok->TokenText.size());
    if (End + 1 >= FileText.size() || FileText[End] != '\\')
      continue;
    unsigned LineStart = End + 1;
    if (FileText[LineStart] == '\r' && LineStart + 1 < FileText.size())
      ++LineStart;
    if (FileText[LineStart] != '\n')
      continue;
    ++LineStart;
    // The splice written by the next change is rewritten by it anyway.
    if (I + 1 != Changes.size() &&
        offsetOf(Changes[I + 1].OriginalWhitespaceRange.getBegin()) <= End)
      continue;
    size_t MarkerEnd = FileText.find_first_of(" \n", LineStart);
    if (MarkerEnd == StringRef::npos)
      MarkerEnd = FileText.size();
    if (!isConflictMarkerText(
            FileText.substr(LineStart, MarkerEnd - LineStart)))
      continue;
    oxil::Error Err = Replaces.add(tooling::Replacement(
        SourceMgr,
        C.OriginalWhitespaceRange.getEnd().getLocWithOffset(
            static_cast<int>(C.Tok->TokenText.size())),
        0, " "));
    if (Err)
      oxil::errs() << oxil::toString(std::move(Err)) << "\n";
  }
}

void WhitespaceManager::keepUnchangedMarkerLinesApart() {
  // Text that no change covers (the rest of a line the parser kept as
  // written) may start a line and spell a merge-conflict marker up to a
  // line break the layout writes after it: the next run would read the
  // line as a marker. It starts a column further in.
  for (size_t I = 1; I < Changes.size(); ++I) {
    const Change &C = Changes[I];
    if (!C.CreateReplacement || C.IsInsideToken || C.NewlinesBefore == 0)
      continue;
    const Change &P = Changes[I - 1];
    unsigned Begin = offsetOf(C.OriginalWhitespaceRange.getBegin());
    unsigned AfterPrevious = offsetOf(P.OriginalWhitespaceRange.getEnd()) +
                             static_cast<unsigned>(P.Tok->TokenText.size());
    if (P.IsInsideToken || AfterPrevious >= Begin)
      continue;
    // Where the input ends the line there too, the lexer has read it
    // already, as a marker or not.
    unsigned End = offsetOf(C.OriginalWhitespaceRange.getEnd());
    if (End == FileText.size() ||
        FileText.substr(Begin, End - Begin).find('\n') != StringRef::npos)
      continue;
    size_t LineStart = FileText.rfind('\n', Begin - 1);
    if (LineStart == StringRef::npos || LineStart < AfterPrevious)
      continue;
    ++LineStart;
    StringRef Text = FileText.substr(LineStart, Begin - LineStart);
    if (Text.find(' ') != StringRef::npos || !isConflictMarkerText(Text))
      continue;
    oxil::Error Err = Replaces.add(tooling::Replacement(
        SourceMgr,
        C.OriginalWhitespaceRange.getBegin().getLocWithOffset(
            static_cast<int>(LineStart) - static_cast<int>(Begin)),
        0, " "));
    if (Err)
      oxil::errs() << oxil::toString(std::move(Err)) << "\n";
  }
}

void WhitespaceManager::storeReplacement(SourceRange Range, StringRef Text) {
  unsigned Begin = offsetOf(Range.getBegin());
  unsigned Length = offsetOf(Range.getEnd()) - Begin;
  // Unchanged whitespace, the common case, makes no replacement.
  if (StringRef(textAt(Range.getBegin()), Length) == Text)
    return;
  oxil::Error Err = Replaces.add(
      tooling::Replacement(SourceMgr, Range.getBegin(), Length, Text));
  if (Err)
    oxil::errs() << oxil::toString(std::move(Err)) << "\n";
}

void WhitespaceManager::appendNewlineText(std::string &Text,
                                          unsigned Newlines) {
  for (unsigned I = 0; I < Newlines; ++I)
    Text.append(UseCRLF ? "\r\n" : "\n");
}

void WhitespaceManager::appendEscapedNewlineText(
    std::string &Text, unsigned Newlines, unsigned PreviousEndOfTokenColumn,
    unsigned EscapedNewlineColumn) {
  if (Newlines == 0)
    return;
  int Spaces = std::max<int>(static_cast<int>(EscapedNewlineColumn) -
                                 static_cast<int>(PreviousEndOfTokenColumn) - 1,
                             1);
  for (unsigned I = 0; I < Newlines; ++I) {
    Text.append(static_cast<size_t>(Spaces), ' ');
    Text.append(UseCRLF ? "\\\r\n" : "\\\n");
    // Empty lines after the first have their backslash in the same column.
    Spaces = std::max<int>(static_cast<int>(EscapedNewlineColumn) - 1, 0);
  }
}

void WhitespaceManager::appendIndentText(std::string &Text,
                                         unsigned IndentLevel, unsigned Spaces,
                                         unsigned WhitespaceStartColumn) {
  using UT = FormatStyle::UseTabStyle;
  unsigned TabWidth = Style.TabWidth;
  switch (Style.UseTab) {
  case UT::Never:
    Text.append(Spaces, ' ');
    break;
  case UT::Always: {
    if (TabWidth == 0) {
      Text.append(Spaces, ' ');
      break;
    }
    unsigned FirstTabWidth = TabWidth - WhitespaceStartColumn % TabWidth;
    // A run that ends before the next tab stop, or a single space between
    // tokens, stays spaces.
    if (Spaces < FirstTabWidth || Spaces == 1) {
      Text.append(Spaces, ' ');
      break;
    }
    Spaces -= FirstTabWidth;
    Text.append("\t");
    Text.append(Spaces / TabWidth, '\t');
    Text.append(Spaces % TabWidth, ' ');
    break;
  }
  case UT::ForIndentation:
    if (WhitespaceStartColumn == 0 && TabWidth != 0) {
      unsigned Indentation = std::min(IndentLevel * Style.IndentWidth, Spaces);
      unsigned Tabs = Indentation / TabWidth;
      Text.append(Tabs, '\t');
      Spaces -= Tabs * TabWidth;
    }
    Text.append(Spaces, ' ');
    break;
  case UT::ForContinuationAndIndentation:
    if (WhitespaceStartColumn == 0 && TabWidth != 0) {
      unsigned Tabs = Spaces / TabWidth;
      Text.append(Tabs, '\t');
      Spaces -= Tabs * TabWidth;
    }
    Text.append(Spaces, ' ');
    break;
  }
}

} // namespace format
} // namespace quorl
