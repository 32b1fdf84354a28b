//===- LineJoiner.cpp - Merging short lines into one ----------------------===//
//
// The merge rules are tried in a fixed order and the first that applies
// decides; each block below is one rule.
//
//===----------------------------------------------------------------------===//

#include "format/LineJoiner.h"

#include "format/AnnotatedLine.h"
#include "format/FormatToken.h"

#include <climits>

using namespace oxil;

namespace quorl {
namespace format {

namespace {

using SFS = FormatStyle::ShortFunctionStyle;
using SBS = FormatStyle::ShortBlockStyle;
using SIS = FormatStyle::ShortIfStyle;
using BWACS = FormatStyle::BraceWrappingAfterControlStatementStyle;

bool startsWithControlKeyword(const AnnotatedLine &Line) {
  return Line.startsWith(tok::keyword_if) || Line.startsWith(tok::keyword_while) ||
         Line.startsWith(tok::keyword_for);
}

bool isLoneToken(const AnnotatedLine &Line, tok::TokenKind Kind) {
  return Line.First == Line.Last && Line.First->is(Kind);
}

// By its text: the tokens of a line read as a directive carry no comment
// roles, and nothing may be joined after such a comment either.
bool isLineComment(const FormatToken &Tok) {
  return Tok.is(tok::comment) && !Tok.TokenText.startswith("/*");
}

// The first token of a line with a leading comment stepped over.
const FormatToken *firstNonCommentToken(const AnnotatedLine &Line) {
  const FormatToken *Tok = Line.First;
  if (Tok && Tok->is(tok::comment))
    Tok = Tok->getNextNonComment();
  return Tok;
}

bool continuesDirective(const AnnotatedLine &Line) {
  return Line.InPPDirective && !Line.First->HasUnescapedNewline;
}

} // namespace

//===----------------------------------------------------------------------===//
// Level indent tracker
//===----------------------------------------------------------------------===//

LevelIndentTracker::LevelIndentTracker(const FormatStyle &Style,
                                       const AdditionalKeywords &Keywords,
                                       unsigned StartLevel,
                                       int AdditionalIndent)
    : Style(Style), Keywords(Keywords), AdditionalIndent(AdditionalIndent) {
  for (unsigned I = 0; I != StartLevel; ++I)
    IndentForLevel.push_back(Style.IndentWidth * I + AdditionalIndent);
}

void LevelIndentTracker::nextLine(const AnnotatedLine &Line) {
  Offset = getIndentOffset(*Line.First);
  while (IndentForLevel.size() <= Line.Level)
    IndentForLevel.push_back(-1);
  if (Line.InPPDirective) {
    Indent = Line.Level * Style.IndentWidth + AdditionalIndent;
  } else {
    // A comment kept with an unindented directive takes level 0 only for
    // its column: like the directive, it ends no deeper level, whose
    // indent a line left as written may have set.
    if (!Line.BeforeUnindentedDirective)
      IndentForLevel.resize(Line.Level + 1);
    Indent = getIndent(Line.Level);
  }
  if (static_cast<int>(Indent) + Offset >= 0)
    Indent += Offset;
}

void LevelIndentTracker::skipLine(const AnnotatedLine &Line) {
  while (IndentForLevel.size() <= Line.Level)
    IndentForLevel.push_back(Indent);
}

void LevelIndentTracker::adjustToUnmodifiedLine(const AnnotatedLine &Line) {
  int LevelIndent = Line.First->OriginalColumn;
  if (LevelIndent - Offset >= 0)
    LevelIndent -= Offset;
  while (IndentForLevel.size() <= Line.Level)
    IndentForLevel.push_back(-1);
  if ((!Line.First->is(tok::comment) || IndentForLevel[Line.Level] == -1) &&
      !Line.InPPDirective)
    IndentForLevel[Line.Level] = LevelIndent;
}

int LevelIndentTracker::getIndentOffset(const FormatToken &RootToken) const {
  if (Style.Language == FormatStyle::LanguageKind::CSharp ||
      Style.Language == FormatStyle::LanguageKind::Java ||
      Style.Language == FormatStyle::LanguageKind::JavaScript)
    return 0;
  const FormatToken *Next = RootToken.Next;
  if (RootToken.isAccessSpecifier(false) ||
      (RootToken.is(tok::at) && Next &&
       (Next->isObjCAtKeyword(tok::objc_at_public) ||
        Next->isObjCAtKeyword(tok::objc_at_protected) ||
        Next->isObjCAtKeyword(tok::objc_at_package) ||
        Next->isObjCAtKeyword(tok::objc_at_private))) ||
      (RootToken.isOneOf(Keywords.kw_signals, Keywords.kw_Q_SIGNALS) && Next &&
       Next->is(tok::colon)))
    return Style.AccessModifierOffset;
  return 0;
}

unsigned LevelIndentTracker::getIndent(unsigned Level) const {
  if (IndentForLevel[Level] != -1)
    return IndentForLevel[Level];
  if (Level == 0)
    return 0;
  return getIndent(Level - 1) + Style.IndentWidth;
}

//===----------------------------------------------------------------------===//
// Line joiner
//===----------------------------------------------------------------------===//

bool startsExternCBlock(const AnnotatedLine &Line) {
  const FormatToken *Next = Line.First->getNextNonComment();
  const FormatToken *NextNext = Next ? Next->getNextNonComment() : nullptr;
  return Line.startsWith(tok::keyword_extern) && Next && Next->isStringLiteral() &&
         NextNext && NextNext->is(tok::left_brace);
}

AnnotatedLine *LineJoiner::getNextMergedLine(bool DryRun,
                                             LevelIndentTracker &IndentTracker) {
  if (Next == End)
    return nullptr;
  AnnotatedLine *Current = *Next;
  // Each line's first and last tokens are read long after the run's
  // annotation, and a line laid out by an earlier run takes less time here
  // than fetching them: they are fetched in steps, each through what the
  // one before fetched some lines earlier. The line record; the first
  // lines of its first and last tokens (the kinds, the flags and roles, the
  // last token's length); the second token, and a last comment's text
  // field; that text, which tells a line comment.
  constexpr ptrdiff_t RecordAhead = 16, TokensAhead = 10, NextAhead = 5,
                      TextAhead = 2;
  ptrdiff_t Left = End - Next;
  if (Left > RecordAhead)
    __builtin_prefetch(Next[RecordAhead]);
  if (Left > TokensAhead) {
    const AnnotatedLine *Line = Next[TokensAhead];
    __builtin_prefetch(&Line->First->Tok);
    __builtin_prefetch(&Line->Last->Tok);
    __builtin_prefetch(&Line->Last->TotalLength);
  }
  if (Left > NextAhead) {
    const AnnotatedLine *Line = Next[NextAhead];
    if (Line->First->Next)
      __builtin_prefetch(&Line->First->Next->Tok);
    if (Line->Last->is(tok::comment))
      __builtin_prefetch(&Line->Last->TokenText);
  }
  if (Left > TextAhead && Next[TextAhead]->Last->is(tok::comment))
    __builtin_prefetch(Next[TextAhead]->Last->TokenText.data());
  IndentTracker.nextLine(*Current);
  unsigned MergedLines = tryFitMultipleLinesInOne(IndentTracker, Next, End);
  // An open quote runs to the end of its line: a line ending in one takes
  // no other after it, or the next run reads that line into the quote.
  for (unsigned I = 0; I < MergedLines; ++I)
    if (Next[I]->Last->IsUnterminatedLiteral) {
      MergedLines = 0;
      break;
    }
  // Without a column limit the input's breaks stay, and so do those the
  // layout makes after an annotation or a template head: the next run,
  // finding such a break, would merge nothing.
  if (Style.ColumnLimit == 0)
    for (unsigned I = 0; I < MergedLines; ++I) {
      const FormatToken &Last = *Next[I]->Last;
      if (Next[I + 1]->First->NewlinesBefore > 0 ||
          Last.isOneOf(TokenType::FunctionAnnotationRParen,
                       TokenType::LeadingJavaAnnotation) ||
          (Last.ClosesTemplateDeclaration &&
           Style.AlwaysBreakTemplateDeclarations !=
               FormatStyle::BreakTemplateDeclarationsStyle::No)) {
        MergedLines = 0;
        break;
      }
    }
  if (!DryRun)
    for (unsigned I = 0; I < MergedLines; ++I)
      join(*Current, *Next[I + 1]);
  Next = Next + MergedLines + 1;
  return Current;
}

unsigned LineJoiner::tryFitMultipleLinesInOne(LevelIndentTracker &IndentTracker,
                                              LineIter I, LineIter E) {
  const AnnotatedLine *TheLine = *I;
  const unsigned Indent = IndentTracker.getIndent();

  // Rule 1: nothing to merge with, or a line that must stay apart.
  if (I + 1 == E || isLineComment(*TheLine->Last) ||
      I[1]->Type == LineType::Invalid || I[1]->First->MustBreakBefore)
    return 0;
  if (TheLine->InPPDirective &&
      (!I[1]->InPPDirective || I[1]->First->HasUnescapedNewline))
    return 0;
  // Nor does a directive go onto the line of code before it: its '#' would
  // not start a line there.
  if (!TheLine->InPPDirective && I[1]->InPPDirective)
    return 0;

  // Rule 2: the room left after this line.
  if (Style.ColumnLimit > 0 && Indent > Style.ColumnLimit)
    return 0;
  unsigned Limit =
      Style.ColumnLimit == 0 ? UINT_MAX : Style.ColumnLimit - Indent;
  Limit = TheLine->Last->TotalLength > Limit
              ? 0
              : Limit - TheLine->Last->TotalLength;

  // Rule 3: a function's lone "{" with an empty body after it.
  if (TheLine->First == TheLine->Last &&
      TheLine->First->is(TokenType::FunctionLBrace) &&
      !Style.BraceWrapping.SplitEmptyFunction &&
      I[1]->First->is(tok::right_brace))
    return tryMergeSimpleBlock(I, E, Limit);

  // Rule 4: a lone "{" after a namespace or record head: only an empty body
  // joins it, and only when such bodies are not split.
  if (isLoneToken(*TheLine, tok::left_brace) && I != AnnotatedLines.begin()) {
    const FormatToken *Tok = I[-1]->First;
    if (Tok && Tok->is(tok::comment))
      Tok = Tok->getNextNonComment();
    if (Tok && Tok->getNamespaceToken())
      return !Style.BraceWrapping.SplitEmptyNamespace &&
                     I[1]->First->is(tok::right_brace)
                 ? tryMergeSimpleBlock(I, E, Limit)
                 : 0;
    if (Tok && Tok->is(tok::keyword_typedef))
      Tok = Tok->getNextNonComment();
    if (Tok && (Tok->isOneOf(tok::keyword_class, tok::keyword_struct, tok::keyword_union,
                             tok::keyword_extern) ||
                Tok->is(Keywords.kw_interface)))
      return !Style.BraceWrapping.SplitEmptyRecord &&
                     I[1]->First->is(tok::right_brace)
                 ? tryMergeSimpleBlock(I, E, Limit)
                 : 0;
  }

  // Rule 5: whether short functions may stand on one line here.
  const auto ShortFunctions = Style.AllowShortFunctionsOnASingleLine;
  bool ShortFunctionsAllowed =
      ShortFunctions == SFS::All ||
      (ShortFunctions >= SFS::Empty &&
       I[1]->First->is(tok::right_brace)) ||
      ((ShortFunctions == SFS::InlineOnly ||
        ShortFunctions == SFS::Inline) &&
       TheLine->Level != 0);

  // Rule 6: compact namespaces.
  if (Style.CompactNamespaces)
    if (TheLine->First->getNamespaceToken() ||
        getMatchingNamespaceToken(*TheLine))
      return tryMergeNamespaces(IndentTracker, I, E, Limit);

  // Rule 7: a function head that ends with its "{".
  if (TheLine->Last->is(TokenType::FunctionLBrace) &&
      TheLine->First != TheLine->Last)
    return ShortFunctionsAllowed ? tryMergeSimpleBlock(I, E, Limit) : 0;

  // Rule 8: a control statement that ends with its "{".
  if (TheLine->Last->is(tok::left_brace) && TheLine->First != TheLine->Last &&
      startsWithControlKeyword(*TheLine))
    return Style.AllowShortBlocksOnASingleLine != SBS::Never
               ? tryMergeSimpleBlock(I, E, Limit)
               : 0;

  // Rule 9: a control statement whose "{" stands on the next line.
  if (I[1]->First->is(tok::left_brace)) {
    const auto AfterControl = Style.BraceWrapping.AfterControlStatement;
    bool MultiLine = AfterControl == BWACS::MultiLine;
    auto MergeHeadWithBrace = [&]() -> unsigned {
      return Style.ColumnLimit == 0 ||
                     TheLine->Last->TotalLength <= Style.ColumnLimit
                 ? 1
                 : 0;
    };
    if ((TheLine->First->isOneOf(tok::keyword_if, tok::keyword_while, tok::keyword_for,
                                 tok::keyword_switch, tok::keyword_try, tok::keyword_do) ||
         TheLine->startsWith(tok::right_brace, tok::keyword_else) ||
         TheLine->startsWith(tok::right_brace, tok::keyword_catch)) &&
        MultiLine)
      return MergeHeadWithBrace();
    if (startsWithControlKeyword(*TheLine))
      return AfterControl == BWACS::Always
                 ? tryMergeSimpleBlock(I, E, Limit)
                 : 0;
    if (TheLine->First->isOneOf(tok::keyword_else, tok::keyword_catch) && MultiLine)
      return MergeHeadWithBrace();
  }

  // Rule 10: a lone "{" after the head of a control statement.
  if (isLoneToken(*TheLine, tok::left_brace) && I != AnnotatedLines.begin() &&
      startsWithControlKeyword(*I[-1])) {
    if (Style.AllowShortBlocksOnASingleLine == SBS::Never)
      return 0;
    unsigned MergedLines = tryMergeSimpleBlock(I - 1, E, Limit);
    return MergedLines > 0 ? MergedLines - 1 : 0;
  }

  // Rule 11: the blocks of @synchronized and @autoreleasepool stay apart.
  if (TheLine->First->is(tok::left_brace) && I != AnnotatedLines.begin() &&
      I[-1]->First->is(tok::at) && I[-1]->First->Next) {
    const FormatToken &Keyword = *I[-1]->First->Next;
    if (Keyword.isObjCAtKeyword(tok::objc_at_synchronized) ||
        Keyword.isObjCAtKeyword(tok::objc_at_autoreleasepool))
      return 0;
  }

  // Rule 12: the block of a case label stays apart.
  if (TheLine->First->is(tok::left_brace) && I != AnnotatedLines.begin() &&
      I[-1]->First->isOneOf(tok::keyword_case, tok::keyword_default))
    return 0;

  // Rule 13: any other line that ends with "{".
  if (TheLine->Last->is(tok::left_brace)) {
    if (Style.BraceWrapping.AfterFunction &&
        !(I[1]->First->is(tok::right_brace) && !Style.BraceWrapping.SplitEmptyRecord))
      return 0;
    return tryMergeSimpleBlock(I, E, Limit);
  }

  // Rule 14: a function head whose "{" stands on the next line.
  if (I[1]->First->is(TokenType::FunctionLBrace) &&
      Style.BraceWrapping.AfterFunction)
    return tryMergeFunctionHeaderWithBrace(I, E, Limit, ShortFunctionsAllowed);

  // Rule 15: short loops and ifs.
  if (TheLine->First->isOneOf(tok::keyword_for, tok::keyword_while))
    return Style.AllowShortLoopsOnASingleLine
               ? tryMergeSimpleControlStatement(I, E, Limit)
               : 0;
  if (TheLine->First->is(tok::keyword_if))
    return Style.AllowShortIfStatementsOnASingleLine != SIS::Never
               ? tryMergeSimpleControlStatement(I, E, Limit)
               : 0;

  // Rule 16: short case labels.
  if (TheLine->First->isOneOf(tok::keyword_case, tok::keyword_default))
    return Style.AllowShortCaseLabelsOnASingleLine
               ? tryMergeShortCaseLabels(I, E, Limit)
               : 0;

  // Rule 17: a directive whose second line fits on its first.
  if (TheLine->InPPDirective &&
      (TheLine->First->HasUnescapedNewline || TheLine->First->IsFirst))
    return tryMergeShortDirective(I, E, Limit);
  return 0;
}

unsigned LineJoiner::tryMergeNamespaces(LevelIndentTracker &IndentTracker,
                                        LineIter I, LineIter E,
                                        unsigned Limit) {
  const AnnotatedLine *TheLine = *I;
  if (const FormatToken *NsToken = TheLine->First->getNamespaceToken()) {
    unsigned Count = 0;
    size_t ClosingLine = TheLine->MatchingClosingBlockLineIndex - 1;
    for (; I + 1 + Count != E; ++Count, --ClosingLine) {
      const AnnotatedLine &Line = *I[Count + 1];
      const FormatToken *LineNs = Line.First->getNamespaceToken();
      if (!LineNs || LineNs->TokenText != NsToken->TokenText ||
          Line.MatchingClosingBlockLineIndex != ClosingLine ||
          Line.Last->TotalLength >= Limit)
        break;
      IndentTracker.skipLine(Line);
      Limit -= Line.Last->TotalLength;
    }
    return Count;
  }

  const FormatToken *NsToken = getMatchingNamespaceToken(*TheLine);
  unsigned Count = 0;
  size_t OpeningLine = TheLine->MatchingOpeningBlockLineIndex - 1;
  for (; I + 1 + Count != E; ++Count, --OpeningLine) {
    const AnnotatedLine &Line = *I[Count + 1];
    const FormatToken *LineNs = getMatchingNamespaceToken(Line);
    if (!LineNs || LineNs->TokenText != NsToken->TokenText ||
        Line.MatchingOpeningBlockLineIndex != OpeningLine)
      break;
    // Closing braces meet without a space: "}}".
    Line.First->SpacesRequiredBefore =
        I[Count]->Last->is(tok::right_brace) ? 0 : 1;
    IndentTracker.nextLine(Line);
  }
  return Count;
}

unsigned LineJoiner::tryMergeFunctionHeaderWithBrace(
    LineIter I, LineIter E, unsigned Limit, bool ShortFunctionsAllowed) {
  const AnnotatedLine *TheLine = *I;
  if (isLineComment(*I[1]->Last) || Limit <= 2)
    return 0;
  if (Style.ColumnLimit == 0) {
    // Not a break next to a block comment, which the input's line break
    // there decides: the layout may break there on its own, and the next
    // run would find the break and merge nothing.
    for (const FormatToken *Tok = TheLine->First; Tok; Tok = Tok->Next)
      if (Tok->MustBreakBefore && Tok->isNot(TokenType::BlockComment) &&
          !(Tok->Previous && Tok->Previous->is(TokenType::BlockComment)))
        return 0;
    // After a binary operator or a comma the brace has to break once the
    // head broke, which the layout may decide (after a template head) as
    // well as the input; the next run keeps that break and merges nothing.
    // No real function head ends so.
    if (TheLine->Last->isOneOf(TokenType::BinaryOperator, tok::comma))
      return 0;
  }
  bool EmptyBodyFollows = Style.AllowShortFunctionsOnASingleLine >=
                              SFS::Empty &&
                          isLoneToken(*I[1], tok::left_brace) && I + 2 != E &&
                          I[2]->First->is(tok::right_brace);
  if (!ShortFunctionsAllowed && !EmptyBodyFollows)
    return 0;
  // Room for " {" is kept for the brace that joins the head.
  unsigned MergedLines = tryMergeSimpleBlock(I + 1, E, Limit - 2);
  return MergedLines > 0 ? MergedLines + 1 : 0;
}

unsigned LineJoiner::tryMergeSimpleControlStatement(LineIter I, LineIter E,
                                                    unsigned Limit) {
  const AnnotatedLine *TheLine = *I;
  if (Limit == 0)
    return 0;
  if (Style.BraceWrapping.AfterControlStatement ==
          BWACS::Always &&
      I[1]->First->is(tok::left_brace) &&
      Style.AllowShortBlocksOnASingleLine == SBS::Never)
    return 0;
  if (I[1]->InPPDirective != TheLine->InPPDirective ||
      (I[1]->InPPDirective && I[1]->First->HasUnescapedNewline))
    return 0;
  // A directive that goes on after the merged line needs room for its "\".
  if (I[1]->InPPDirective && I + 2 != E && !I[2]->First->HasUnescapedNewline &&
      !I[2]->First->is(tok::end_of_file))
    Limit = Limit >= 2 ? Limit - 2 : 0;
  if (!TheLine->Last->is(tok::right_paren) ||
      1 + I[1]->Last->TotalLength > Limit)
    return 0;
  // The ')' ending the line closes the head's '(': a line that holds its
  // body already (a JavaScript statement ended by a line break, read
  // whole) takes no other.
  const FormatToken *HeadParen = TheLine->First;
  while (HeadParen && HeadParen->isNot(tok::left_paren))
    HeadParen = HeadParen->Next;
  if (TheLine->Last->MatchingParen != HeadParen)
    return 0;
  // Nor a body that begins with a comment: after the ")" the next run takes
  // the comment into the head's line.
  if (I[1]->First->isOneOf(tok::semicolon, tok::keyword_if, tok::keyword_for, tok::keyword_while) ||
      I[1]->First->is(tok::comment))
    return 0;
  if (Style.AllowShortIfStatementsOnASingleLine != SIS::Always) {
    const FormatToken *Head = firstNonCommentToken(*TheLine);
    if (Head && Head->is(tok::keyword_if) && I + 2 != E &&
        I[2]->First->is(tok::keyword_else))
      return 0;
  }
  return 1;
}

unsigned LineJoiner::tryMergeShortCaseLabels(LineIter I, LineIter E,
                                             unsigned Limit) {
  const AnnotatedLine *TheLine = *I;
  if (Limit == 0 || I + 1 == E ||
      I[1]->First->isOneOf(tok::keyword_case, tok::keyword_default))
    return 0;
  if (TheLine->Last->is(tok::left_brace) || I[1]->First->is(tok::left_brace))
    return 0;
  unsigned NumStmts = 0;
  unsigned Length = 0;
  bool EndsWithComment = false;
  bool InPPDirective = TheLine->InPPDirective;
  const unsigned Level = TheLine->Level;
  for (; NumStmts < 3; ++NumStmts) {
    if (I + 1 + NumStmts == E)
      break;
    const AnnotatedLine *Line = I[1 + NumStmts];
    if (Line->InPPDirective != InPPDirective)
      break;
    if (Line->First->isOneOf(tok::keyword_case, tok::keyword_default, tok::right_brace))
      break;
    if (Line->First->isOneOf(tok::keyword_if, tok::keyword_for, tok::keyword_switch,
                             tok::keyword_while) ||
        EndsWithComment)
      return 0;
    if (Line->First->is(tok::comment)) {
      // A comment may end the label's statements only when every line from
      // it to the next label is a comment at the label's level.
      if (Level != Line->Level)
        return 0;
      for (LineIter J = I + 2 + NumStmts; J != E; ++J) {
        const AnnotatedLine *Later = *J;
        if (Later->InPPDirective != InPPDirective)
          break;
        if (Later->First->isOneOf(tok::keyword_case, tok::keyword_default, tok::right_brace))
          break;
        if (Later->First->isNot(tok::comment) || Level != Later->Level)
          return 0;
      }
      break;
    }
    if (Line->Last->is(tok::comment))
      EndsWithComment = true;
    Length += I[1 + NumStmts]->Last->TotalLength + 1; // 1 for the space
  }
  if (NumStmts == 0 || NumStmts == 3 || Length > Limit)
    return 0;
  return NumStmts;
}

unsigned LineJoiner::tryMergeSimpleBlock(LineIter I, LineIter E,
                                         unsigned Limit) {
  // A block needs a line after its head; a head that ends the input (a
  // function head before the end of a broken file) has none.
  if (I + 1 == E)
    return 0;
  AnnotatedLine &Line = **I;

  // Step 1: heads that never take their block onto their line.
  if (Style.Language != FormatStyle::LanguageKind::Java &&
      Line.First->isOneOf(tok::at, tok::minus, tok::plus))
    return 0;
  if (Line.First->isOneOf(tok::keyword_case, tok::keyword_else))
    return 0;
  if (Line.First->Next && Line.First->Next->is(tok::keyword_else))
    return 0;
  if (Line.First->is(tok::keyword_default)) {
    const FormatToken *Tok = Line.First->getNextNonComment();
    if (Tok && Tok->is(tok::colon))
      return 0;
  }

  // Step 2: control statements follow their own switches.
  if (Line.First->isOneOf(tok::keyword_if, tok::keyword_while, tok::keyword_do, tok::keyword_try,
                          tok::keyword___try, tok::keyword_catch, tok::keyword___finally,
                          tok::keyword_for, tok::right_brace) ||
      Line.First->is(Keywords.kw___except)) {
    if (Style.AllowShortBlocksOnASingleLine == SBS::Never)
      return 0;
    const auto AfterControl = Style.BraceWrapping.AfterControlStatement;
    // A body that is not on the head's line is not merged when the kind of
    // statement may not stand on one line.
    auto BodyIsSeparate = [&]() {
      return (AfterControl == BWACS::Never &&
              !I[1]->First->is(tok::right_brace)) ||
             (AfterControl == BWACS::Always && I + 2 != E &&
              !I[2]->First->is(tok::right_brace));
    };
    const FormatToken *Head = firstNonCommentToken(Line);
    if (Style.AllowShortIfStatementsOnASingleLine == SIS::Never &&
        Head && Head->is(tok::keyword_if) && BodyIsSeparate())
      return 0;
    if (!Style.AllowShortLoopsOnASingleLine && Head &&
        Head->isOneOf(tok::keyword_while, tok::keyword_do, tok::keyword_for) &&
        BodyIsSeparate())
      return 0;
    if (Line.First->isOneOf(tok::keyword_try, tok::keyword___try, tok::keyword_catch,
                            tok::keyword___finally) ||
        Line.First->is(Keywords.kw___except))
      return 0;
  }

  // Step 3: the line ends with the block's "{".
  if (Line.Last->is(tok::left_brace)) {
    FormatToken *Tok = I[1]->First;
    const FormatToken *AfterBrace = Tok->getNextNonComment();
    if (Tok->is(tok::right_brace) && !Tok->MustBreakBefore &&
        (!AfterBrace || AfterBrace->is(tok::semicolon))) {
      // An empty block joins whatever the limit.
      Tok->CanBreakBefore = true;
      Tok->SpacesRequiredBefore = Style.SpaceInEmptyBlock ? 1 : 0;
      return 1;
    }
    if (Limit == 0)
      return 0;
    if (Line.startsWithNamespace() || startsExternCBlock(Line))
      return 0;
    // Short records are never merged.
    const FormatToken *Head = Line.First;
    while (Head->Next &&
           (Head->isOneOf(tok::keyword_typedef, tok::keyword_export, tok::keyword_default) ||
            Head->isOneOf(Keywords.kw_declare, Keywords.kw_abstract)))
      Head = Head->Next;
    if (Head->isOneOf(tok::keyword_class, tok::keyword_union, tok::keyword_struct) ||
        Head->is(Keywords.kw_interface))
      return 0;
    if (I + 2 == E || I[2]->Type == LineType::Invalid)
      return 0;
    // The block's lines stay inside the directive they are in, or outside
    // every one: a "}" after a macro's body is not the body's.
    if (I[2]->InPPDirective != Line.InPPDirective ||
        (I[2]->InPPDirective && I[2]->First->HasUnescapedNewline))
      return 0;
    if (I[2]->InPPDirective && I + 3 != E && !I[3]->First->HasUnescapedNewline &&
        !I[3]->First->is(tok::end_of_file))
      Limit = Limit >= 2 ? Limit - 2 : 0;
    if (I[1]->First->MustBreakBefore || I[2]->First->MustBreakBefore)
      return 0;
    // A comment first in the block would follow the "{" on its line, where
    // the next run takes it into the head's line and merges nothing.
    if (I[1]->First->is(tok::comment))
      return 0;
    if (I[1]->Last->TotalLength + I[2]->Last->TotalLength + 2 > Limit)
      return 0;
    if (isLineComment(*I[1]->Last))
      return 0;
    // Without a column limit a "}" after a binary operator has to break
    // once the body broke; the next run keeps that break and merges
    // nothing.
    if (Style.ColumnLimit == 0 && I[1]->Last->is(TokenType::BinaryOperator))
      return 0;
    for (const FormatToken *T = I[1]->First; T; T = T->Next)
      if (T->is(tok::left_brace) && T->BlockKind != BraceBlockKind::BracedInit)
        return 0;
    const FormatToken *Closer = I[2]->First;
    if (Closer->is(tok::right_brace) &&
        !(Closer->Next && Closer->Next->is(tok::keyword_else))) {
      if (isLoneToken(Line, tok::left_brace) &&
          Style.BraceWrapping.AfterControlStatement ==
              BWACS::MultiLine)
        return 0;
      return 2;
    }
    return 0;
  }

  // Step 4: the block's "{" stands on the next line.
  if (I[1]->First->is(tok::left_brace)) {
    if (isLineComment(*I[1]->Last) || Limit <= 2)
      return 0;
    if (Style.ColumnLimit == 0)
      for (const FormatToken *Tok = Line.First; Tok; Tok = Tok->Next)
        if (Tok->MustBreakBefore)
          return 0;
    if (Style.AllowShortBlocksOnASingleLine != SBS::Never ||
        (isLoneToken(*I[1], tok::left_brace) && I + 2 != E &&
         I[2]->First->is(tok::right_brace))) {
      unsigned MergedLines = tryMergeSimpleBlock(I + 1, E, Limit - 2);
      return MergedLines > 0 ? MergedLines + 1 : 0;
    }
  }
  return 0;
}

unsigned LineJoiner::tryMergeShortDirective(LineIter I, LineIter E,
                                            unsigned Limit) {
  if (Limit == 0)
    return 0;
  if (I + 2 != E && continuesDirective(*I[2]))
    return 0;
  // A comment starting the line stays there: joined, it would be a
  // trailing comment of the line above, spaced as one only by the next
  // run, and the code after it would start the next line there.
  if (I[1]->First->is(tok::comment))
    return 0;
  if (1 + I[1]->Last->TotalLength > Limit)
    return 0;
  return 1;
}

const FormatToken *
LineJoiner::getMatchingNamespaceToken(const AnnotatedLine &Line) const {
  if (!Line.startsWith(tok::right_brace))
    return nullptr;
  size_t Opening = Line.MatchingOpeningBlockLineIndex;
  // An index at or past the end of the list counts as none.
  if (Opening >= AnnotatedLines.size())
    return nullptr;
  return AnnotatedLines[Opening]->First->getNamespaceToken();
}

void LineJoiner::join(AnnotatedLine &A, const AnnotatedLine &B) {
  if (B.Affected)
    A.Affected = true;
  // The joined line is laid out for good when both parts are.
  if (A.KnownFinalized < 0 || B.KnownFinalized < 0)
    A.KnownFinalized = -1;
  else
    A.KnownFinalized = A.KnownFinalized && B.KnownFinalized;
  A.Last->Next = B.First;
  B.First->Previous = A.Last;
  B.First->JoinedToPrevious = true;
  B.First->CanBreakBefore = true;
  // Only laying the line out reads the lengths, and every run computes
  // them afresh before: a line laid out for good keeps B's tokens as they
  // are.
  if (A.KnownFinalized == 1) {
    A.Last = B.Last;
    return;
  }
  // Lengths as they stand when the join starts.
  unsigned LengthA = A.Last->TotalLength + B.First->SpacesRequiredBefore;
  for (FormatToken *Tok = B.First; Tok; Tok = Tok->Next) {
    Tok->TotalLength += LengthA;
    A.Last = Tok;
  }
}

} // namespace format
} // namespace quorl
