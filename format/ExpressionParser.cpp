//===- ExpressionParser.cpp - Fake parentheses by precedence climbing -----===//
//
// After a line is annotated, one pass of precedence climbing over its tokens
// records where each binary expression, conditional, unary-operator chain
// and member-access chain starts and ends (FormatToken::FakeLParens and
// FakeRParens), and links the operators of one level of one expression. The
// layout engine starts and indents continuation lines by these marks.
//
//===----------------------------------------------------------------------===//

#include "format/AnnotatingParser.h"

using namespace quorl;
using namespace quorl::format;

using LK = FormatStyle::LanguageKind;

namespace {

// Two levels above the binary-operator levels, internal to this parser.
constexpr int PrecedenceUnaryOperator = prec::PointerToMember + 1;
constexpr int PrecedenceArrowAndPeriod = prec::PointerToMember + 2;

// Nested parse calls beyond which operands are not descended into. Brackets
// cost one call per level and a line nests at most 50 brackets, but each
// conditional of a chain "a ? b : c ? d : ..." nests one more level.
constexpr unsigned MaxParseDepth = 2500;

class ExpressionParser {
public:
  ExpressionParser(const FormatStyle &Style, const AdditionalKeywords &Keywords,
                   AnnotatedLine &Line)
      : Style(Style), Keywords(Keywords), Current(Line.First) {
    for (const FormatToken *Tok = Line.First; Tok; Tok = Tok->Next) {
      int Level = computePrecedence(Tok);
      Levels.push_back(static_cast<int8_t>(Level));
      if (Level >= 0)
        LevelsPresent |= 1u << Level;
    }
  }

  void parse(int Precedence = 0);

private:
  bool isJavaOrJs() const {
    return Style.Language == LK::Java || Style.Language == LK::JavaScript;
  }
  int getCurrentPrecedence() const;
  int computePrecedence(const FormatToken *Tok) const;
  void addFakeParenthesis(FormatToken *Start, prec::Level Precedence);
  void parseConditionalExpr();
  void parseUnaryOperator();
  void next(bool SkipPastLeadingComments = true);

  const FormatStyle &Style;
  const AdditionalKeywords &Keywords;
  FormatToken *Current;
  unsigned Depth = 0;
  // Each precedence level asks for the level of the same token again, and
  // nothing the parse writes changes it: the level of every token of the
  // line is found once, in line order, Position being Current's index.
  oxil::SmallVector<int8_t, 64> Levels;
  size_t Position = 0;
  // The levels some token of the line has (bit N for level N).
  uint32_t LevelsPresent = 0;
};

} // namespace

void quorl::format::parseExpressions(const FormatStyle &Style,
                                     const AdditionalKeywords &Keywords,
                                     AnnotatedLine &Line) {
  ExpressionParser(Style, Keywords, Line).parse();
}

void ExpressionParser::parse(int Precedence) {
  // 1. Not part of any binary expression.
  while (Current && (Current->is(tok::keyword_return) ||
                     (Current->is(tok::colon) &&
                      Current->isOneOf(TokenType::ObjCMethodExpr,
                                       TokenType::DictLiteral))))
    next();

  // 2.
  if (!Current || Precedence > PrecedenceArrowAndPeriod)
    return;
  // Too deep: the caller's loop passes the rest at its own level.
  if (Depth >= MaxParseDepth)
    return;
  struct DepthGuard {
    unsigned &D;
    unsigned Levels = 1;
    explicit DepthGuard(unsigned &D) : D(D) { ++D; }
    ~DepthGuard() { D -= Levels; }
  } Guard(Depth);

  // A binary level that no token of the line has ends its loop right after
  // its first operand, with nothing marked: it only hands the parse on to
  // the next level, which is entered here at once, counting its depth.
  // Near the depth limit a level does more, so there it is entered.
  while (Precedence >= prec::LogicalOr && Precedence <= prec::PointerToMember &&
         !(LevelsPresent & (1u << Precedence)) && Depth < MaxParseDepth) {
    ++Precedence;
    ++Depth;
    ++Guard.Levels;
  }

  // 3.
  if (Precedence == prec::Conditional) {
    parseConditionalExpr();
    return;
  }

  // 4.
  if (Precedence == PrecedenceUnaryOperator) {
    parseUnaryOperator();
    return;
  }

  // 5.
  FormatToken *Start = Current;
  FormatToken *LatestOperator = nullptr;
  unsigned OperatorIndex = 0;
  while (Current) {
    // 5.1 The operands, which bind more strongly.
    parse(Precedence + 1);

    // 5.2
    int CurrentPrecedence = getCurrentPrecedence();

    // 5.3 Each key/value pair or selector part is an expression of its own.
    if (Current && Current->is(TokenType::SelectorName) &&
        Precedence == CurrentPrecedence) {
      if (LatestOperator)
        addFakeParenthesis(Start, prec::Level(Precedence));
      Start = Current;
    }

    // 5.4
    if (!Current ||
        (Current->closesScope() &&
         (Current->MatchingParen || Current->is(TokenType::TemplateString))) ||
        (CurrentPrecedence != -1 && CurrentPrecedence < Precedence) ||
        (CurrentPrecedence == prec::Conditional &&
         Precedence == prec::Assignment && Current->is(tok::colon)))
      break;

    // 5.5 A bracketed part is one operand; a template-string segment may
    // close one substitution and open the next.
    if (Current->opensScope()) {
      do {
        next();
        parse();
      } while (Current && (!Current->closesScope() || Current->opensScope()));
      next();
      continue;
    }

    // 5.6 An operator, or a token with no operator level.
    if (CurrentPrecedence == Precedence) {
      if (LatestOperator)
        LatestOperator->NextOperator = Current;
      LatestOperator = Current;
      Current->OperatorIndex = OperatorIndex++;
      Current->HoldsExpressionMarks = true;
    }
    next(/*SkipPastLeadingComments=*/Precedence > 0);
  }

  // 6. A call chain has no binary precedence.
  if (LatestOperator && (Current || Precedence > 0))
    addFakeParenthesis(Start, Precedence == PrecedenceArrowAndPeriod
                                  ? prec::Unknown
                                  : prec::Level(Precedence));
}

int ExpressionParser::getCurrentPrecedence() const {
  if (!Current)
    return -1;
  return Levels[Position];
}

int ExpressionParser::computePrecedence(const FormatToken *Tok) const {
  const FormatToken *NextNonComment = Tok->getNextNonComment();
  // 1.
  if (Tok->is(TokenType::ConditionalExpr))
    return prec::Conditional;
  // 2. A key and its value.
  if (NextNonComment && Tok->is(TokenType::SelectorName) &&
      (NextNonComment->isOneOf(TokenType::DictLiteral, TokenType::JsTypeColon) ||
       ((Style.Language == LK::Proto || Style.Language == LK::TextProto) &&
        NextNonComment->is(tok::less))))
    return prec::Assignment;
  // 3.
  if (Tok->isOneOf(TokenType::JsComputedPropertyName, TokenType::FatArrow))
    return prec::Assignment;
  // 4.
  if (Tok->is(TokenType::LambdaArrow))
    return prec::Comma;
  // 5.
  if (Tok->isOneOf(tok::semicolon, TokenType::InlineAsmColon,
                       TokenType::SelectorName) ||
      (Tok->is(tok::comment) && NextNonComment &&
       NextNonComment->is(TokenType::SelectorName)))
    return 0;
  // 6.
  if (Tok->is(TokenType::RangeBasedForLoopColon))
    return prec::Comma;
  // 7.
  if (isJavaOrJs() && Tok->is(Keywords.kw_instanceof))
    return prec::Relational;
  // 8.
  if (Style.Language == LK::JavaScript &&
      Tok->isOneOf(Keywords.kw_in, Keywords.kw_as))
    return prec::Relational;
  // The null-coalescing "??" of JavaScript and C# is one merged "?" token;
  // it joins its operands like "||", not as the start of a conditional.
  if (Tok->is(tok::question) && Tok->TokenText == "??")
    return prec::LogicalOr;
  // 9.
  if (Tok->is(TokenType::BinaryOperator) || Tok->is(tok::comma))
    return Tok->getPrecedence();
  // 10.
  if (Tok->isOneOf(tok::period, tok::arrow))
    return PrecedenceArrowAndPeriod;
  // 11.
  if (isJavaOrJs() && Tok->isOneOf(Keywords.kw_extends,
                                       Keywords.kw_implements,
                                       Keywords.kw_throws))
    return 0;
  // 12.
  return -1;
}

void ExpressionParser::addFakeParenthesis(FormatToken *Start,
                                          prec::Level Precedence) {
  Start->FakeLParens.push_back(Precedence);
  Start->HoldsExpressionMarks = true;
  if (Precedence > prec::Unknown)
    Start->StartsBinaryExpression = true;
  // At the end of the line the open parentheses end with it.
  if (!Current || !Current->Previous)
    return;
  FormatToken *Previous = Current->Previous;
  while (Previous->is(tok::comment) && Previous->Previous)
    Previous = Previous->Previous;
  ++Previous->FakeRParens;
  Previous->HoldsExpressionMarks = true;
  if (Precedence > prec::Unknown)
    Previous->EndsBinaryExpression = true;
}

void ExpressionParser::parseConditionalExpr() {
  // A one-line block comment starts the operand whether or not a line
  // break follows it, as in next().
  bool ProtoLike =
      Style.Language == LK::TextProto || Style.Language == LK::Proto;
  while (Current && Current->isTrailingComment() &&
         (ProtoLike || Current->isNot(TokenType::BlockComment) ||
          Current->IsMultiline))
    next();
  FormatToken *Start = Current;
  parse(prec::LogicalOr);
  if (!Current || Current->isNot(tok::question))
    return;
  next();
  parse(prec::Assignment);
  if (!Current || Current->isNot(TokenType::ConditionalExpr))
    return;
  next();
  parse(prec::Assignment);
  addFakeParenthesis(Start, prec::Conditional);
}

void ExpressionParser::parseUnaryOperator() {
  oxil::SmallVector<FormatToken *, 2> Tokens;
  while (Current && Current->is(TokenType::UnaryOperator)) {
    Tokens.push_back(Current);
    next();
  }
  parse(PrecedenceArrowAndPeriod);
  // Each operator's parenthesis closes after its operand.
  for (auto I = Tokens.rbegin(), E = Tokens.rend(); I != E; ++I)
    addFakeParenthesis(*I, prec::Unknown);
}

void ExpressionParser::next(bool SkipPastLeadingComments) {
  if (Current) {
    Current = Current->Next;
    ++Position;
  }
  // In protocol buffers and text protos every comment is passed: where the
  // input breaks around a block comment must not decide the parentheses
  // there, as the layout breaks before entries and the next run would find
  // the comment trailing, or starting its line. Elsewhere a one-line block
  // comment stays an operand's start even where a line break follows it,
  // for the same reason: the layout may break after one the input does not.
  bool ProtoLike =
      Style.Language == LK::TextProto || Style.Language == LK::Proto;
  while (Current &&
         ((ProtoLike && Current->is(tok::comment)) ||
          ((Current->NewlinesBefore == 0 || SkipPastLeadingComments) &&
           Current->isTrailingComment() &&
           (Current->isNot(TokenType::BlockComment) ||
            Current->IsMultiline)))) {
    Current = Current->Next;
    ++Position;
  }
}
