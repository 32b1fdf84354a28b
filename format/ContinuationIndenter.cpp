//===- ContinuationIndenter.cpp - Laying out one line ---------------------===//
//
// The state records and their orders, the break questions, placing a token
// on the current or a new line, and the end-of-token handling of long and
// multi-line tokens.
//
//===----------------------------------------------------------------------===//

#include "format/ContinuationIndenter.h"

#include "basic/SourceManager.h"
#include "format/AnnotatedLine.h"
#include "format/BreakableToken.h"
#include "format/Format.h"
#include "format/UnwrappedLineParser.h"
#include "format/WhitespaceManager.h"
#include "support/raw_ostream.h"
#include "tooling/ApplyReplacements.h"

#include <algorithm>
#include <cassert>

namespace quorl {
namespace format {

using oxil::Optional;
using oxil::StringRef;

using LK = FormatStyle::LanguageKind;
using BAS = FormatStyle::BracketAlignmentStyle;
using BCIS = FormatStyle::BreakConstructorInitializersStyle;
using BILS = FormatStyle::BreakInheritanceListStyle;
using BOS = FormatStyle::BinaryOperatorStyle;
using BS = FormatStyle::BraceBreakingStyle;
using BTDS = FormatStyle::BreakTemplateDeclarationsStyle;
using PPDIS = FormatStyle::PPDirectiveIndentStyle;
using RTBS = FormatStyle::ReturnTypeBreakingStyle;
using SFS = FormatStyle::ShortFunctionStyle;
using UT = FormatStyle::UseTabStyle;
using BPS = FormatStyle::BinPackStyle;

//===----------------------------------------------------------------------===//
// Small predicates
//===----------------------------------------------------------------------===//

static bool isBlock(const FormatToken &Tok) {
  return Tok.BlockKind == BraceBlockKind::Block;
}

static bool isBracedInit(const FormatToken &Tok) {
  return Tok.BlockKind == BraceBlockKind::BracedInit;
}

static bool isProtoLike(const FormatStyle &Style) {
  return Style.Language == LK::Proto || Style.Language == LK::TextProto;
}

static bool isCppOrObjC(const FormatStyle &Style) {
  return Style.Language == LK::Cpp || Style.Language == LK::ObjC;
}

/// Whether Tok is a trailing comment that the operands after it do not
/// line up with. A one-line block comment counts as an operand there: the
/// layout may break after one the input does not, and the next run,
/// reading it as trailing, must lay out alike.
static bool endsLineAsTrailingComment(const FormatToken &Tok) {
  return Tok.isTrailingComment() &&
         (Tok.isNot(TokenType::BlockComment) || Tok.IsMultiline);
}

/// Current itself, or the first later token that is no comment (Current
/// when there is none).
static const FormatToken &nextNonComment(const FormatToken &Current) {
  if (Current.isNot(tok::comment))
    return Current;
  const FormatToken *Next = Current.getNextNonComment();
  return Next ? *Next : Current;
}

static bool startsSegmentOfBuilderTypeCall(const FormatToken &Tok) {
  return Tok.isMemberAccess() && Tok.Previous && Tok.Previous->closesScope();
}

static bool startsNextParameter(const FormatToken &Current,
                                const FormatStyle &Style) {
  const FormatToken &Previous = *Current.Previous;
  if (Current.is(TokenType::CtorInitializerComma) &&
      Style.BreakConstructorInitializers == BCIS::BeforeComma)
    return true;
  if (Style.Language == LK::Proto && Current.is(TokenType::SelectorName))
    return true;
  return Previous.is(tok::comma) && !Current.isTrailingComment() &&
         !(Previous.is(TokenType::CtorInitializerComma) &&
           Style.BreakConstructorInitializers == BCIS::BeforeComma) &&
         !(Previous.is(TokenType::InheritanceComma) &&
           Style.BreakInheritanceList == BILS::BeforeComma);
}

static bool opensProtoMessageField(const FormatToken &Tok,
                                   const FormatStyle &Style) {
  return Tok.is(tok::less) &&
         (Style.Language == LK::TextProto ||
          (Style.Language == LK::Proto &&
           (Tok.NestingLevel > 0 ||
            (Tok.Previous && Tok.Previous->is(tok::equal)))));
}

/// A block's closing brace, or a closer directly after one.
static bool closesScopeAfterBlock(const FormatToken &Tok) {
  if (isBlock(Tok))
    return true;
  if (Tok.closesScope())
    return Tok.Previous && closesScopeAfterBlock(*Tok.Previous);
  return false;
}

/// The width from Tok to the end of the unbreakable run after its matching
/// bracket. A nested braced list whose level breaks before its closing
/// brace ends the run at that brace.
static unsigned getLengthToMatchingParen(const FormatToken &Tok,
                                         const ParenStack &Stack) {
  if (!Tok.MatchingParen)
    return 0;
  const FormatToken *End = Tok.MatchingParen;
  // The search position only moves down over the whole walk.
  ParenStack::Cursor Position(Stack);
  auto FindParenState = [&](const FormatToken *Opener) -> const ParenState * {
    while (Position.get() && Position.get()->Tok != Opener)
      Position.next();
    return Position.get();
  };
  for (; End->Next && !End->Next->CanBreakBefore; End = End->Next) {
    const FormatToken *Next = End->Next;
    if (!Next->closesScope() || !Next->MatchingParen)
      continue;
    const FormatToken *Opener = Next->MatchingParen;
    if (Opener->isOneOf(tok::left_brace, TokenType::ArrayInitializerLSquare,
                        tok::less)) {
      const ParenState *State = FindParenState(Opener);
      if (State && State->BreakBeforeClosingBrace)
        break;
    }
  }
  return End->TotalLength - Tok.TotalLength + 1;
}

static unsigned getLengthToNextOperator(const FormatToken &Tok,
                                        unsigned ColumnLimit) {
  if (!Tok.NextOperator)
    return 0;
  unsigned Length = Tok.NextOperator->TotalLength - Tok.TotalLength;
  // A comment the input starts a line with counts its own width, not a
  // line's: where the layout breaks before a comment it found mid-line,
  // the next run finds it starting a line, and must measure the same.
  for (const FormatToken *T = Tok.Next; T && T != Tok.NextOperator;
       T = T->Next)
    if (T->is(TokenType::BlockComment) && T->MustBreakBefore &&
        T->NewlinesBefore > 0 && !T->IsMultiline &&
        T->Previous->Children.empty())
      Length = Length - ColumnLimit + T->ColumnWidth + T->SpacesRequiredBefore;
  return Length;
}

//===----------------------------------------------------------------------===//
// State orders
//===----------------------------------------------------------------------===//

int ParenState::compare(const ParenState &Other) const {
  // A column decides by its value, a flag in favour of the side that has
  // it set.
  auto Column = [](unsigned A, unsigned B) { return A < B ? -1 : 1; };
  auto Flag = [](bool A) { return A ? -1 : 1; };
  if (Indent != Other.Indent)
    return Column(Indent, Other.Indent);
  if (LastSpace != Other.LastSpace)
    return Column(LastSpace, Other.LastSpace);
  if (NestedBlockIndent != Other.NestedBlockIndent)
    return Column(NestedBlockIndent, Other.NestedBlockIndent);
  if (FirstLessLess != Other.FirstLessLess)
    return Column(FirstLessLess, Other.FirstLessLess);
  if (BreakBeforeClosingBrace != Other.BreakBeforeClosingBrace)
    return Flag(BreakBeforeClosingBrace);
  if (QuestionColumn != Other.QuestionColumn)
    return Column(QuestionColumn, Other.QuestionColumn);
  if (AvoidBinPacking != Other.AvoidBinPacking)
    return Flag(AvoidBinPacking);
  if (BreakBeforeParameter != Other.BreakBeforeParameter)
    return Flag(BreakBeforeParameter);
  if (NoLineBreak != Other.NoLineBreak)
    return Flag(NoLineBreak);
  if (LastOperatorWrapped != Other.LastOperatorWrapped)
    return Flag(LastOperatorWrapped);
  if (ColonPos != Other.ColonPos)
    return Column(ColonPos, Other.ColonPos);
  if (StartOfFunctionCall != Other.StartOfFunctionCall)
    return Column(StartOfFunctionCall, Other.StartOfFunctionCall);
  if (StartOfArraySubscripts != Other.StartOfArraySubscripts)
    return Column(StartOfArraySubscripts, Other.StartOfArraySubscripts);
  if (CallContinuation != Other.CallContinuation)
    return Column(CallContinuation, Other.CallContinuation);
  if (VariablePos != Other.VariablePos)
    return Column(VariablePos, Other.VariablePos);
  if (ContainsLineBreak != Other.ContainsLineBreak)
    return Flag(ContainsLineBreak);
  if (ContainsUnwrappedBuilder != Other.ContainsUnwrappedBuilder)
    return Flag(ContainsUnwrappedBuilder);
  if (NestedBlockInlined != Other.NestedBlockInlined)
    return Flag(NestedBlockInlined);
  return 0;
}

uint64_t ParenState::equivalenceHash() const {
  // Exactly the fields compare() looks at, so that equivalent levels agree.
  uint64_t Flags = uint64_t(BreakBeforeClosingBrace) |
                   uint64_t(AvoidBinPacking) << 1 |
                   uint64_t(BreakBeforeParameter) << 2 |
                   uint64_t(NoLineBreak) << 3 |
                   uint64_t(LastOperatorWrapped) << 4 |
                   uint64_t(ContainsLineBreak) << 5 |
                   uint64_t(ContainsUnwrappedBuilder) << 6 |
                   uint64_t(NestedBlockInlined) << 7;
  uint64_t H = Flags;
  for (uint64_t Field :
       {uint64_t(Indent), uint64_t(LastSpace), uint64_t(NestedBlockIndent),
        uint64_t(FirstLessLess), uint64_t(QuestionColumn), uint64_t(ColonPos),
        uint64_t(StartOfFunctionCall), uint64_t(StartOfArraySubscripts),
        uint64_t(CallContinuation), uint64_t(VariablePos)})
    H = (H ^ Field) * 0x9E3779B97F4A7C15ULL;
  return H;
}

bool LineState::operator<(const LineState &Other) const {
  if (NextToken != Other.NextToken)
    return NextToken < Other.NextToken;
  if (Column != Other.Column)
    return Column < Other.Column;
  if (LineContainsContinuedForLoopSection !=
      Other.LineContainsContinuedForLoopSection)
    return LineContainsContinuedForLoopSection;
  if (NoContinuation != Other.NoContinuation)
    return NoContinuation;
  if (StartOfLineLevel != Other.StartOfLineLevel)
    return StartOfLineLevel < Other.StartOfLineLevel;
  if (LowestLevelOnLine != Other.LowestLevelOnLine)
    return LowestLevelOnLine < Other.LowestLevelOnLine;
  if (StartOfStringLiteral != Other.StartOfStringLiteral)
    return StartOfStringLiteral < Other.StartOfStringLiteral;
  if (IgnoreStackForComparison || Other.IgnoreStackForComparison)
    return false;
  return Stack.compare(Other.Stack) < 0;
}

//===----------------------------------------------------------------------===//
// Raw-string styles
//===----------------------------------------------------------------------===//

RawStringFormatStyleManager::RawStringFormatStyleManager(
    const FormatStyle &CodeStyle) {
  for (const FormatStyle::RawStringFormat &RawStringFormat :
       CodeStyle.RawStringFormats) {
    Optional<FormatStyle> LanguageStyle =
        CodeStyle.GetLanguageStyle(RawStringFormat.Language);
    if (!LanguageStyle) {
      FormatStyle PredefinedStyle;
      if (!getPredefinedStyle(RawStringFormat.BasedOnStyle,
                              RawStringFormat.Language, &PredefinedStyle)) {
        PredefinedStyle = getOXILStyle(RawStringFormat.Language);
        PredefinedStyle.Language = RawStringFormat.Language;
      }
      LanguageStyle = PredefinedStyle;
    }
    LanguageStyle->ColumnLimit = CodeStyle.ColumnLimit;
    // A key already present keeps its first style.
    for (StringRef Delimiter : RawStringFormat.Delimiters)
      DelimiterStyle.try_emplace(Delimiter, *LanguageStyle);
    for (StringRef EnclosingFunction : RawStringFormat.EnclosingFunctions)
      EnclosingFunctionStyle.try_emplace(EnclosingFunction, *LanguageStyle);
  }
}

Optional<FormatStyle>
RawStringFormatStyleManager::getDelimiterStyle(StringRef Delimiter) const {
  auto It = DelimiterStyle.find(Delimiter);
  if (It == DelimiterStyle.end())
    return oxil::None;
  return It->second;
}

Optional<FormatStyle> RawStringFormatStyleManager::getEnclosingFunctionStyle(
    StringRef EnclosingFunction) const {
  auto It = EnclosingFunctionStyle.find(EnclosingFunction);
  if (It == EnclosingFunctionStyle.end())
    return oxil::None;
  return It->second;
}

Optional<StringRef> getRawStringDelimiter(StringRef TokenText) {
  if (TokenText.size() < 5 || !TokenText.startswith("R\"") ||
      !TokenText.endswith("\""))
    return oxil::None;
  // Delimiters have at most 16 characters, so "(" is among the first 19.
  size_t LParenPos = TokenText.substr(0, 19).find('(');
  if (LParenPos == StringRef::npos)
    return oxil::None;
  StringRef Delimiter = TokenText.substr(2, LParenPos - 2);
  size_t RParenPos = TokenText.size() - Delimiter.size() - 2;
  if (TokenText[RParenPos] != ')')
    return oxil::None;
  if (!TokenText.substr(RParenPos + 1).startswith(Delimiter))
    return oxil::None;
  return Delimiter;
}

//===----------------------------------------------------------------------===//
// The indenter
//===----------------------------------------------------------------------===//

ContinuationIndenter::ContinuationIndenter(const FormatStyle &Style,
                                           const AdditionalKeywords &Keywords,
                                           const SourceManager &SourceMgr,
                                           WhitespaceManager &Whitespaces,
                                           encoding::Encoding Encoding,
                                           bool BinPackInconclusiveFunctions)
    : Style(Style), Keywords(Keywords), SourceMgr(SourceMgr),
      Whitespaces(Whitespaces), Encoding(Encoding),
      BinPackInconclusiveFunctions(BinPackInconclusiveFunctions),
      CommentPragmasRegex(Style.CommentPragmas) {}

ContinuationIndenter::~ContinuationIndenter() = default;

unsigned ContinuationIndenter::getColumnLimit(const LineState &State) const {
  // Leave room for the backslash that continues a directive.
  return Style.ColumnLimit - (State.Line->InPPDirective ? 2 : 0);
}

LineState ContinuationIndenter::getInitialState(unsigned FirstIndent,
                                                unsigned FirstStartColumn,
                                                const AnnotatedLine *Line,
                                                bool DryRun) {
  LineState State;
  State.FirstIndent = FirstIndent;
  if (FirstStartColumn && Line->First->NewlinesBefore == 0)
    State.Column = FirstStartColumn;
  else
    State.Column = FirstIndent;
  // With the indent after the hash, the hash itself stays in column 0.
  if (Style.IndentPPDirectives == PPDIS::AfterHash &&
      (Line->Type == LineType::PreprocessorDirective ||
       Line->Type == LineType::Import))
    State.Column = 0;
  State.Line = Line;
  State.NextToken = Line->First;
  State.Stack.push_back(ParenState(/*Tok=*/nullptr, FirstIndent, FirstIndent,
                                   /*AvoidBinPacking=*/false,
                                   /*NoLineBreak=*/false));
  State.LineContainsContinuedForLoopSection = false;
  State.NoContinuation = false;
  State.StartOfStringLiteral = 0;
  State.StartOfLineLevel = 0;
  State.LowestLevelOnLine = 0;
  State.IgnoreStackForComparison = false;

  if (Style.Language == LK::TextProto) {
    // Text protos put every field of the top level on its own line.
    ParenState &Base = State.Stack.back();
    Base.AvoidBinPacking = true;
    Base.BreakBeforeParameter = true;
    Base.AlignColons = false;
  }

  moveStateToNextToken(State, DryRun, /*Newline=*/false);
  return State;
}

bool ContinuationIndenter::canBreak(const LineState &State) {
  const FormatToken &Current = *State.NextToken;
  const FormatToken &Previous = *Current.Previous;
  const ParenState &Top = State.Stack.back();
  assert(&Previous == Current.Previous);

  // 1. No break where the annotator forbids one, except before the closing
  //    brace of a level that breaks before it.
  if (!Current.CanBreakBefore &&
      !(Top.BreakBeforeClosingBrace &&
        Current.closesBlockOrBlockTypeList(Style)))
    return false;

  // 2. The opening brace of a nested braced list stays with its first
  //    element.
  if (!Current.MustBreakBefore && Previous.is(tok::left_brace) &&
      Previous.isNot(TokenType::DictLiteral) && isBracedInit(Previous) &&
      Previous.Previous &&
      Previous.Previous->isOneOf(tok::left_paren, tok::left_brace, tok::comma))
    return false;

  // 3. No break right after an opener when the line already went back to a
  //    level below the one it started at.
  if (Previous.opensScope() && Previous.isNot(tok::left_brace) &&
      State.LowestLevelOnLine < State.StartOfLineLevel &&
      State.LowestLevelOnLine < Current.NestingLevel)
    return false;

  // 4. A builder-type call kept on one line stays so.
  if (Current.isMemberAccess() && Top.ContainsUnwrappedBuilder)
    return false;

  // 5. Blocks inlined among several nested blocks keep their brace.
  if (Previous.is(tok::left_brace) && State.Stack.size() > 1 &&
      State.Stack.beforeBack().NestedBlockInlined &&
      State.Stack.beforeBack().HasMultipleNestedBlocks)
    return false;

  // 6. No break after a return type shorter than 6 columns.
  if (Current.is(TokenType::FunctionDeclarationName) && State.Column < 6 &&
      Style.AlwaysBreakAfterReturnType == RTBS::None)
    return false;

  // 7. Inside an operand that must stay whole, only operators and commas
  //    may start a line. A comment that must start one (a line comment
  //    continuing the section at the end of the line) is no part of the
  //    operand: forbidding its break would force the operator to wrap.
  if (!Current.isOneOf(TokenType::BinaryOperator, tok::comma) &&
      !(Current.is(tok::comment) &&
        (Current.MustBreakBefore || Current.is(TokenType::BlockComment))) &&
      Top.NoLineBreakInOperand)
    return false;

  // 8. Never right after the "[" of an Objective-C message.
  if (Previous.is(tok::left_bracket) && Previous.is(TokenType::ObjCMethodExpr))
    return false;

  // 9. Otherwise as the level allows; a line comment that must start its
  //    line is no part of the level either (see 7).
  return !Top.NoLineBreak ||
         (Current.is(TokenType::LineComment) && Current.MustBreakBefore);
}

bool ContinuationIndenter::mustBreak(const LineState &State) {
  const FormatToken &Current = *State.NextToken;
  const FormatToken &Previous = *Current.Previous;
  const ParenState &Top = State.Stack.back();

  // 1. Forced by the annotator, or an inline-assembly colon. Not a first
  //    colon whose parentheses fit on the line from it: a line that fits
  //    keeps its colons, and the next run may find these parentheses on a
  //    line that fits (the annotation of "M(x : y) z" broken off after it).
  if (Current.MustBreakBefore)
    return true;
  if (Current.is(TokenType::InlineAsmColon)) {
    if (Style.ColumnLimit == 0 || Top.ContainsLineBreak)
      return true;
    const FormatToken *Opener = &Current;
    for (int Depth = 0; Opener; Opener = Opener->Previous) {
      if (Opener->closesScope())
        ++Depth;
      else if (Opener->opensScope() && Depth-- == 0)
        break;
    }
    const FormatToken *Closer = Opener ? Opener->MatchingParen : nullptr;
    if (!Closer || State.Column + Closer->TotalLength -
                           Previous.TotalLength >
                       Style.ColumnLimit)
      return true;
  }
  // No JavaScript break is forced where the next run would insert a
  // semicolon: it would end the statement there.
  if (Style.Language == LK::JavaScript && !Current.CanBreakBefore &&
      Current.isNot(tok::comment) && Current.getPreviousNonComment() &&
      jsBreakEndsStatement(Keywords, Current.getPreviousNonComment(), &Current,
                           /*LineHasAt=*/false))
    return false;

  // 2. The closing brace of a level that breaks before it.
  if (Top.BreakBeforeClosingBrace && Current.closesBlockOrBlockTypeList(Style))
    return true;

  // 3. Each section of a broken for-loop head on its own line.
  if (Previous.is(tok::semicolon) && State.LineContainsContinuedForLoopSection)
    return true;

  // 4. Objective-C selectors with a block argument.
  if (Style.Language == LK::ObjC && Current.ObjCSelectorNameParts > 1 &&
      Current.startsSequence(TokenType::SelectorName, tok::colon, tok::caret))
    return true;

  // 5. A new parameter (or ternary branch) on a level that breaks before
  //    parameters. Comments that end the line stay on it: broken off after
  //    a ';', they would start a line of their own in the next run.
  if ((startsNextParameter(Current, Style) || Previous.is(tok::semicolon) ||
       (Previous.is(TokenType::TemplateCloser) &&
        Current.is(TokenType::StartOfName) && isCppOrObjC(Style) &&
        (Previous.NestingLevel == 1 || Style.BinPackParameters)) ||
       (Style.BreakBeforeTernaryOperators &&
        Current.is(TokenType::ConditionalExpr) &&
        Previous.isNot(tok::question)) ||
       (!Style.BreakBeforeTernaryOperators &&
        Previous.is(TokenType::ConditionalExpr))) &&
      Top.BreakBeforeParameter && !Current.isTrailingComment() &&
      !(Current.is(tok::comment) && !Current.getNextNonComment()) &&
      !Current.isOneOf(tok::right_paren, tok::right_brace))
    return true;

  // 6. A dictionary, array or proto message that does not fit.
  if (((Previous.is(tok::left_brace) && Previous.is(TokenType::DictLiteral)) ||
       (Previous.is(TokenType::ArrayInitializerLSquare) &&
        Previous.ParameterCount > 1) ||
       opensProtoMessageField(Previous, Style)) &&
      Style.ColumnLimit > 0 &&
      State.Column + getLengthToMatchingParen(Previous, State.Stack) >
          getColumnLimit(State) + 1)
    return true;

  // 7. A constructor-initializer colon when the initializers do not fit or
  //    the level breaks before parameters.
  //    Comments continuing the section at the line's end are no part of
  //    what must fit: the line breaks before them in any layout.
  const FormatToken &ColonCandidate =
      Style.BreakConstructorInitializers == BCIS::AfterColon ? Previous
                                                             : Current;
  const FormatToken *InitializersEnd = State.Line->Last;
  while (InitializersEnd != &Current && InitializersEnd->MustBreakBefore &&
         InitializersEnd->is(TokenType::LineComment) &&
         InitializersEnd->Previous &&
         InitializersEnd->Previous->is(TokenType::LineComment))
    InitializersEnd = InitializersEnd->Previous;
  if (ColonCandidate.is(TokenType::CtorInitializerColon) &&
      (State.Column + InitializersEnd->TotalLength - Previous.TotalLength >
           getColumnLimit(State) ||
       Top.BreakBeforeParameter) &&
      (Style.AllowShortFunctionsOnASingleLine != SFS::All ||
       Style.BreakConstructorInitializers != BCIS::BeforeColon ||
       Style.ColumnLimit != 0))
    return true;

  // 8. The first selector part of an Objective-C method declaration.
  if (Current.is(TokenType::ObjCMethodExpr) &&
      Previous.isNot(TokenType::SelectorName) &&
      State.Line->startsWith(TokenType::ObjCMethodSpecifier))
    return true;

  // 9. Further selector parts once one broke.
  if (Current.is(TokenType::SelectorName) && Previous.isNot(tok::at) &&
      Top.ObjCSelectorNameFound && Top.BreakBeforeParameter)
    return true;

  unsigned NewLineColumn = getNewLineColumn(State);

  // 10. A member access whose segment would run past the limit.
  if (Current.isMemberAccess() && Style.ColumnLimit != 0 &&
      State.Column + getLengthToNextOperator(Current, Style.ColumnLimit) >
          Style.ColumnLimit &&
      (State.Column > NewLineColumn ||
       Current.NestingLevel < State.StartOfLineLevel))
    return true;

  // 11. Builder-type call chains break at every segment once one broke.
  if (startsSegmentOfBuilderTypeCall(Current) &&
      (Top.CallContinuation != 0 || Top.BreakBeforeParameter) &&
      !(State.Column <= NewLineColumn && Style.Language == LK::JavaScript) &&
      !(closesScopeAfterBlock(Previous) && State.Column <= NewLineColumn))
    return true;

  // 12. After a template declaration whose level breaks before parameters.
  if (Previous.ClosesTemplateDeclaration && Top.BreakBeforeParameter &&
      Current.CanBreakBefore)
    return true;

  // 13. The rules below only apply when a break moves Current to the left.
  if (State.Column <= NewLineColumn)
    return false;

  // 14. Multi-line strings start on a line of their own.
  if (Style.AlwaysBreakBeforeMultilineStrings &&
      (NewLineColumn == State.FirstIndent + Style.ContinuationIndentWidth ||
       Previous.is(tok::comma) || Current.NestingLevel < 2) &&
      !Previous.isOneOf(tok::keyword_return, tok::less_less, tok::at,
                        Keywords.kw_dollar) &&
      !Previous.isOneOf(TokenType::ConditionalExpr,
                        TokenType::InlineAsmColon) &&
      nextIsMultilineString(State))
    return true;

  // 15. After a binary operator on a level that breaks before parameters.
  if (Previous.is(TokenType::BinaryOperator) && Current.CanBreakBefore) {
    const FormatToken *BeforePrevious = Previous.Previous;
    prec::Level Precedence = Previous.getPrecedence();
    bool IsComparison =
        (Precedence == prec::Equality || Precedence == prec::Relational ||
         Precedence == prec::Spaceship) &&
        BeforePrevious && BeforePrevious->isNot(TokenType::BinaryOperator);
    bool LHSIsBinaryExpr =
        BeforePrevious && BeforePrevious->EndsBinaryExpression;
    if ((!IsComparison || LHSIsBinaryExpr) && !Current.isTrailingComment() &&
        Precedence != prec::Assignment && Top.BreakBeforeParameter)
      return true;
  }
  // 16. Before a binary operator on such a level.
  else if (Current.is(TokenType::BinaryOperator) && Current.CanBreakBefore &&
           Top.BreakBeforeParameter)
    return true;

  // 17. The first "<<" of a level that breaks before parameters.
  if (Current.is(tok::less_less) &&
      Current.isNot(TokenType::OverloadedOperator) &&
      Top.BreakBeforeParameter && Top.FirstLessLess == 0)
    return true;

  // 18. After template declarations and annotations at the top level; in a
  //     line that may end an unbraced body, after an annotation only where
  //     a break may stand.
  if (Current.NestingLevel == 0 && !Current.isTrailingComment()) {
    if (Previous.ClosesTemplateDeclaration)
      return Style.AlwaysBreakTemplateDeclarations != BTDS::No;
    if (Previous.is(TokenType::FunctionAnnotationRParen) &&
        (Current.CanBreakBefore || !State.Line->EndsUnbracedBody))
      return true;
    if (Previous.is(TokenType::LeadingJavaAnnotation) &&
        Current.isNot(tok::left_paren) &&
        Current.isNot(TokenType::LeadingJavaAnnotation))
      return true;
  }

  // 19. A function name after a broken return type, where a break may
  //     stand (in JavaScript none where the next run would end the
  //     statement).
  if (((Current.is(TokenType::FunctionDeclarationName) &&
        !(Style.Language == LK::CSharp &&
          Style.AlwaysBreakAfterReturnType == RTBS::None)) ||
       (Current.is(tok::keyword_operator) &&
        Previous.isNot(tok::colon_colon))) &&
      Previous.isNot(tok::keyword_template) && Top.BreakBeforeParameter &&
      Current.CanBreakBefore)
    return true;

  // 20. A block's contents never start on the brace's line.
  if (Style.ColumnLimit != 0 && Previous.is(tok::left_brace) &&
      isBlock(Previous) && !Current.isOneOf(tok::right_brace, tok::comment))
    return true;

  // 21. A stream of output lines breaks after each line end.
  if (Current.is(tok::less_less) &&
      ((Previous.is(tok::identifier) && Previous.TokenText == "endl") ||
       (Previous.Tok.isLiteral() &&
        (Previous.TokenText.endswith("\\n\"") ||
         Previous.TokenText == "'\\n'"))))
    return true;

  // 22. After a block comment of several lines.
  if (Previous.is(TokenType::BlockComment) && Previous.IsMultiline)
    return true;

  // 23. Otherwise as the state asks.
  return State.NoContinuation;
}

bool ContinuationIndenter::nextIsMultilineString(const LineState &State) {
  const FormatToken &Current = *State.NextToken;
  if (!Current.isStringLiteral() ||
      Current.is(TokenType::ImplicitStringLiteral))
    return false;
  // Raw strings never count.
  if (Current.TokenText.startswith("R\""))
    return false;
  if (Current.IsMultiline)
    return true;
  const FormatToken *Next = Current.getNextNonComment();
  if (Next && Next->isStringLiteral())
    return true;
  return Style.ColumnLimit != 0 && Style.BreakStringLiterals &&
         State.Column + Current.ColumnWidth + Current.UnbreakableTailLength >
             Style.ColumnLimit;
}

unsigned ContinuationIndenter::addTokenToState(LineState &State, bool Newline,
                                               bool DryRun,
                                               unsigned ExtraSpaces) {
  const FormatToken &Current = *State.NextToken;
  State.NoContinuation = false;

  // Pieces of an include path and the like keep their input spacing.
  if (Current.keepsInputSpacing()) {
    unsigned EndColumn =
        SourceMgr.getSpellingColumnNumber(Current.WhitespaceRange.getEnd());
    if (Current.LastNewlineOffset != 0) {
      State.Column = EndColumn - 1;
      // After a line break of the input (its line went on past a directive)
      // it starts a line as a break would: the levels must know, as they do
      // where a comment before it broke the line instead.
      if (Current.HasUnescapedNewline) {
        State.Stack.back().ContainsLineBreak = true;
        startLineAtLevel(State, Current.getPreviousNonComment());
      }
    } else {
      unsigned StartColumn = SourceMgr.getSpellingColumnNumber(
          Current.WhitespaceRange.getBegin());
      State.Column += EndColumn - StartColumn;
    }
    moveStateToNextToken(State, DryRun, /*Newline=*/false);
    return 0;
  }

  unsigned Penalty = 0;
  if (Newline)
    Penalty = addTokenOnNewLine(State, DryRun);
  else
    addTokenOnCurrentLine(State, DryRun, ExtraSpaces);
  return moveStateToNextToken(State, DryRun, Newline) + Penalty;
}

void ContinuationIndenter::addTokenOnCurrentLine(LineState &State, bool DryRun,
                                                 unsigned ExtraSpaces) {
  FormatToken &Current = *State.NextToken;
  const FormatToken &Previous = *State.NextToken->Previous;
  ParenState &Top = State.Stack.back();

  // 1. Remember where the declared variable starts, for later declarators.
  if (Current.is(tok::equal) &&
      (State.Line->First->is(tok::keyword_for) || Current.NestingLevel == 0) &&
      Top.VariablePos == 0) {
    Top.VariablePos = State.Column;
    for (const FormatToken *Tok = &Previous;
         Tok && Top.VariablePos >= Tok->ColumnWidth; Tok = Tok->Previous) {
      Top.VariablePos -= Tok->ColumnWidth;
      if (Tok->SpacesRequiredBefore != 0)
        break;
    }
    if (Previous.PartOfMultiVariableDeclStmt)
      Top.LastSpace = Top.VariablePos;
  }

  // 2. The spaces, and the indentation after the hash of a directive.
  unsigned Spaces = Current.SpacesRequiredBefore + ExtraSpaces;
  int PPColumnCorrection = 0;
  if (Style.IndentPPDirectives == PPDIS::AfterHash && Previous.is(tok::hash) &&
      State.FirstIndent > 0 &&
      (State.Line->Type == LineType::PreprocessorDirective ||
       State.Line->Type == LineType::Import)) {
    Spaces += State.FirstIndent;
    // With tabs the hash column counts as part of the indentation.
    if (Style.UseTab != UT::Never)
      PPColumnCorrection = -1;
  }

  // 3. Record.
  if (!DryRun)
    Whitespaces.replaceWhitespace(Current, /*Newlines=*/0, Spaces,
                                  State.Column + Spaces + PPColumnCorrection);

  // 4. Inheritance lists broken around their colon keep the rest together.
  if ((Style.BreakInheritanceList == BILS::BeforeComma &&
       Current.is(TokenType::InheritanceColon)) ||
      (Style.BreakInheritanceList == BILS::AfterColon &&
       Previous.is(TokenType::InheritanceColon)))
    Top.NoLineBreak = true;

  // 5. The first selector part fixes the colon column.
  if (Current.is(TokenType::SelectorName) && !Top.ObjCSelectorNameFound) {
    if (Current.LongestObjCSelectorName == 0)
      Top.AlignColons = false;
    else
      Top.ColonPos =
          std::max(std::max(State.FirstIndent + Style.ContinuationIndentWidth,
                            Top.Indent) +
                       Current.LongestObjCSelectorName,
                   State.Column + Spaces + Current.ColumnWidth);
  }

  // 6. With AlwaysBreak, arguments that do not start after the opener's
  //    line break may not break later.
  if (Style.AlignAfterOpenBracket == BAS::AlwaysBreak &&
      (Previous.isOneOf(tok::left_paren, tok::left_bracket,
                        TokenType::TemplateOpener) ||
       (Previous.is(tok::left_brace) && !isBlock(Previous) &&
        Style.Cpp11BracedListStyle)) &&
      State.Column > getNewLineColumn(State) &&
      (!Previous.Previous ||
       !Previous.Previous->isOneOf(tok::keyword_for, tok::keyword_while,
                                   tok::keyword_switch)) &&
      !Current.FakeLParens.empty() &&
      Current.FakeLParens.back() > prec::Unknown)
    Top.NoLineBreak = true;

  // 7. Inside a template-string substitution.
  if (Previous.is(TokenType::TemplateString) && Previous.opensScope())
    Top.NoLineBreak = true;

  // 8. Align later lines of the level after the opener.
  if (Style.AlignAfterOpenBracket != BAS::DontAlign && Previous.opensScope() &&
      Previous.isNot(TokenType::ObjCMethodExpr) &&
      (Current.isNot(TokenType::LineComment) || isBracedInit(Previous)))
    Top.Indent = State.Column + Spaces;

  // 9. A level that avoids bin-packing keeps its parameters on one line
  //    once one follows on the same line.
  if (Top.AvoidBinPacking && startsNextParameter(Current, Style))
    Top.NoLineBreak = true;

  // 10. A builder-type call continued on the line.
  if (startsSegmentOfBuilderTypeCall(Current) &&
      State.Column > getNewLineColumn(State))
    Top.ContainsUnwrappedBuilder = true;

  // 11. Java lambda bodies after the arrow stay on the line.
  if (Current.is(TokenType::LambdaArrow) && Style.Language == LK::Java)
    Top.NoLineBreak = true;

  // 12. A member access after a long call stays on the line.
  if (Current.isMemberAccess() && Previous.is(tok::right_paren) &&
      Previous.MatchingParen &&
      Previous.TotalLength - Previous.MatchingParen->TotalLength > 10)
    Top.NoLineBreak = true;

  // 13. An operand that started on the operator's line stays whole.
  const FormatToken *P = Current.getPreviousNonComment();
  if (Current.isNot(tok::comment) && P &&
      (P->is(TokenType::BinaryOperator) ||
       (P->is(tok::comma) &&
        !P->isOneOf(TokenType::OverloadedOperator,
                    TokenType::CtorInitializerComma)) ||
       (P->is(tok::colon) && P->is(TokenType::ConditionalExpr)))) {
    prec::Level Precedence = P->getPrecedence();
    if (Precedence != prec::Assignment && Precedence != prec::Relational &&
        Precedence != prec::Spaceship) {
      // An operator the layout put at the start of its line counts as
      // one that must start it: the next run finds it there.
      bool BreakBeforeOperator =
          P->MustBreakBefore || P->is(tok::less_less) ||
          (P->is(TokenType::BinaryOperator) && Top.LastOperatorWrapped &&
           P->Previous && P->Previous->is(TokenType::BlockComment)) ||
          (P->is(TokenType::BinaryOperator) &&
           Style.BreakBeforeBinaryOperators != BOS::None) ||
          (P->is(TokenType::ConditionalExpr) &&
           Style.BreakBeforeTernaryOperators);
      bool HasTwoOperands = P->OperatorIndex == 0 && !P->NextOperator &&
                            P->isNot(TokenType::ConditionalExpr);
      if ((!BreakBeforeOperator && !(HasTwoOperands && Style.AlignOperands)) ||
          (BreakBeforeOperator && !Top.LastOperatorWrapped))
        Top.NoLineBreakInOperand = true;
    }
  }

  // 14. Advance.
  State.Column += Spaces;

  // 15. Where later lines of the level line up; the first rule that applies.
  const FormatToken *BeforeParen = Previous.Previous;
  bool AfterIfOrForParen =
      Previous.is(tok::left_paren) && BeforeParen &&
      (BeforeParen->isOneOf(tok::keyword_if, tok::keyword_for) ||
       (BeforeParen->isOneOf(tok::keyword_constexpr, tok::identifier) &&
        BeforeParen->getPreviousNonComment() &&
        BeforeParen->getPreviousNonComment()->is(tok::keyword_if)));
  if (Current.isNot(tok::comment) && AfterIfOrForParen) {
    Top.LastSpace = State.Column;
    Top.NestedBlockIndent = State.Column;
  } else if (!Current.isOneOf(tok::comment, tok::caret) &&
             ((Previous.is(tok::comma) &&
               Previous.isNot(TokenType::OverloadedOperator)) ||
              (Previous.is(tok::colon) &&
               Previous.is(TokenType::ObjCMethodExpr)))) {
    Top.LastSpace = State.Column;
  } else if (Previous.is(TokenType::CtorInitializerColon) &&
             Style.BreakConstructorInitializers == BCIS::AfterColon) {
    Top.Indent = State.Column;
    Top.LastSpace = State.Column;
  } else if (Previous.isOneOf(TokenType::BinaryOperator,
                              TokenType::ConditionalExpr,
                              TokenType::CtorInitializerColon) &&
             ((Previous.getPrecedence() != prec::Assignment &&
               (Previous.isNot(tok::less_less) || Previous.OperatorIndex != 0 ||
                Previous.NextOperator)) ||
              Current.StartsBinaryExpression)) {
    // Operands after an operator line up behind it unless operators start
    // the lines.
    if (Style.BreakBeforeBinaryOperators == BOS::None)
      Top.LastSpace = State.Column;
  } else if (Previous.is(TokenType::InheritanceColon)) {
    Top.Indent = State.Column;
    Top.LastSpace = State.Column;
  } else if (Previous.opensScope() && Previous.MatchingParen) {
    // A call continued by a member access after its closer.
    const FormatToken *Next = Previous.MatchingParen->getNextNonComment();
    if (Next && Next->isMemberAccess() && State.Stack.size() > 1 &&
        State.Stack.beforeBack().CallContinuation == 0)
      Top.LastSpace = State.Column;
  }
}

void ContinuationIndenter::startLineAtLevel(LineState &State,
                                            const FormatToken *P) {
  const FormatToken &Current = *State.NextToken;
  ParenState &Top = State.Stack.back();

  // 11. The line starts at this level.
  State.StartOfLineLevel = Current.NestingLevel;
  State.LowestLevelOnLine = Current.NestingLevel;

  // 12. Every enclosing level now breaks before its parameters, except
  //     around an inlined nested block's closing brace outside C++.
  bool NestedBlockSpecialCase =
      !isCppOrObjC(Style) && Current.is(tok::right_brace) &&
      State.Stack.size() > 1 &&
      State.Stack.beforeBack().NestedBlockInlined;
  if (!NestedBlockSpecialCase)
    State.Stack.setBreakBeforeParameterBelowTop();

  // 13. A break in the middle of an expression keeps the parameters apart;
  //     a break after a list opener breaks before its closer too.
  if (P) {
    if (!P->isOneOf(tok::comma, tok::colon, tok::semicolon) &&
        (P->isNot(TokenType::TemplateCloser) || Current.NestingLevel != 0) &&
        !P->isOneOf(TokenType::BinaryOperator,
                    TokenType::FunctionAnnotationRParen,
                    TokenType::JavaAnnotation,
                    TokenType::LeadingJavaAnnotation) &&
        Current.isNot(TokenType::BinaryOperator) && !P->opensScope())
      Top.BreakBeforeParameter = true;
    if (P->isOneOf(tok::left_brace, TokenType::ArrayInitializerLSquare) ||
        opensProtoMessageField(*P, Style))
      Top.BreakBeforeClosingBrace = true;
  }
}

unsigned ContinuationIndenter::addTokenOnNewLine(LineState &State,
                                                 bool DryRun) {
  FormatToken &Current = *State.NextToken;
  const FormatToken &Previous = *State.NextToken->Previous;
  const FormatToken &NextNonComment = nextNonComment(Current);
  const FormatToken *P = Current.getPreviousNonComment();
  ParenState &Top = State.Stack.back();

  // 1. The first break on a level costs more. Not a line comment's that
  //    must start its line: every layout has that break, and charging it
  //    only where no other break came first would favour layouts that break
  //    the code before it. A block comment on its own line (a cast's type
  //    annotation) keeps the charge, as code laid out with it expects.
  unsigned Penalty = Current.SplitPenalty;
  if (!Top.ContainsLineBreak &&
      !(Current.is(TokenType::LineComment) && Current.MustBreakBefore))
    Penalty += 15;
  Top.ContainsLineBreak = true;

  // 2. A break before the first "<<" of a short prefix.
  if (NextNonComment.is(tok::less_less) && Top.FirstLessLess == 0 &&
      (State.Column <= Style.ColumnLimit / 3 || Top.BreakBeforeParameter))
    Penalty += Style.PenaltyBreakFirstLessLess;

  // 3. The new column. A line comment after an unescaped line break in a
  //    directive continues the line comment before it; it keeps at least
  //    that one's column, or the next run ends the directive before it.
  unsigned PreviousStart =
      State.Column - std::min(State.Column, Previous.ColumnWidth);
  State.Column = getNewLineColumn(State);
  if (State.Line->InPPDirective && Current.HasUnescapedNewline &&
      Current.is(TokenType::LineComment) && Previous.is(TokenType::LineComment))
    State.Column = std::max(State.Column, PreviousStart);

  // 4. Nested blocks indent from here, but not after a lambda arrow or for
  //    a JavaScript function expression assigned at the top level.
  bool JSFunctionExpression =
      Style.Language == LK::JavaScript && Current.NestingLevel == 0 && P &&
      P->is(tok::equal) &&
      Current.isOneOf(Keywords.kw_async, Keywords.kw_function);
  if (Current.isNot(TokenType::LambdaArrow) && !JSFunctionExpression)
    Top.NestedBlockIndent = State.Column;

  // 5. Call continuations and Objective-C colons.
  if (NextNonComment.isMemberAccess()) {
    if (Top.CallContinuation == 0)
      Top.CallContinuation = State.Column;
  } else if (NextNonComment.is(TokenType::SelectorName)) {
    if (!Top.ObjCSelectorNameFound) {
      if (NextNonComment.LongestObjCSelectorName == 0) {
        Top.AlignColons = false;
      } else {
        unsigned MinIndent = Top.Indent;
        if (State.Line->Type == LineType::ObjCMethodDecl ||
            Style.IndentWrappedFunctionNames)
          MinIndent = std::max(MinIndent, State.FirstIndent +
                                              Style.ContinuationIndentWidth);
        Top.ColonPos =
            MinIndent + std::max(NextNonComment.LongestObjCSelectorName,
                                 NextNonComment.ColumnWidth);
      }
    } else if (Top.AlignColons && Top.ColonPos <= NextNonComment.ColumnWidth) {
      Top.ColonPos = State.Column + NextNonComment.ColumnWidth;
    }
  } else if (P && P->is(tok::colon) &&
             P->isOneOf(TokenType::ObjCMethodExpr, TokenType::DictLiteral) &&
             State.Stack.size() > 1) {
    State.Stack.editBeforeBack().LastSpace =
        std::max(Top.LastSpace, Top.Indent) + Style.ContinuationIndentWidth;
  }

  // 6. A break after a parameter separator starts fresh.
  if ((P && P->isOneOf(tok::comma, tok::semicolon) && !Top.AvoidBinPacking) ||
      Previous.is(TokenType::BinaryOperator))
    Top.BreakBeforeParameter = false;
  // So does one right after a leading annotation call, with no comment
  // between: the next run reads what follows as a line of its own.
  if (P &&
      (P->isOneOf(TokenType::TemplateCloser, TokenType::JavaAnnotation) ||
       (P->is(TokenType::FunctionAnnotationRParen) && P == &Previous)) &&
      Current.NestingLevel == 0)
    Top.BreakBeforeParameter = false;

  // 7. Conditionals broken once break at every branch.
  if (NextNonComment.is(tok::question) || (P && P->is(tok::question)))
    Top.BreakBeforeParameter = true;

  // 8. A break before an operator.
  if (Current.is(TokenType::BinaryOperator) && Current.CanBreakBefore)
    Top.BreakBeforeParameter = false;

  // 9. Record, keeping up to MaxEmptyLinesToKeep empty lines (none before
  //    the closing brace of a lambda or function expression).
  if (!DryRun) {
    unsigned MaxEmptyLinesToKeep = Style.MaxEmptyLinesToKeep + 1;
    if (Current.is(tok::right_brace) && Current.MatchingParen &&
        !Current.MatchingParen->Children.empty())
      MaxEmptyLinesToKeep = 1;
    unsigned Newlines =
        std::max(1u, std::min(Current.NewlinesBefore, MaxEmptyLinesToKeep));
    // A line comment that continues a directive's trailing comment on the
    // next line stands after the directive's end: escaping that line break
    // would splice the lines together. An include line is a directive too:
    // a break in it left unescaped would end it.
    bool ContinuePPDirective =
        State.Line->InPPDirective &&
        !(Current.is(tok::comment) && Current.HasUnescapedNewline);
    Whitespaces.replaceWhitespace(Current, Newlines, State.Column, State.Column,
                                  ContinuePPDirective);
  }

  // 10. Later lines of the level line up here. At a block comment on a
  //     line of its own too: one the layout breaks after stands alone
  //     there on the next run, where what follows must line up alike.
  if (!Current.isTrailingComment() ||
      (Current.is(TokenType::BlockComment) && !Current.IsMultiline))
    Top.LastSpace = State.Column;
  if (Current.is(tok::less_less))
    Top.LastSpace += 3; // Operands after "<< " line up.

  // 11.-13.
  startLineAtLevel(State, P);

  // 14. A level that avoids bin-packing puts each parameter on its own line.
  if (Top.AvoidBinPacking) {
    bool ColonBreak = Previous.is(TokenType::CtorInitializerColon) &&
                      Style.BreakConstructorInitializers == BCIS::AfterColon;
    if ((!Previous.isOneOf(tok::left_paren, tok::left_brace,
                           TokenType::BinaryOperator) &&
         !ColonBreak) ||
        (!Style.AllowAllParametersOfDeclarationOnNextLine &&
         State.Line->MustBeDeclaration) ||
        (!Style.AllowAllArgumentsOnNextLine &&
         !State.Line->MustBeDeclaration) ||
        (!Style.AllowAllConstructorInitializersOnNextLine && ColonBreak) ||
        Previous.is(TokenType::DictLiteral))
      Top.BreakBeforeParameter = true;
    if (ColonBreak && Style.AllowAllConstructorInitializersOnNextLine)
      Top.BreakBeforeParameter = false;
  }

  return Penalty;
}

unsigned ContinuationIndenter::getNewLineColumn(const LineState &State) {
  // 1. Nothing to place.
  if (!State.NextToken || !State.NextToken->Previous)
    return 0;
  const FormatToken &Current = *State.NextToken;
  const FormatToken &Previous = *Current.Previous;
  const ParenState &Top = State.Stack.back();
  const ParenState *Below =
      State.Stack.size() > 1 ? &State.Stack.beforeBack() : nullptr;
  const FormatToken &NextNonComment = nextNonComment(Current);
  const FormatToken *P = Current.getPreviousNonComment();
  unsigned ContinuationIndent =
      std::max(Top.LastSpace, Top.Indent) + Style.ContinuationIndentWidth;

  // 2. Java's extends and implements.
  if (Style.Language == LK::Java &&
      Current.isOneOf(Keywords.kw_extends, Keywords.kw_implements))
    return std::max(Top.LastSpace, Top.Indent + Style.ContinuationIndentWidth);

  // 3. Whitesmiths enums.
  if (Style.BreakBeforeBraces == BS::Whitesmiths &&
      State.Line->First->is(tok::keyword_enum))
    return (State.Line->First->IndentLevel + 1) * Style.IndentWidth;

  // 4. A block's opening brace.
  if (NextNonComment.is(tok::left_brace) && isBlock(NextNonComment))
    return Current.NestingLevel == 0 ? State.FirstIndent : Top.Indent;

  // 5. Closing brackets and braces.
  if ((Current.isOneOf(tok::right_bracket, tok::right_brace) ||
       (Current.is(tok::greater) && isProtoLike(Style))) &&
      Below) {
    if (Current.closesBlockOrBlockTypeList(Style))
      return Below->NestedBlockIndent;
    if (Current.MatchingParen && isBracedInit(*Current.MatchingParen))
      return Below->LastSpace;
    return State.FirstIndent;
  }

  // 6. A closing parenthesis that ends the statement or precedes its body;
  //    also that of a leading annotation, after which the line breaks: the
  //    next run finds the annotation a line of its own, ending there.
  if (Current.is(tok::right_paren) && Below &&
      (!Current.Next ||
       Current.Next->isOneOf(tok::semicolon, tok::keyword_const,
                             tok::left_brace) ||
       Current.is(TokenType::FunctionAnnotationRParen)))
    return Below->LastSpace;

  // 7. The end of a template-string substitution.
  if (NextNonComment.is(TokenType::TemplateString) &&
      NextNonComment.closesScope() && Below)
    return Below->LastSpace;

  // 8. A dictionary key.
  if (Current.is(tok::identifier) && Current.Next &&
      (Current.Next->is(TokenType::DictLiteral) ||
       (isProtoLike(Style) &&
        Current.Next->isOneOf(tok::left_brace, tok::less))))
    return Top.Indent;

  // 9. Adjacent string literals line up.
  if (NextNonComment.is(TokenType::ObjCStringLiteral) &&
      State.StartOfStringLiteral != 0)
    return State.StartOfStringLiteral - 1;
  if (NextNonComment.isStringLiteral() && State.StartOfStringLiteral != 0)
    return State.StartOfStringLiteral;

  // 10. Stream operators line up with the first.
  if (NextNonComment.is(tok::less_less) && Top.FirstLessLess != 0)
    return Top.FirstLessLess;

  // 11. Call chains.
  if (NextNonComment.isMemberAccess())
    return Top.CallContinuation != 0 ? Top.CallContinuation
                                     : ContinuationIndent;

  // 12. Conditional branches line up with the "?".
  if (Top.QuestionColumn != 0 &&
      ((NextNonComment.is(tok::colon) &&
        NextNonComment.is(TokenType::ConditionalExpr)) ||
       Previous.is(TokenType::ConditionalExpr)))
    return Top.QuestionColumn;

  // 13. Later declarators line up with the first variable.
  if (Previous.is(tok::comma) && Top.VariablePos != 0)
    return Top.VariablePos;

  // 14. After templates and annotations, and unindented function names. A
  //     leading annotation the line breaks after ends the statement's first
  //     line: the next run reads it as a line of its own, and what follows
  //     at the statement's start.
  if (P && P->is(TokenType::FunctionAnnotationRParen) &&
      Current.NestingLevel == 0)
    return State.FirstIndent;
  if ((P && (P->ClosesTemplateDeclaration ||
             P->isOneOf(TokenType::AttributeParen, TokenType::AttributeSquare,
                        TokenType::FunctionAnnotationRParen,
                        TokenType::JavaAnnotation,
                        TokenType::LeadingJavaAnnotation))) ||
      (!Style.IndentWrappedFunctionNames &&
       NextNonComment.isOneOf(tok::keyword_operator,
                              TokenType::FunctionDeclarationName)))
    return std::max(Top.LastSpace, Top.Indent);

  // 15. Objective-C selector parts line up at their colons.
  if (NextNonComment.is(TokenType::SelectorName)) {
    if (!Top.ObjCSelectorNameFound) {
      unsigned MinIndent = Top.Indent;
      if (State.Line->Type == LineType::ObjCMethodDecl ||
          Style.IndentWrappedFunctionNames)
        MinIndent = std::max(MinIndent,
                             State.FirstIndent + Style.ContinuationIndentWidth);
      return MinIndent +
             std::max(NextNonComment.LongestObjCSelectorName,
                      NextNonComment.ColumnWidth) -
             NextNonComment.ColumnWidth;
    }
    if (!Top.AlignColons)
      return Top.Indent;
    if (Top.ColonPos > NextNonComment.ColumnWidth)
      return Top.ColonPos - NextNonComment.ColumnWidth;
    return Top.Indent;
  }

  // 16. An Objective-C method colon.
  if (NextNonComment.is(tok::colon) &&
      NextNonComment.is(TokenType::ObjCMethodExpr))
    return Top.ColonPos;

  // 17. Array subscripts line up.
  if (NextNonComment.is(TokenType::ArraySubscriptLSquare))
    return Top.StartOfArraySubscripts != 0 ? Top.StartOfArraySubscripts
                                           : ContinuationIndent;

  // 18. The receiver of an Objective-C message.
  if (NextNonComment.is(tok::identifier) && NextNonComment.FakeRParens == 0 &&
      NextNonComment.Next &&
      NextNonComment.Next->is(TokenType::ObjCMethodExpr))
    return Top.Indent;

  // 19. Declared names and what follows "=", "::" or a type colon.
  if (NextNonComment.isOneOf(TokenType::StartOfName,
                             TokenType::PointerOrReference) ||
      Previous.isOneOf(tok::colon_colon, tok::equal, TokenType::JsTypeColon))
    return ContinuationIndent;

  // 20. After a dictionary or method colon.
  if (P && P->is(tok::colon) &&
      P->isOneOf(TokenType::ObjCMethodExpr, TokenType::DictLiteral))
    return ContinuationIndent;

  // 21. Constructor initializers and base lists broken after the colon.
  if (NextNonComment.is(TokenType::CtorInitializerComma) ||
      (P && P->is(TokenType::CtorInitializerColon) &&
       Style.BreakConstructorInitializers == BCIS::AfterColon) ||
      (P && P->is(TokenType::InheritanceColon) &&
       Style.BreakInheritanceList == BILS::AfterColon))
    return Top.Indent;

  // 22. The colon itself.
  if (NextNonComment.isOneOf(TokenType::CtorInitializerColon,
                             TokenType::InheritanceColon,
                             TokenType::InheritanceComma))
    return State.FirstIndent + Style.ConstructorInitializerIndentWidth;

  // 23. After a closing parenthesis, but not before an operator.
  if (Previous.is(tok::right_paren) &&
      !(Current.getPrecedence() > prec::Comma) &&
      !Current.isOneOf(tok::colon, tok::comment))
    return ContinuationIndent;

  // 24. Proto extensions.
  if (Current.is(TokenType::ProtoExtensionLSquare))
    return Top.Indent;

  // 25. A continuation of the line's own level.
  if (Top.Indent == State.FirstIndent && P &&
      !P->isOneOf(tok::right_brace, TokenType::CtorInitializerComma))
    return Top.Indent + Style.ContinuationIndentWidth;

  // 26. Otherwise the level's indent.
  return Top.Indent;
}

unsigned ContinuationIndenter::moveStateToNextToken(LineState &State,
                                                    bool DryRun, bool Newline) {
  assert(!State.Stack.empty());
  const FormatToken &Current = *State.NextToken;

  // 1. Operand boundaries.
  if (Current.isOneOf(tok::comma, TokenType::BinaryOperator))
    State.Stack.back().NoLineBreakInOperand = false;
  if (Current.is(TokenType::InheritanceColon))
    State.Stack.back().AvoidBinPacking = true;

  // 2. Stream operators and wrapped operators.
  if (Current.is(tok::less_less) &&
      Current.isNot(TokenType::OverloadedOperator)) {
    if (State.Stack.back().FirstLessLess == 0)
      State.Stack.back().FirstLessLess = State.Column;
    else
      State.Stack.back().LastOperatorWrapped = Newline;
  }
  if (Current.is(TokenType::BinaryOperator) && Current.isNot(tok::less_less))
    State.Stack.back().LastOperatorWrapped = Newline;
  if (Current.is(TokenType::ConditionalExpr) && Current.Previous &&
      Current.Previous->isNot(TokenType::ConditionalExpr))
    State.Stack.back().LastOperatorWrapped = Newline;

  // 3. Array subscripts.
  if (Current.is(TokenType::ArraySubscriptLSquare) &&
      State.Stack.back().StartOfArraySubscripts == 0)
    State.Stack.back().StartOfArraySubscripts = State.Column;

  // 4. The "?" column.
  if (Style.BreakBeforeTernaryOperators && Current.is(tok::question))
    State.Stack.back().QuestionColumn = State.Column;
  if (!Style.BreakBeforeTernaryOperators && Current.isNot(tok::colon)) {
    const FormatToken *Before = Current.Previous;
    while (Before && Before->isTrailingComment())
      Before = Before->Previous;
    if (Before && Before->is(tok::question))
      State.Stack.back().QuestionColumn = State.Column;
  }

  // 5. The lowest level of the line.
  if (!Current.opensScope() && !Current.closesScope() &&
      Current.isNot(TokenType::PointerOrReference))
    State.LowestLevelOnLine =
        std::min<unsigned>(State.LowestLevelOnLine, Current.NestingLevel);

  // 6. Call chains.
  if (Current.isMemberAccess())
    State.Stack.back().StartOfFunctionCall =
        Current.NextOperator ? State.Column : 0;

  // 7. Selectors.
  if (Current.is(TokenType::SelectorName))
    State.Stack.back().ObjCSelectorNameFound = true;

  // 8. Constructor initializers.
  if (Current.is(TokenType::CtorInitializerColon)) {
    ParenState &Top = State.Stack.back();
    if (Style.BreakConstructorInitializers != BCIS::AfterColon) {
      // Initializers line up after ": ", commas with the colon.
      Top.Indent =
          State.Column +
          (Style.BreakConstructorInitializers == BCIS::BeforeComma ? 0 : 2);
      Top.NestedBlockIndent = Top.Indent;
      if (Style.ConstructorInitializerAllOnOneLineOrOnePerLine) {
        Top.AvoidBinPacking = true;
        Top.BreakBeforeParameter =
            !Style.AllowAllConstructorInitializersOnNextLine;
      } else {
        Top.BreakBeforeParameter = false;
      }
    } else {
      Top.Indent = State.FirstIndent + Style.ConstructorInitializerIndentWidth;
      Top.NestedBlockIndent = Top.Indent;
      if (Style.ConstructorInitializerAllOnOneLineOrOnePerLine)
        Top.AvoidBinPacking = true;
    }
  }

  // 9. Base lists.
  if (Current.is(TokenType::InheritanceColon))
    State.Stack.back().Indent =
        State.FirstIndent + Style.ConstructorInitializerIndentWidth;

  // 10. Blocks after a wrapped operator indent behind it.
  if (Current.isOneOf(TokenType::BinaryOperator, TokenType::ConditionalExpr) &&
      Newline)
    State.Stack.back().NestedBlockIndent =
        State.Column + Current.ColumnWidth + 1;

  // 11. Lambdas.
  if (Current.isOneOf(TokenType::LambdaLSquare, TokenType::LambdaArrow))
    State.Stack.back().LastSpace = State.Column;

  // 12. Inlined nested blocks.
  const FormatToken *P = Current.getPreviousNonComment();
  if (Current.isNot(tok::comment) && P &&
      ((P->is(tok::left_brace) && P->isNot(TokenType::DictLiteral)) ||
       P->is(TokenType::ArrayInitializerLSquare)) &&
      State.Stack.size() > 1 && !State.Stack.back().HasMultipleNestedBlocks) {
    if (State.Stack.beforeBack().NestedBlockInlined) {
      if (Newline)
        State.Stack.setNoLineBreakBelowTop();
      State.Stack.editBeforeBack().NestedBlockInlined = false;
    }
  }
  if (P &&
      (P->isOneOf(tok::left_paren, tok::comma, tok::colon) ||
       P->isOneOf(TokenType::BinaryOperator, TokenType::ConditionalExpr)) &&
      !P->isOneOf(TokenType::DictLiteral, TokenType::ObjCMethodExpr))
    State.Stack.back().NestedBlockInlined =
        !Newline && (P->isNot(tok::left_paren) || P->ParameterCount > 1);

  // 13. Fake parentheses open, brackets close.
  moveStatePastFakeLParens(State, Newline);
  moveStatePastScopeCloser(State);

  // 14. Whether a long token may be broken, read at this point.
  bool AllowBreak = !State.Stack.back().NoLineBreak &&
                    !State.Stack.back().NoLineBreakInOperand;

  // 15. Brackets open, fake parentheses close.
  moveStatePastScopeOpener(State, Newline);
  moveStatePastFakeRParens(State);

  // 16. Sequences of adjacent string literals.
  if (Current.isOneOf(TokenType::ObjCStringLiteral,
                      TokenType::CSharpStringLiteral) &&
      State.StartOfStringLiteral == 0)
    State.StartOfStringLiteral = State.Column + 1;
  else if (Current.isStringLiteral() && State.StartOfStringLiteral == 0)
    State.StartOfStringLiteral = State.Column;
  else if (!Current.isStringLiteral() &&
           !Current.isOneOf(tok::comment, tok::identifier, tok::hash))
    State.StartOfStringLiteral = 0;

  // 17. Past the token.
  State.Column += Current.ColumnWidth;
  State.NextToken = State.NextToken->Next;

  // 18. Long and multi-line tokens.
  unsigned Penalty =
      handleEndOfLine(Current, State, DryRun, AllowBreak, Newline);

  // 19. Comma-separated lists lay themselves out.
  if (Current.Role)
    Current.Role->formatFromToken(State, this, DryRun);
  if (P && P->Role)
    Penalty += P->Role->formatAfterToken(State, this, DryRun);

  return Penalty;
}

void ContinuationIndenter::moveStatePastFakeLParens(LineState &State,
                                                    bool Newline) {
  (void)Newline;
  const FormatToken &Current = *State.NextToken;
  const FormatToken *Previous = Current.getPreviousNonComment();

  // 1. No extra indent for the outermost fake parenthesis right after an
  //    opener, a statement start or an aligned assignment.
  bool SkipFirstExtraIndent =
      Previous &&
      (Previous->opensScope() ||
       Previous->isOneOf(tok::semicolon, tok::keyword_return) ||
       (Previous->getPrecedence() == prec::Assignment && Style.AlignOperands) ||
       Previous->is(TokenType::ObjCMethodExpr));

  // 2. One level per fake "(", innermost last.
  for (unsigned I = Current.FakeLParens.size(); I-- > 0;) {
    prec::Level Level = Current.FakeLParens[I];
    const ParenState &Top = State.Stack.back();
    ParenState NewParenState = Top;
    NewParenState.Tok = nullptr;
    NewParenState.ContainsLineBreak = false;
    NewParenState.LastOperatorWrapped = true;
    NewParenState.NoLineBreak = Top.NoLineBreak || Top.NoLineBreakInOperand;
    if (Level > prec::Comma)
      NewParenState.AvoidBinPacking = false;

    // Operands line up with the first one.
    if (!endsLineAsTrailingComment(Current) &&
        (Style.AlignOperands || Level < prec::Assignment) &&
        (!Previous || Previous->isNot(tok::keyword_return) ||
         (Style.Language != LK::Java && Level > prec::Unknown)) &&
        (Style.AlignAfterOpenBracket != BAS::DontAlign ||
         Level != prec::Comma || Current.NestingLevel == 0))
      NewParenState.Indent =
          std::max(std::max(State.Column, NewParenState.Indent), Top.LastSpace);

    if (Level > prec::Unknown)
      NewParenState.LastSpace = std::max(NewParenState.LastSpace, State.Column);

    if (Level != prec::Conditional &&
        Current.isNot(TokenType::UnaryOperator) &&
        Style.AlignAfterOpenBracket != BAS::DontAlign)
      NewParenState.StartOfFunctionCall = State.Column;

    // Conditionals and nested binary expressions indent their continuation.
    if (Level == prec::Conditional ||
        (!SkipFirstExtraIndent && Level > prec::Assignment &&
         !endsLineAsTrailingComment(Current)))
      NewParenState.Indent += Style.ContinuationIndentWidth;

    if ((Previous && !Previous->opensScope()) || Level != prec::Comma)
      NewParenState.BreakBeforeParameter = false;

    State.Stack.push_back(NewParenState);
    SkipFirstExtraIndent = false;
  }
}

void ContinuationIndenter::moveStatePastFakeRParens(LineState &State) {
  for (unsigned I = 0, E = State.NextToken->FakeRParens; I != E; ++I) {
    if (State.Stack.size() <= 1)
      break;
    // The variable position survives the fake parenthesis.
    unsigned VariablePos = State.Stack.back().VariablePos;
    State.Stack.pop_back();
    State.Stack.back().VariablePos = VariablePos;
  }
}

void ContinuationIndenter::moveStatePastScopeOpener(LineState &State,
                                                    bool Newline) {
  (void)Newline;
  const FormatToken &Current = *State.NextToken;
  if (!Current.opensScope())
    return;

  // 1. Blocks.
  if (Current.MatchingParen && isBlock(Current)) {
    moveStateToNewBlock(State);
    return;
  }

  // 2. Start from the enclosing level.
  const ParenState &Top = State.Stack.back();
  unsigned NewIndent;
  unsigned LastSpace = Top.LastSpace;
  bool AvoidBinPacking;
  bool BreakBeforeParameter = false;
  unsigned NestedBlockIndent =
      std::max(Top.StartOfFunctionCall, Top.NestedBlockIndent);

  if (Current.isOneOf(tok::left_brace, TokenType::ArrayInitializerLSquare) ||
      opensProtoMessageField(Current, Style)) {
    // 3. Braced lists and array literals.
    if (Current.opensBlockOrBlockTypeList(Style))
      NewIndent =
          Style.IndentWidth + std::min(State.Column, Top.NestedBlockIndent);
    else
      NewIndent = Top.LastSpace + Style.ContinuationIndentWidth;
    const FormatToken *NextNoComment = Current.getNextNonComment();
    bool EndsInComma = Current.MatchingParen &&
                       Current.MatchingParen->Previous &&
                       Current.MatchingParen->Previous->is(tok::comma);
    AvoidBinPacking =
        EndsInComma || Current.is(TokenType::DictLiteral) ||
        isProtoLike(Style) || !Style.BinPackArguments ||
        (NextNoComment &&
         NextNoComment->isOneOf(TokenType::DesignatedInitializerPeriod,
                                TokenType::DesignatedInitializerLSquare));
    BreakBeforeParameter = EndsInComma;
    if (Current.ParameterCount > 1)
      NestedBlockIndent = std::max(NestedBlockIndent, State.Column + 1);
  } else {
    // 4. Parentheses, brackets and template argument lists.
    NewIndent = Style.ContinuationIndentWidth +
                std::max(Top.LastSpace, Top.StartOfFunctionCall);
    if (Current.is(tok::less) && Current.ParentBracket == tok::left_paren) {
      NewIndent = std::max(NewIndent, Top.Indent);
      LastSpace = std::max(LastSpace, Top.Indent);
    }
    const FormatToken *LastNonComment =
        Current.MatchingParen ? Current.MatchingParen->getPreviousNonComment()
                              : nullptr;
    bool EndsInComma = LastNonComment && LastNonComment->is(tok::comma);
    bool ObjCBinPackProtocolList =
        Style.ObjCBinPackProtocolList == BPS::Always ||
        (Style.ObjCBinPackProtocolList == BPS::Auto && Style.BinPackParameters);
    bool BinPackDeclaration = State.Line->Type == LineType::ObjCDecl
                                  ? ObjCBinPackProtocolList
                                  : Style.BinPackParameters;
    AvoidBinPacking =
        (Style.Language == LK::JavaScript && EndsInComma) ||
        (State.Line->MustBeDeclaration && !BinPackDeclaration) ||
        (!State.Line->MustBeDeclaration && !Style.BinPackArguments) ||
        (Style.ExperimentalAutoDetectBinPacking &&
         (Current.PackingKind == ParameterPackingKind::OnePerLine ||
          (Current.PackingKind == ParameterPackingKind::Inconclusive &&
           !BinPackInconclusiveFunctions)));

    if (Current.is(TokenType::ObjCMethodExpr) && Current.MatchingParen) {
      if (Style.ColumnLimit != 0) {
        BreakBeforeParameter = getLengthToMatchingParen(Current, State.Stack) +
                                   State.Column >
                               getColumnLimit(State);
      } else {
        // Without a limit, a message breaks where its input broke inside
        // it; a break before its '[' is the line's.
        for (const FormatToken *Tok = Current.Next;
             Tok && Tok != Current.MatchingParen; Tok = Tok->Next) {
          if (Tok->MustBreakBefore ||
              (Tok->CanBreakBefore && Tok->NewlinesBefore > 0)) {
            BreakBeforeParameter = true;
            break;
          }
        }
      }
    }
    if (Style.Language == LK::JavaScript && EndsInComma)
      BreakBeforeParameter = true;
  }

  // 5. Levels inside an unbreakable level stay unbroken.
  bool NoLineBreak =
      Current.Children.empty() &&
      !Current.isOneOf(TokenType::DictLiteral,
                       TokenType::ArrayInitializerLSquare) &&
      (Top.NoLineBreak || Top.NoLineBreakInOperand ||
       (Current.is(TokenType::TemplateOpener) && Top.ContainsUnwrappedBuilder));

  // 6. Push the new level.
  State.Stack.push_back(
      ParenState(&Current, NewIndent, LastSpace, AvoidBinPacking, NoLineBreak));
  ParenState &New = State.Stack.back();
  New.NestedBlockIndent = NestedBlockIndent;
  New.BreakBeforeParameter = BreakBeforeParameter;
  New.HasMultipleNestedBlocks = Current.BlockParameterCount > 1;
  New.IsInsideObjCArrayLiteral =
      Current.is(TokenType::ArrayInitializerLSquare) && Current.Previous &&
      Current.Previous->is(tok::at);
}

void ContinuationIndenter::moveStateToNewBlock(LineState &State) {
  const FormatToken &Current = *State.NextToken;
  unsigned NestedBlockIndent = State.Stack.back().NestedBlockIndent;
  unsigned NewIndent =
      NestedBlockIndent + (Current.is(TokenType::ObjCBlockLBrace)
                               ? Style.ObjCBlockIndentWidth
                               : Style.IndentWidth);
  unsigned LastSpace = State.Stack.back().LastSpace;
  State.Stack.push_back(ParenState(&Current, NewIndent, LastSpace,
                                   /*AvoidBinPacking=*/true,
                                   /*NoLineBreak=*/false));
  State.Stack.back().NestedBlockIndent = NestedBlockIndent;
  State.Stack.back().BreakBeforeParameter = true;
}

void ContinuationIndenter::moveStatePastScopeCloser(LineState &State) {
  const FormatToken &Current = *State.NextToken;
  if (!Current.closesScope())
    return;

  // 1. Leave the level. A "}" that starts the line closes a block whose
  //    level the line formatter already left.
  if (State.Stack.size() > 1 &&
      (Current.isOneOf(tok::right_paren, tok::right_bracket,
                       TokenType::TemplateString, TokenType::TemplateCloser) ||
       (Current.is(tok::right_brace) && State.NextToken != State.Line->First) ||
       (Current.is(tok::greater) && Current.is(TokenType::DictLiteral))))
    State.Stack.pop_back();

  // 2. A nested Objective-C message that fits needs no further breaks.
  if (State.Stack.back().BreakBeforeParameter && Current.MatchingParen &&
      Current.MatchingParen->Previous) {
    const FormatToken &CurrentScopeOpener = *Current.MatchingParen->Previous;
    if (CurrentScopeOpener.is(TokenType::ObjCMethodExpr) &&
        CurrentScopeOpener.MatchingParen) {
      int NecessarySpaceInLine =
          static_cast<int>(
              getLengthToMatchingParen(CurrentScopeOpener, State.Stack)) +
          static_cast<int>(CurrentScopeOpener.TotalLength) -
          static_cast<int>(Current.TotalLength) - 1;
      if (static_cast<int>(State.Column + Current.ColumnWidth) +
              NecessarySpaceInLine <=
          static_cast<int>(Style.ColumnLimit))
        State.Stack.back().BreakBeforeParameter = false;
    }
  }

  // 3. Subscripts end.
  if (Current.is(tok::right_bracket)) {
    const FormatToken *Next = Current.getNextNonComment();
    if (Next && Next->isNot(tok::left_bracket))
      State.Stack.back().StartOfArraySubscripts = 0;
  }
}

//===----------------------------------------------------------------------===//
// Long and multi-line tokens
//===----------------------------------------------------------------------===//

unsigned ContinuationIndenter::handleEndOfLine(const FormatToken &Current,
                                               LineState &State, bool DryRun,
                                               bool AllowBreak, bool Newline) {
  unsigned Penalty = 0;
  Optional<FormatStyle> RawStringStyle = getRawStringStyle(Current, State);
  if (RawStringStyle && !Current.Finalized) {
    // 1. Raw strings in an embedded language are formatted in it.
    Penalty = reformatRawStringLiteral(Current, State, *RawStringStyle, DryRun,
                                       Newline);
  } else if (Current.IsMultiline && Current.isNot(TokenType::BlockComment)) {
    // 2. Other multi-line tokens only move the column.
    Penalty = addMultilineToken(Current, State);
  } else if (State.Line->Type != LineType::Import) {
    // 3. Break comments and strings that run past the limit; imports are
    //    never broken. Only tokens that can be broken need a copy of the
    //    state to compare the plans.
    if (Current.isStringLiteral() || Current.is(tok::comment)) {
      LineState OriginalState = State;
      std::pair<unsigned, bool> NonStrict = breakProtrudingToken(
          Current, State, AllowBreak, /*DryRun=*/true, /*Strict=*/false);
      bool Strict = false;
      Penalty = NonStrict.first;
      if (NonStrict.second) {
        // The plan let a line exceed the limit; a strict plan that costs no
        // more wins.
        LineState StrictState = OriginalState;
        unsigned StrictPenalty =
            breakProtrudingToken(Current, StrictState, AllowBreak,
                                 /*DryRun=*/true, /*Strict=*/true)
                .first;
        if (StrictPenalty <= NonStrict.first) {
          Strict = true;
          Penalty = StrictPenalty;
          State = StrictState;
        }
      }
      if (!DryRun)
        breakProtrudingToken(Current, OriginalState, AllowBreak,
                             /*DryRun=*/false, Strict);
    }
  }

  // 4. Every column beyond the limit costs.
  unsigned ColumnLimit = getColumnLimit(State);
  if (State.Column > ColumnLimit)
    Penalty += Style.PenaltyExcessCharacter * (State.Column - ColumnLimit);
  return Penalty;
}

unsigned ContinuationIndenter::addMultilineToken(const FormatToken &Current,
                                                 LineState &State) {
  // Breaking before later parameters keeps them off the token's last line.
  State.Stack.setBreakBeforeParameterOnAll();
  unsigned ColumnStart = State.Column;
  State.Column = Current.LastLineColumnWidth;
  unsigned ColumnLimit = getColumnLimit(State);
  if (ColumnStart > ColumnLimit)
    return Style.PenaltyExcessCharacter * (ColumnStart - ColumnLimit);
  return 0;
}

/// Room for the breakable form of one token: the search makes one at every
/// node that places a string or a comment, so it lives on the stack.
struct BreakableTokenRoom {
  Optional<BreakableStringLiteral> String;
  Optional<BreakableBlockComment> BlockComment;
  Optional<BreakableLineCommentSection> LineComments;
};

std::pair<unsigned, bool> ContinuationIndenter::breakProtrudingToken(
    const FormatToken &Current, LineState &State, bool AllowBreak, bool DryRun,
    bool Strict) {
  // 1. The token and the limit it must keep; no backslash follows a line
  //    comment, so it may use the whole line.
  BreakableTokenRoom Room;
  BreakableToken *Token =
      createBreakableToken(Current, State, AllowBreak, Room);
  if (!Token)
    return {0, false};
  unsigned ColumnLimit = getColumnLimit(State);
  if (Current.is(TokenType::LineComment))
    ColumnLimit = Style.ColumnLimit;
  if (Current.UnbreakableTailLength >= ColumnLimit)
    return {0, false};

  // 2. Where the token starts and what a break costs.
  unsigned StartColumn = State.Column - Current.ColumnWidth;
  unsigned NewBreakPenalty = Current.isStringLiteral()
                                 ? Style.PenaltyBreakString
                                 : Style.PenaltyBreakComment;
  bool BreakInserted = Token->introducesBreakBeforeToken();
  bool Exceeded = false;
  bool Reflow = false;
  unsigned TailOffset = 0;
  unsigned ContentStartColumn = Token->getContentStartColumn(0, false);
  unsigned RemainingTokenColumns =
      Token->getRemainingLength(0, TailOffset, ContentStartColumn);
  unsigned ContentIndent = 0;
  unsigned Penalty = 0;
  if (!DryRun)
    Token->adaptStartOfLine(0, Whitespaces);

  // 3. Each line of the token: cut it while it runs past the limit, then
  //    see whether the next line can join it.
  for (unsigned LineIndex = 0, EndIndex = Token->getLineCount();
       LineIndex != EndIndex; ++LineIndex) {
    bool NewBreakBefore = false;
    bool TryReflow = Reflow;
    while (ContentStartColumn + RemainingTokenColumns > ColumnLimit) {
      BreakableToken::Split Split =
          Token->getSplit(LineIndex, TailOffset, ColumnLimit,
                          ContentStartColumn, CommentPragmasRegex);
      if (Split.first == StringRef::npos) {
        // No cut fits; the last line's excess is counted by the caller.
        if (LineIndex < EndIndex - 1)
          Penalty += Style.PenaltyExcessCharacter *
                     (ContentStartColumn + RemainingTokenColumns - ColumnLimit);
        break;
      }
      assert(Split.first != 0);

      if (Token->supportsReflow()) {
        // Joining lines may have left only a little too much text: keep it
        // on the line when that costs less than a break.
        unsigned ToSplitColumns = Token->getRangeLength(
            LineIndex, TailOffset, Split.first, ContentStartColumn);
        BreakableToken::Split NextSplit = Token->getSplit(
            LineIndex, TailOffset + Split.first + Split.second, ColumnLimit,
            ContentStartColumn + ToSplitColumns + 1, CommentPragmasRegex);
        unsigned ToNextSplitColumns = 0;
        if (NextSplit.first == StringRef::npos)
          ToNextSplitColumns = Token->getRemainingLength(
              LineIndex, TailOffset, ContentStartColumn);
        else
          ToNextSplitColumns = Token->getRangeLength(
              LineIndex, TailOffset,
              Split.first + Split.second + NextSplit.first,
              ContentStartColumn);
        ToNextSplitColumns =
            Token->getLengthAfterCompression(ToNextSplitColumns, Split);
        bool ContinueOnLine =
            ContentStartColumn + ToNextSplitColumns <= ColumnLimit;
        unsigned ExcessCharactersPenalty = 0;
        if (!ContinueOnLine && !Strict) {
          ExcessCharactersPenalty =
              (ContentStartColumn + ToNextSplitColumns - ColumnLimit) *
              Style.PenaltyExcessCharacter;
          if (ExcessCharactersPenalty < NewBreakPenalty) {
            Exceeded = true;
            ContinueOnLine = true;
          }
        }
        if (ContinueOnLine) {
          TryReflow = true;
          if (!DryRun)
            Token->compressWhitespace(LineIndex, TailOffset, Split,
                                      Whitespaces);
          ContentStartColumn += ToSplitColumns + 1;
          Penalty += ExcessCharactersPenalty;
          TailOffset += Split.first + Split.second;
          RemainingTokenColumns = Token->getRemainingLength(
              LineIndex, TailOffset, ContentStartColumn);
          continue;
        }
      }

      if (!Reflow)
        ContentIndent = Token->getContentIndent(LineIndex);
      ContentStartColumn =
          ContentIndent + Token->getContentStartColumn(LineIndex, true);
      unsigned NewRemainingTokenColumns = Token->getRemainingLength(
          LineIndex, TailOffset + Split.first + Split.second,
          ContentStartColumn);
      if (NewRemainingTokenColumns == 0) {
        // Nothing is left after the cut: no indent for an empty line.
        ContentIndent = 0;
        ContentStartColumn = Token->getContentStartColumn(LineIndex, true);
        NewRemainingTokenColumns = Token->getRemainingLength(
            LineIndex, TailOffset + Split.first + Split.second,
            ContentStartColumn);
      }
      // Breaking gains nothing, or even widens what is left (a tab after
      // the cut reaches further from the new line's column): leave it.
      if (NewRemainingTokenColumns >= RemainingTokenColumns)
        break;
      if (!DryRun)
        Token->insertBreak(LineIndex, TailOffset, Split, ContentIndent,
                           Whitespaces);
      Penalty += NewBreakPenalty;
      TailOffset += Split.first + Split.second;
      RemainingTokenColumns = NewRemainingTokenColumns;
      BreakInserted = true;
      NewBreakBefore = true;
    }

    if (LineIndex + 1 != EndIndex) {
      unsigned NextLineIndex = LineIndex + 1;
      if (NewBreakBefore)
        TryReflow = true;
      if (TryReflow) {
        // The next line may join this one when it fits, or when what runs
        // over costs less than a break.
        Reflow = false;
        ContentStartColumn += RemainingTokenColumns + 1;
        BreakableToken::Split SplitBeforeNext =
            Token->getReflowSplit(NextLineIndex, CommentPragmasRegex);
        if (SplitBeforeNext.first != StringRef::npos) {
          TailOffset = SplitBeforeNext.first + SplitBeforeNext.second;
          RemainingTokenColumns = Token->getRemainingLength(
              NextLineIndex, TailOffset, ContentStartColumn);
          Reflow = true;
          if (ContentStartColumn + RemainingTokenColumns > ColumnLimit) {
            BreakableToken::Split Split =
                Token->getSplit(NextLineIndex, TailOffset, ColumnLimit,
                                ContentStartColumn, CommentPragmasRegex);
            if (Split.first == StringRef::npos) {
              Reflow = false;
            } else {
              unsigned ToSplitColumns = Token->getRangeLength(
                  NextLineIndex, TailOffset, Split.first, ContentStartColumn);
              if (ContentStartColumn + ToSplitColumns > ColumnLimit &&
                  NewBreakPenalty <
                      (ContentStartColumn + ToSplitColumns - ColumnLimit) *
                          Style.PenaltyExcessCharacter)
                Reflow = false;
            }
          }
        }
      }
      if (!Reflow) {
        TailOffset = 0;
        ContentStartColumn =
            Token->getContentStartColumn(NextLineIndex, false);
        RemainingTokenColumns = Token->getRemainingLength(
            NextLineIndex, TailOffset, ContentStartColumn);
        if (!DryRun)
          Token->adaptStartOfLine(NextLineIndex, Whitespaces);
      } else {
        // The break at the start of the next line goes away.
        if (NewBreakBefore)
          Penalty -= NewBreakPenalty;
        if (!DryRun)
          Token->reflow(NextLineIndex, Whitespaces);
      }
    }
  }

  // 4. A break after the last line ("*/" on a line of its own).
  BreakableToken::Split SplitAfterLastLine =
      Token->getSplitAfterLastLine(TailOffset);
  if (SplitAfterLastLine.first != StringRef::npos) {
    unsigned LastLine = Token->getLineCount() - 1;
    if (ContentStartColumn + RemainingTokenColumns > ColumnLimit)
      Penalty += Style.PenaltyExcessCharacter *
                 (ContentStartColumn + RemainingTokenColumns - ColumnLimit);
    if (!DryRun)
      Token->insertBreak(LastLine, TailOffset, SplitAfterLastLine,
                         /*ContentIndent=*/0, Whitespaces);
    ContentStartColumn = Token->getContentStartColumn(LastLine, true);
    RemainingTokenColumns = Token->getRemainingLength(
        LastLine, TailOffset + SplitAfterLastLine.first +
                      SplitAfterLastLine.second,
        ContentStartColumn);
  }

  // 5. The column after the token.
  State.Column = ContentStartColumn + RemainingTokenColumns -
                 Current.UnbreakableTailLength;

  // 6. A token broken in two keeps later parameters off its last line.
  if (BreakInserted) {
    if (!Current.is(TokenType::LineComment))
      State.Stack.setBreakBeforeParameterOnAll();
    if (Current.is(TokenType::BlockComment))
      State.NoContinuation = true;
    State.Stack.back().LastSpace = StartColumn;
  }

  // 7.
  Token->updateNextToken(State);
  return {Penalty, Exceeded};
}

BreakableToken *ContinuationIndenter::createBreakableToken(
    const FormatToken &Current, LineState &State, bool AllowBreak,
    BreakableTokenRoom &Room) {
  unsigned StartColumn = State.Column - Current.ColumnWidth;
  if (Current.isStringLiteral()) {
    // Strings are kept whole where cutting them is not legal or not wanted.
    using LK = FormatStyle::LanguageKind;
    if (Style.Language == LK::CSharp || Style.Language == LK::Java ||
        Style.Language == LK::JavaScript || !Style.BreakStringLiterals ||
        !AllowBreak)
      return nullptr;
    if (State.Line->Type == LineType::PreprocessorDirective)
      return nullptr;
    if (Current.IsUnterminatedLiteral)
      return nullptr;
    if (State.Stack.back().IsInsideObjCArrayLiteral)
      return nullptr;

    StringRef Text = Current.TokenText;
    StringRef Prefix;
    StringRef Postfix;
    // The openings a piece is reopened with, in the order they are tried.
    static const StringRef Openings[] = {"@\"", "\"", "u\"", "U\"",
                                         "u8\"", "L\""};
    if (Text.endswith("\"")) {
      for (StringRef Opening : Openings)
        if (Text.startswith(Opening)) {
          Prefix = Opening;
          Postfix = "\"";
          break;
        }
    }
    if (Prefix.empty() && Text.startswith("_T(\"") &&
        Text.endswith("\")")) {
      Prefix = "_T(\"";
      Postfix = "\")";
    }
    // Anything else (raw strings, character literals) stays whole.
    if (Prefix.empty() || Text.size() < Prefix.size() + Postfix.size())
      return nullptr;
    unsigned UnbreakableTailLength =
        (State.NextToken && canBreak(State)) ? 0
                                             : Current.UnbreakableTailLength;
    return &Room.String.emplace(Current, StartColumn, Prefix, Postfix,
                                UnbreakableTailLength,
                                State.Line->InPPDirective, Encoding, Style);
  }
  if (Current.is(TokenType::BlockComment)) {
    if (!Style.ReflowComments || switchesFormatting(Current))
      return nullptr;
    // An unterminated comment at the end of the input is left as written.
    if (Current.TokenText.size() < 4 || !Current.TokenText.endswith("*/"))
      return nullptr;
    return &Room.BlockComment.emplace(
        Current, StartColumn, Current.OriginalColumn, !Current.Previous,
        State.Line->InPPDirective, Encoding, Style, Whitespaces.useCRLF());
  }
  if (Current.is(TokenType::LineComment) &&
      (!Current.Previous ||
       Current.Previous->isNot(TokenType::ImplicitStringLiteral))) {
    if (!Style.ReflowComments ||
        CommentPragmasRegex.match(Current.TokenText.substr(2)) ||
        switchesFormatting(Current))
      return nullptr;
    return &Room.LineComments.emplace(Current, StartColumn,
                                      /*InPPDirective=*/false, Encoding, Style);
  }
  return nullptr;
}

// The name of the function whose call encloses Current, a raw string that
// is its first argument: f(R"(...)"), f<T>(R"(...)"); empty otherwise.
static StringRef getEnclosingFunctionName(const FormatToken &Current) {
  const FormatToken *Tok = Current.getPreviousNonComment();
  if (!Tok || Tok->isNot(tok::left_paren))
    return StringRef();
  Tok = Tok->getPreviousNonComment();
  if (Tok && Tok->is(TokenType::TemplateCloser)) {
    Tok = Tok->MatchingParen;
    if (Tok)
      Tok = Tok->getPreviousNonComment();
  }
  if (!Tok || Tok->isNot(tok::identifier))
    return StringRef();
  return Tok->TokenText;
}

Optional<FormatStyle>
ContinuationIndenter::getRawStringStyle(const FormatToken &Current,
                                        const LineState &State) {
  if (!Current.isStringLiteral())
    return oxil::None;
  Optional<StringRef> Delimiter = getRawStringDelimiter(Current.TokenText);
  if (!Delimiter)
    return oxil::None;
  if (!RawStringFormats)
    RawStringFormats = std::make_unique<RawStringFormatStyleManager>(Style);
  Optional<FormatStyle> RawStringStyle =
      RawStringFormats->getDelimiterStyle(*Delimiter);
  if (!RawStringStyle && Delimiter->empty())
    RawStringStyle = RawStringFormats->getEnclosingFunctionStyle(
        getEnclosingFunctionName(Current));
  if (!RawStringStyle)
    return oxil::None;
  RawStringStyle->ColumnLimit = getColumnLimit(State);
  return RawStringStyle;
}

unsigned ContinuationIndenter::reformatRawStringLiteral(
    const FormatToken &Current, LineState &State,
    const FormatStyle &RawStringStyle, bool DryRun, bool Newline) {
  // 1. The delimiters: the language's canonical one replaces the written
  //    one unless the contents would then end early.
  unsigned StartColumn = State.Column - Current.ColumnWidth;
  StringRef OldDelimiter = *getRawStringDelimiter(Current.TokenText);
  StringRef NewDelimiter;
  for (const FormatStyle::RawStringFormat &Format : Style.RawStringFormats)
    if (Format.Language == RawStringStyle.Language) {
      NewDelimiter = Format.CanonicalDelimiter;
      break;
    }
  if (NewDelimiter.empty() || OldDelimiter.empty())
    NewDelimiter = OldDelimiter;
  unsigned OldPrefixSize = 3 + static_cast<unsigned>(OldDelimiter.size());
  unsigned OldSuffixSize = 2 + static_cast<unsigned>(OldDelimiter.size());
  StringRef RawText = Current.TokenText.substr(
      OldPrefixSize, Current.TokenText.size() - OldPrefixSize - OldSuffixSize);
  if (NewDelimiter != OldDelimiter) {
    std::string Closing = ")" + NewDelimiter.str() + "\"";
    if (RawText.find(Closing) != StringRef::npos)
      NewDelimiter = OldDelimiter;
  }

  // 2. Where the contents' first, later and last lines start.
  unsigned NewPrefixSize = 3 + static_cast<unsigned>(NewDelimiter.size());
  unsigned NewSuffixSize = 2 + static_cast<unsigned>(NewDelimiter.size());
  unsigned FirstStartColumn = StartColumn + NewPrefixSize;
  const ParenState &Top = State.Stack.back();
  unsigned CurrentIndent =
      !Newline && Current.Next && Current.Next->is(tok::right_paren)
          ? Top.NestedBlockIndent
          : Top.Indent;
  bool ContentStartsOnNewline = RawText.startswith("\n");
  unsigned NextStartColumn = ContentStartsOnNewline
                                 ? CurrentIndent + Style.IndentWidth
                                 : FirstStartColumn;
  unsigned LastStartColumn =
      Current.NewlinesBefore ? StartColumn : CurrentIndent;

  // 3. A whole run of the formatter over the contents.
  std::pair<tooling::Replacements, unsigned> Fixes = internal::reformat(
      RawStringStyle, RawText,
      {tooling::Range(0, static_cast<unsigned>(RawText.size()))},
      FirstStartColumn, NextStartColumn, LastStartColumn, "<stdin>",
      /*Status=*/nullptr);
  oxil::Expected<std::string> NewCode =
      tooling::applyAllReplacements(RawText, Fixes.first);
  if (!NewCode) {
    oxil::consumeError(NewCode.takeError());
    return addMultilineToken(Current, State);
  }

  // 4. Record the new delimiters and contents.
  if (!DryRun) {
    SourceLocation TokStart = Current.Tok.getLocation();
    if (NewDelimiter != OldDelimiter) {
      if (oxil::Error Err = Whitespaces.addReplacement(tooling::Replacement(
              SourceMgr, TokStart.getLocWithOffset(2),
              static_cast<unsigned>(OldDelimiter.size()), NewDelimiter)))
        oxil::errs() << "Failed to update the prefix delimiter of a raw "
                        "string: "
                     << oxil::toString(std::move(Err)) << "\n";
      if (oxil::Error Err = Whitespaces.addReplacement(tooling::Replacement(
              SourceMgr,
              TokStart.getLocWithOffset(static_cast<int>(
                  Current.TokenText.size() - 1 - OldDelimiter.size())),
              static_cast<unsigned>(OldDelimiter.size()), NewDelimiter)))
        oxil::errs() << "Failed to update the suffix delimiter of a raw "
                        "string: "
                     << oxil::toString(std::move(Err)) << "\n";
    }
    SourceLocation ContentStart =
        TokStart.getLocWithOffset(static_cast<int>(OldPrefixSize));
    for (const tooling::Replacement &Fix : Fixes.first) {
      if (oxil::Error Err = Whitespaces.addReplacement(tooling::Replacement(
              SourceMgr,
              ContentStart.getLocWithOffset(static_cast<int>(Fix.getOffset())),
              Fix.getLength(), Fix.getReplacementText())))
        oxil::errs() << "Failed to reformat raw string: "
                     << oxil::toString(std::move(Err)) << "\n";
    }
  }

  // 5. The column after the closing ")", delimiter and quote.
  StringRef NewText = *NewCode;
  size_t LastNewline = NewText.rfind('\n');
  unsigned EndColumn;
  if (LastNewline == StringRef::npos)
    EndColumn = FirstStartColumn +
                encoding::columnWidthWithTabs(NewText, FirstStartColumn,
                                              Style.TabWidth, Encoding);
  else
    EndColumn = encoding::columnWidthWithTabs(NewText.substr(LastNewline + 1),
                                              0, Style.TabWidth, Encoding);
  State.Column = EndColumn + NewSuffixSize;

  // 6. Contents over several lines keep later parameters off the last one.
  unsigned PrefixExcess = FirstStartColumn > Style.ColumnLimit
                              ? FirstStartColumn - Style.ColumnLimit
                              : 0;
  if (ContentStartsOnNewline || LastNewline != StringRef::npos)
    State.Stack.setBreakBeforeParameterOnAll();

  // 7.
  return Fixes.second + PrefixExcess * Style.PenaltyExcessCharacter;
}

} // namespace format
} // namespace quorl
