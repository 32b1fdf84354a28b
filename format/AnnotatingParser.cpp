//===- AnnotatingParser.cpp - Line types, brackets and per-token rules ----===//
//
// The line-level decisions of the annotating parser, the rules consumeToken
// applies after passing a token, and the bracket parsers for '(', '[', '{'
// and '<'. How a single passed token gets its role is TokenRoles.cpp.
//
//===----------------------------------------------------------------------===//

#include "format/AnnotatingParser.h"

#include "format/CommaSeparatedList.h"

#include <memory>

using namespace quorl;
using namespace quorl::format;

using LK = FormatStyle::LanguageKind;

// The parser starts with one context that stands for the line itself, so the rules below read
// Contexts.size() == 1 as "outside any bracket"; the bracket parsers stack their own contexts on
// top of it. The first token becomes current here without a call to next(), so its metadata is
// reset by hand.
AnnotatingParser::AnnotatingParser(const FormatStyle &Style,
                                   AnnotatedLine &Line,
                                   const AdditionalKeywords &Keywords)
    : Style(Style), Line(Line), CurrentToken(Line.First), Keywords(Keywords) {
  Contexts.push_back(Context(tok::unknown, 1, /*IsExpression=*/false));
  resetTokenMetadata(CurrentToken);
}

//===----------------------------------------------------------------------===//
// Lines
//===----------------------------------------------------------------------===//

/// Whether the text of Line's tokens, blanks left out, holds four '<',
/// '>', '=' or '|' in a row, as conflict markers start.
static bool holdsMarkerRun(const AnnotatedLine &Line) {
  // Last and Run live across tokens, so a run split between tokens still counts. For ">>" followed
  // by ">>", with or without blanks between them, Run goes 1, 2 in the first token and 3, 4 in the
  // second, and the answer is true.
  char Last = 0;
  unsigned Run = 0;
  for (const FormatToken *Tok = Line.First; Tok; Tok = Tok->Next)
    for (char C : Tok->TokenText) {
      Run = C == Last ? Run + 1 : 1;
      Last = C;
      if (Run == 4 && (C == '<' || C == '>' || C == '=' || C == '|'))
        return true;
    }
  return false;
}

// Matches `type X` and `export type X`. parseParens asks this so that parentheses in such a line
// are read as part of a type and not as an expression.
bool AnnotatingParser::isJsTypeAlias() const {
  return is(LK::JavaScript) &&
         (Line.startsWith(Keywords.kw_type, tok::identifier) ||
          Line.startsWith(tok::keyword_export, Keywords.kw_type, tok::identifier));
}

// goog.module(, goog.provide(, ...: a closure import.
bool AnnotatingParser::isClosureImportStatement(const FormatToken &Tok) const {
  // Each Next is tested before it is followed, so a line that ends after `goog`, after the period
  // or after the name gives false.
  if (Tok.TokenText != "goog" || !Tok.Next || Tok.Next->isNot(tok::period))
    return false;
  const FormatToken *Name = Tok.Next->Next;
  if (!Name || !Name->Next || Name->Next->isNot(tok::left_paren))
    return false;
  oxil::StringRef Text = Name->TokenText;
  return Text == "module" || Text == "provide" || Text == "require" ||
         Text == "requireType" || Text == "forwardDeclare";
}

// Tries the numbered steps in order and returns from the first that settles the line. Invalid
// means an empty line or one that consumeToken rejected. parsePreprocessorDirective calls this a
// second time for the condition of #if and #elif, so CurrentToken need not be the line's first
// token on entry, while the Line.startsWith tests still look at the line's beginning.
LineType AnnotatingParser::parseLine() {
  NonTemplateLess.clear();
  if (!CurrentToken)
    return LineType::Invalid;

  // 1. Directives.
  if (CurrentToken->is(tok::hash))
    return parsePreprocessorDirective();

  // 2. Imports without '#': Java packages, protocol-buffer imports.
  if ((is(LK::Java) && CurrentToken->is(Keywords.kw_package)) ||
      (CurrentToken->is(tok::pp_keyword_import) && CurrentToken->Next &&
       (CurrentToken->Next->isStringLiteral() ||
        CurrentToken->Next->isOneOf(tok::identifier, tok::keyword_static)))) {
    // parseIncludeDirective acts only on a '<', so for a Java package or a quoted import it
    // returns at once and the rest of the line is not walked here.
    next();
    parseIncludeDirective();
    return LineType::Import;
  }

  // 3. A macro that expands to a header name. Not one with a run like
  // "<<<<" or ">>>>": kept as written in column 0, a line of it could read
  // as a conflict marker in the next run, whatever blanks this run writes.
  if (CurrentToken->is(tok::less) && Line.Last->is(tok::greater) &&
      !holdsMarkerRun(Line)) {
    // The '<' must still be current for this call. After a next() parseIncludeDirective would see
    // the header name instead and return without marking it.
    parseIncludeDirective();
    return LineType::Import;
  }

  // 4. Proto options and packages.
  if (is(LK::Proto) && Line.Level == 0 &&
      CurrentToken->isOneOf(Keywords.kw_option, Keywords.kw_package)) {
    // With a plain name next, as in `package foo.bar;`, the rest is passed by next() alone, so the
    // bracket and colon rules of consumeToken do not run on it. With anything else, as in `option
    // (foo) = 1;`, control falls through to step 5 with the keyword already passed.
    next();
    if (CurrentToken && CurrentToken->is(tok::identifier)) {
      while (CurrentToken)
        next();
      return LineType::Import;
    }
  }

  // 5. Everything else, token by token.
  bool KeywordVirtualFound = false;
  bool ImportStatement =
      is(LK::JavaScript) && Line.startsWith(Keywords.kw_import);
  while (CurrentToken) {
    if (CurrentToken->is(tok::keyword_virtual))
      KeywordVirtualFound = true;
    if (is(LK::JavaScript)) {
      // export ... from 'x' re-exports.
      if (Line.startsWith(tok::keyword_export) &&
          CurrentToken->is(Keywords.kw_from) && CurrentToken->Next &&
          CurrentToken->Next->isStringLiteral())
        ImportStatement = true;
      // This loop sees just the tokens outside brackets, because consumeToken passes a bracket
      // together with its contents. `x = goog.require('y')` is therefore found, but the same call
      // inside another call's parentheses is not.
      if (isClosureImportStatement(*CurrentToken))
        ImportStatement = true;
    }
    // The return value alone is not enough: parseConditional, consumeOperatorName and the '<' case
    // all carry on after a failed consumeToken further down. TooDeep brings the nesting failure
    // past them to this point.
    if (!consumeToken() || TooDeep)
      return LineType::Invalid;
  }

  // 6. The result.
  if (KeywordVirtualFound)
    return LineType::VirtualFunctionDecl;
  if (ImportStatement)
    return LineType::Import;
  // By now the bracket contexts are gone and back() is the line's own context, where consumeColon
  // gathered the selector parts. The longest width is copied to the first part's token because the
  // context does not outlive the parser.
  if (Line.startsWith(TokenType::ObjCMethodSpecifier)) {
    if (Contexts.back().FirstObjCSelectorName)
      Contexts.back().FirstObjCSelectorName->LongestObjCSelectorName =
          Contexts.back().LongestObjCSelectorName;
    return LineType::ObjCMethodDecl;
  }
  return LineType::Other;
}

LineType AnnotatingParser::parsePreprocessorDirective() {
  // Read before next() moves off the '#': a "#!" line is a shebang only at the very start of the
  // input.
  bool HashIsFirstInInput = CurrentToken->IsFirst;
  next();
  if (!CurrentToken)
    return LineType::PreprocessorDirective;

  // 1. A shebang line.
  if (is(LK::JavaScript) && HashIsFirstInInput) {
    while (CurrentToken) {
      CurrentToken->Type = TokenType::ImplicitStringLiteral;
      next();
    }
    return LineType::Import;
  }

  // 2. A line marker.
  if (CurrentToken->is(tok::numeric_constant)) {
    // The number must stay apart from the '#', as in `# 1 "file"`. Nothing after it is walked.
    CurrentToken->SpacesRequiredBefore = 1;
    return LineType::PreprocessorDirective;
  }

  // 3. Not a directive word.
  if (!CurrentToken->getIdentifierInfo())
    return LineType::PreprocessorDirective;

  // 4. By the directive word.
  LineType Type = LineType::PreprocessorDirective;
  switch (CurrentToken->getIdentifierInfo()->getPPKeywordID()) {
  case tok::pp_keyword_include:
  case tok::pp_keyword_include_next:
  case tok::pp_keyword_import:
    // Moves from the directive word to the header name, where parseIncludeDirective expects a '<'.
    // With a quoted name or a macro that call does nothing, and step 5 passes the remaining
    // tokens.
    next();
    parseIncludeDirective();
    Type = LineType::Import;
    break;
  case tok::pp_keyword_error:
  case tok::pp_keyword_warning:
    // The keyword and the message's first word, whose leading space is
    // still formatted; the rest of the message stays as written.
    next();
    // For `#error one two three` the first call makes `one` current and this one `two`, so the
    // loop below marks `two` and `three` and leaves `one` alone.
    next();
    while (CurrentToken) {
      CurrentToken->Type = TokenType::ImplicitStringLiteral;
      next();
    }
    break;
  case tok::pp_keyword_pragma:
    next();
    if (CurrentToken &&
        CurrentToken->isOneOf(Keywords.kw_mark, Keywords.kw_option)) {
      bool IsMark = CurrentToken->is(Keywords.kw_mark);
      next();
      next();
      while (CurrentToken) {
        if (IsMark || CurrentToken->Previous->is(TokenType::BinaryOperator))
          CurrentToken->Type = TokenType::ImplicitStringLiteral;
        next();
      }
    }
    break;
  case tok::pp_keyword_if:
  case tok::pp_keyword_elif:
    // The condition is an expression from its first token on, so the flag has to be set before the
    // nested parseLine. That call's result is dropped: a condition it cannot parse leaves the line
    // a directive, and step 5 goes on from the token where it stopped.
    Contexts.back().IsExpression = true;
    next();
    parseLine();
    break;
  default:
    break;
  }

  // 5. The rest, with the parentheses and __has_include arguments in it.
  while (CurrentToken) {
    // The token is kept because parseParens and parseHasInclude expect CurrentToken to stand just
    // behind it; parseParens finds its '(' as CurrentToken->Previous. Their results are ignored,
    // and since each round calls next() first, the loop ends even when they fail.
    FormatToken *Tok = CurrentToken;
    next();
    if (Tok->is(tok::left_paren))
      parseParens();
    else if (Tok->isOneOf(Keywords.kw___has_include,
                          Keywords.kw___has_include_next))
      parseHasInclude();
  }
  return Type;
}

// Expects CurrentToken to be the '<' and does nothing otherwise. The loop does not stop at the
// '>': it runs to the end of the line, so later tokens take the same role, apart from comments and
// tokens whose text starts with "//". The '<' itself keeps its type.
void AnnotatingParser::parseIncludeDirective() {
  if (!CurrentToken || CurrentToken->isNot(tok::less))
    return;
  next();
  // The header name, its closing '>' included.
  while (CurrentToken) {
    if (CurrentToken->isNot(tok::comment) &&
        !CurrentToken->TokenText.startswith("//"))
      CurrentToken->Type = TokenType::ImplicitStringLiteral;
    next();
  }
}

// Expects CurrentToken to be the token after the __has_include name. Without a '(' there, as when
// the name is only tested for being defined, nothing is passed.
void AnnotatingParser::parseHasInclude() {
  if (!CurrentToken || CurrentToken->isNot(tok::left_paren))
    return;
  next();
  parseIncludeDirective();
  next();
}

//===----------------------------------------------------------------------===//
// consumeToken
//===----------------------------------------------------------------------===//

namespace {
/// Counts the nesting of consumeToken for its lifetime.
struct DepthGuard {
  // In the body Depth names the parameter, but it refers to the same counter as the member, which
  // the destructor lowers again. That keeps the count right on each of the many return paths of
  // consumeToken.
  explicit DepthGuard(unsigned &Depth) : Depth(Depth) { ++Depth; }
  ~DepthGuard() { --Depth; }
  unsigned &Depth;
};
} // namespace

// Passes one token and, when it opens something, everything up to the matching end: the bracket
// parsers call back into this function for the tokens inside, so nested brackets become nested
// calls. On true, CurrentToken is the first token not yet dealt with. On false the construct could
// not be matched, and the callers either pass the failure up, which makes the line Invalid, or
// fall back to another reading.
bool AnnotatingParser::consumeToken() {
  DepthGuard Guard(ConsumeDepth);
  if (ConsumeDepth > MaxConsumeDepth) {
    // Recorded besides returning false because some callers treat false as a harmless mismatch.
    // Nothing in this function clears it, so parseLine still sees it after the calls have unwound.
    TooDeep = true;
    return false;
  }

  FormatToken *Tok = CurrentToken;
  // From here on Tok is the token in hand and CurrentToken the one after it, which is the state
  // the bracket parsers need. It also means that a closing bracket rejected below has already been
  // passed when the caller gets false.
  next();
  switch (Tok->Tok.getKind()) {
  case tok::plus:
  case tok::minus:
    if (!Tok->Previous && Line.MustBeDeclaration)
      Tok->Type = TokenType::ObjCMethodSpecifier;
    break;
  case tok::colon:
    // consumeColon follows Tok->Previous without testing it, so a colon at the start of a line has
    // to be turned away here.
    if (!Tok->Previous)
      return false;
    return consumeColon(Tok);
  case tok::ampersand:
  case tok::pipe:
    // Union and intersection types.
    if (is(LK::JavaScript) && !Contexts.back().IsExpression)
      Tok->Type = TokenType::JsTypeOperator;
    break;
  case tok::keyword_if:
    // Passes the extra word in `if constexpr (` or in `if` followed by a macro name, so that the
    // test below finds the '('.
    if (CurrentToken &&
        CurrentToken->isOneOf(tok::keyword_constexpr, tok::identifier))
      next();
    if (CurrentToken && CurrentToken->is(tok::left_paren)) {
      next();
      if (!parseParens(/*LookForDecls=*/true))
        return false;
    }
    break;
  case tok::keyword_while:
    if (CurrentToken && CurrentToken->is(tok::left_paren)) {
      next();
      if (!parseParens(/*LookForDecls=*/true))
        return false;
    }
    break;
  case tok::keyword_for:
    if (is(LK::JavaScript)) {
      // A property named for.
      if ((Tok->Previous && Tok->Previous->is(tok::period)) ||
          (CurrentToken && CurrentToken->is(tok::colon)))
        break;
      if (CurrentToken && CurrentToken->is(Keywords.kw_await))
        next();
    }
    // Set on the enclosing context, since the parentheses have none yet. parseParens copies the
    // flag when that context is the line's own, and consumeColon then takes the colon of `for
    // (auto x : v)` for the loop's.
    Contexts.back().ColonIsForRangeExpr = true;
    // Without its '(' the loop head cannot be matched: the line is left as
    // written rather than pairing some other token with a ')'.
    if (!CurrentToken || CurrentToken->isNot(tok::left_paren))
      return false;
    next();
    if (!parseParens())
      return false;
    break;
  case tok::left_paren:
    // The call operator declared with two pairs of parentheses.
    if (Tok->Previous && Tok->Previous->is(tok::right_paren) &&
        Tok->Previous->MatchingParen &&
        Tok->Previous->MatchingParen->is(TokenType::OverloadedOperatorLParen)) {
      // For `operator()(int a)` consumeOperatorName stopped at the first '(' and took it for the
      // parameter list. A second '(' right after its ')' shows that the first pair belongs to the
      // name, so the roles move one pair on. This must precede parseParens, which reads the type
      // of its '(' to decide that no expression follows.
      Tok->Previous->Type = TokenType::OverloadedOperator;
      Tok->Previous->MatchingParen->Type = TokenType::OverloadedOperator;
      Tok->Type = TokenType::OverloadedOperatorLParen;
    }
    if (!parseParens())
      return false;
    // parseParens has dropped its own context by now, so a size of 1 says that the '(' stood at
    // line level.
    if (Line.MustBeDeclaration && Contexts.size() == 1 &&
        !Contexts.back().IsExpression &&
        !Line.startsWith(TokenType::ObjCProperty) &&
        !(Tok->Previous &&
          Tok->Previous->isOneOf(tok::keyword_decltype, tok::keyword___attribute,
                                 TokenType::LeadingJavaAnnotation)))
      Line.MightBeFunctionDecl = true;
    break;
  case tok::left_bracket:
    if (!parseSquare())
      return false;
    break;
  case tok::left_brace:
    if (is(LK::TextProto)) {
      FormatToken *Previous = Tok->getPreviousNonComment();
      if (Previous && Previous->isNot(TokenType::DictLiteral))
        Previous->Type = TokenType::SelectorName;
    }
    if (!parseBrace())
      return false;
    break;
  case tok::less:
    // The key test below is the same one parseAngle uses for the '>', so both ends of a proto
    // message in angle brackets get DictLiteral together.
    if (parseAngle()) {
      Tok->Type = TokenType::TemplateOpener;
      if (is(LK::TextProto) ||
          (is(LK::Proto) && Tok->Previous &&
           Tok->Previous->isOneOf(TokenType::SelectorName,
                                  TokenType::DictLiteral))) {
        Tok->Type = TokenType::DictLiteral;
        FormatToken *Previous = Tok->getPreviousNonComment();
        if (Previous && Previous->isNot(TokenType::DictLiteral))
          Previous->Type = TokenType::SelectorName;
      }
    } else {
      // A comparison: pass everything after it again, at this level.
      Tok->Type = TokenType::BinaryOperator;
      // Remembering the token keeps the second walk cheap. In `a < b < c` the first '<' tries to
      // be a bracket, meets the second, which fails and is recorded, then fails itself and goes
      // back to `b`. On the way forward the second '<' is refused at once by parseAngle. Without
      // the set each further unmatched '<' could double the work.
      NonTemplateLess.insert(Tok);
      CurrentToken = Tok->Next;
      // The failed attempt may have given this token a role as part of a template argument.
      // CurrentToken is set directly here, not through next(), so the reset has to be asked for.
      resetTokenMetadata(CurrentToken);
    }
    break;
  // Each bracket parser checks for its own closer before it calls consumeToken, so a ')' or ']'
  // that arrives here has no opener at this nesting.
  case tok::right_paren:
  case tok::right_bracket:
    return false;
  case tok::right_brace:
    // A line may start with the '}' of a block opened on an earlier line.
    if (Tok->Previous)
      return false;
    break;
  case tok::greater:
    // parseAngle takes the '>' that closes a template list itself, so one that arrives here
    // compares. When it follows such a closer, as in `a<b> > c`, the blank is required or the two
    // would read as ">>".
    if (!is(LK::TextProto))
      Tok->Type = TokenType::BinaryOperator;
    if (Tok->Previous && Tok->Previous->is(TokenType::TemplateCloser))
      Tok->SpacesRequiredBefore = 1;
    break;
  case tok::keyword_operator:
    if (!isProtoLike())
      consumeOperatorName();
    break;
  case tok::question:
    // The null-coalescing "??" of JavaScript and C# is one merged token: a
    // binary operator. Taken for the "?" of a conditional it would swallow
    // the closer of the bracket around it, and the line would be left as it
    // stands.
    if (Tok->TokenText == "??")
      break;
    // In `x?: T`, `x?, y` or `f(x?)` the '?' marks something optional. parseConditional would go
    // looking for a ':' that belongs to something else or does not exist.
    if (is(LK::JavaScript) && CurrentToken &&
        CurrentToken->isOneOf(tok::semicolon, tok::comma, tok::colon,
                              tok::right_paren, tok::right_brace)) {
      Tok->Type = TokenType::JsOptionalQuestion;
      break;
    }
    if (is(LK::JavaScript) && Line.MustBeDeclaration &&
        !Contexts.back().IsExpression)
      break;
    parseConditional();
    break;
  case tok::keyword_template:
    parseTemplateDeclaration();
    break;
  case tok::comma:
    if (Contexts.back().InCtorInitializer)
      Tok->Type = TokenType::CtorInitializerComma;
    else if (Contexts.back().InInheritanceList)
      Tok->Type = TokenType::InheritanceComma;
    else if (Contexts.back().FirstStartOfName &&
             (Contexts.size() == 1 || Line.startsWith(tok::keyword_for))) {
      // A comma at line level, as in `int a, b;`, or within a line that starts with `for`, as in
      // `for (int i = 0, j = 1; ...)`, means that one declaration names several variables.
      Contexts.back().FirstStartOfName->PartOfMultiVariableDeclStmt = true;
      Line.IsMultiVariableDeclStmt = true;
    }
    // The part before the first comma of such a macro declares the loop variable; what follows is
    // the range, an expression.
    if (Contexts.back().IsForEachMacro)
      Contexts.back().IsExpression = true;
    break;
  case tok::identifier:
    if (Tok->isOneOf(Keywords.kw___has_include,
                     Keywords.kw___has_include_next))
      parseHasInclude();
    break;
  default:
    break;
  }
  return true;
}

// The name of an overloaded operator, up to its parameter list.
bool AnnotatingParser::consumeOperatorName() {
  while (CurrentToken &&
         !CurrentToken->isOneOf(tok::left_paren, tok::semicolon,
                                tok::right_paren)) {
    if (CurrentToken->isOneOf(tok::star, tok::ampersand))
      CurrentToken->Type = TokenType::PointerOrReference;
    // Kept because consumeToken may pass several tokens, for example both brackets of
    // `operator[]`, and the role below belongs to the first of them. A '*' or '&' marked as a
    // pointer above ends up as OverloadedOperator here as well.
    FormatToken *Consumed = CurrentToken;
    consumeToken(); // a failure inside an operator name is no failure
    if (TooDeep)
      return false;
    if (Consumed->isOneOf(TokenType::BinaryOperator, TokenType::UnaryOperator,
                          tok::comma, tok::star, tok::arrow, tok::ampersand,
                          tok::ampersand_ampersand))
      Consumed->Type = TokenType::OverloadedOperator;
  }
  if (CurrentToken) {
    // parseParens looks for this type on its '(' and then reads the contents as parameters and not
    // as an expression.
    CurrentToken->Type = TokenType::OverloadedOperatorLParen;
    if (CurrentToken->Previous->is(TokenType::BinaryOperator))
      CurrentToken->Previous->Type = TokenType::OverloadedOperator;
  }
  return true;
}

// The colon rules, first match.
bool AnnotatingParser::consumeColon(FormatToken *Tok) {
  // The order of the rules matters, as several can fit one colon. The colon of a conditional is
  // normally not among them: parseConditional takes it directly, without consumeToken. A colon
  // that fits no rule keeps its role, and that is no failure.
  Context &Ctx = Contexts.back();
  // 1. JavaScript type annotations.
  if (is(LK::JavaScript)) {
    bool AtLineLevel = Contexts.size() == 1;
    if (Ctx.ColonIsForRangeExpr ||
        (AtLineLevel && !Line.startsWith(tok::keyword_enum) &&
         !Line.startsWith(tok::keyword_case)) ||
        Ctx.ContextKind == tok::left_paren ||
        Ctx.ContextKind == tok::left_bracket ||
        (Ctx.ContextKind == tok::left_brace && !Ctx.IsExpression) ||
        (AtLineLevel && Line.MustBeDeclaration)) {
      // What follows the colon is a type, so the context stops being an expression; otherwise a
      // later '|' or '&' would not be taken for a type operator by consumeToken.
      Tok->Type = TokenType::JsTypeColon;
      Ctx.IsExpression = false;
      return true;
    }
  }
  // 2. Dictionary keys.
  if (Ctx.ColonIsDictLiteral || isProtoLike()) {
    // parseBrace sets ColonIsDictLiteral for the braces it opens, so this rule comes before the
    // range, bit-field and inheritance rules for a colon directly inside braces.
    Tok->Type = TokenType::DictLiteral;
    if (is(LK::TextProto))
      if (FormatToken *Previous = Tok->getPreviousNonComment())
        Previous->Type = TokenType::SelectorName;
    return true;
  }
  // 3. Objective-C selector parts.
  if (Ctx.ColonIsObjCMethodExpr ||
      Line.startsWith(TokenType::ObjCMethodSpecifier)) {
    Tok->Type = TokenType::ObjCMethodExpr;
    FormatToken *Part = Tok->Previous;
    const FormatToken *BeforePart = Part->Previous;
    // The token before the colon can be an argument's name instead of a selector part, which shows
    // when a cast's ')' or a selector colon stands right before it. The width test limits this to
    // selectors for which a longest part is already known, and an identifier without a role in a
    // method declaration is taken for a part regardless.
    bool NotAPart =
        BeforePart &&
        ((BeforePart->is(TokenType::CastRParen) &&
          BeforePart->isNot(tok::right_bracket)) ||
         (BeforePart->is(tok::colon) &&
          BeforePart->is(TokenType::ObjCMethodExpr))) &&
        Ctx.LongestObjCSelectorName != 0 &&
        !(Line.startsWith(TokenType::ObjCMethodSpecifier) &&
          Part->is(tok::identifier) && Part->is(TokenType::Unknown));
    if (!NotAPart) {
      Part->Type = TokenType::SelectorName;
      // The first part is remembered but not measured; the longest width covers the later ones.
      // For parts 3, 5 and 4 columns wide the maximum becomes 5 and stays there. With a count that
      // starts at 0 they get the indexes 0, 1 and 2, and the first part ends up holding 3.
      if (!Ctx.FirstObjCSelectorName)
        Ctx.FirstObjCSelectorName = Part;
      else if (Part->ColumnWidth > Ctx.LongestObjCSelectorName)
        Ctx.LongestObjCSelectorName = Part->ColumnWidth;
      Part->ParameterIndex = Ctx.FirstObjCSelectorName->ObjCSelectorNameParts;
      ++Ctx.FirstObjCSelectorName->ObjCSelectorNameParts;
      Ctx.FirstObjCSelectorName->HoldsCounts = true;
    }
    return true;
  }
  // 4. Range-based for.
  if (Ctx.ColonIsForRangeExpr) {
    Tok->Type = TokenType::RangeBasedForLoopColon;
    return true;
  }
  // 5. Bit fields.
  if (CurrentToken && CurrentToken->is(tok::numeric_constant)) {
    Tok->Type = TokenType::BitFieldColon;
    return true;
  }
  // 6. Constructor initializers and inheritance lists.
  if (Contexts.size() == 1 && !Line.startsWith(tok::keyword_enum) &&
      !Line.startsWith(tok::keyword_case)) {
    // `A() : x(1)` has a ')' or `noexcept` before the colon and starts an initializer list; in
    // `class A : public B` a name stands there, so it is an inheritance list. Comments between are
    // skipped.
    FormatToken *Previous = Tok->getPreviousNonComment();
    if (Previous && Previous->isOneOf(tok::right_paren, tok::keyword_noexcept))
      Tok->Type = TokenType::CtorInitializerColon;
    else
      Tok->Type = TokenType::InheritanceColon;
    return true;
  }
  // 7. Selectors passed to macros.
  if (Tok->Previous->getIdentifierInfo() && CurrentToken &&
      (CurrentToken->isOneOf(tok::right_paren, tok::comma) ||
       (CurrentToken->getIdentifierInfo() && CurrentToken->Next &&
        CurrentToken->Next->is(tok::colon)))) {
    Tok->Type = TokenType::ObjCMethodExpr;
    return true;
  }
  // 8. Inline assembly operands.
  if (Ctx.ContextKind == tok::left_paren)
    Tok->Type = TokenType::InlineAsmColon;
  return true;
}

// Runs from behind the '?' to its ':'. A nested conditional pairs up by recursion: in `a ? b ? c :
// d : e` the inner '?' is passed by consumeToken, which takes the first colon, and this call gets
// the second. Reaching the end of the line without a colon is not reported.
void AnnotatingParser::parseConditional() {
  while (CurrentToken) {
    if (CurrentToken->is(tok::colon)) {
      CurrentToken->Type = TokenType::ConditionalExpr;
      next();
      return;
    }
    if (!consumeToken())
      return;
  }
}

bool AnnotatingParser::parseTemplateDeclaration() {
  if (CurrentToken && CurrentToken->is(tok::less)) {
    CurrentToken->Type = TokenType::TemplateOpener;
    // parseAngle expects its '<' behind CurrentToken. Unlike the '<' case of consumeToken, a
    // failure here does not go back: the '<' after `template` stays an opener and the walk
    // continues where parseAngle stopped. On success the '>' is reached as CurrentToken->Previous,
    // hence the test that a token follows it.
    next();
    if (parseAngle() && CurrentToken)
      CurrentToken->Previous->ClosesTemplateDeclaration = true;
  }
  return true;
}

void AnnotatingParser::updateParameterCount(FormatToken *Left,
                                            FormatToken *Current) {
  // Callers pass the tokens standing directly in the bracket, as nested brackets go by whole. In
  // `f(a, g(b, c))` the `a` sets the count of the outer '(' to 1 and the comma after it makes it
  // 2; the inner comma counts for g. An empty pair, or one with only a comment, stays at 0. The
  // Role is created at the first comma, so a list without commas has none from here.
  Left->HoldsCounts = true;
  if (Current->is(tok::left_brace) && Current->BlockKind == BraceBlockKind::Block)
    ++Left->BlockParameterCount;
  if (Current->is(tok::comma)) {
    ++Left->ParameterCount;
    if (!Left->Role)
      Left->Role = std::make_unique<CommaSeparatedList>(Style);
    Left->Role->CommaFound(Current);
  } else if (Left->ParameterCount == 0 && Current->isNot(tok::comment)) {
    Left->ParameterCount = 1;
  }
}

//===----------------------------------------------------------------------===//
// Bracket parsers
//===----------------------------------------------------------------------===//

bool AnnotatingParser::parseParens(bool LookForDecls) {
  // Called with CurrentToken just behind the '('. True means the ')' was found and passed, and the
  // two are linked through MatchingParen; false means another closer or the end of the line came
  // first, or no further context may be opened.
  if (!CurrentToken || !mayOpenContext())
    return false;
  FormatToken *Left = CurrentToken->Previous;
  // Must be read before ContextCreator below adds the context of these parentheses, while back()
  // is still the bracket around them.
  Left->ParentBracket = Contexts.back().ContextKind;
  ScopedContextCreator ContextCreator(*this, tok::left_paren, 1);

  // A range-based for's colon may stand in its parentheses.
  Contexts.back().ColonIsForRangeExpr =
      Contexts.size() == 2 && Contexts[0].ColonIsForRangeExpr;

  FormatToken *Before = Left->Previous;
  bool StartsObjCMethodExpr = Before &&
                              Before->isObjCAtKeyword(tok::objc_at_selector) &&
                              Before->Previous &&
                              Before->Previous->is(tok::at);
  const Context &Outer = Contexts[Contexts.size() - 2];

  // Whether the parentheses hold an expression, first match.
  if (Left->is(TokenType::OverloadedOperatorLParen)) {
    Contexts.back().IsExpression = false;
  } else if (isJsTypeAlias()) {
    Contexts.back().IsExpression = false;
  } else if (Before &&
             (Before->isOneOf(tok::keyword_static_assert, tok::keyword_decltype,
                              tok::keyword_while, tok::left_paren, tok::comma,
                              TokenType::BinaryOperator) ||
              Before->isIf())) {
    Contexts.back().IsExpression = true;
  } else if (is(LK::JavaScript) && Before &&
             (Before->is(Keywords.kw_function) ||
              Before->endsSequence(tok::identifier, Keywords.kw_function) ||
              Before->is(TokenType::JsTypeColon))) {
    Contexts.back().IsExpression = false;
  } else if (Before &&
             ((Before->is(tok::right_bracket) && Before->MatchingParen &&
               Before->MatchingParen->is(TokenType::LambdaLSquare)) ||
              (Before->is(tok::greater) && Before->MatchingParen &&
               Before->MatchingParen->is(TokenType::TemplateOpener) &&
               Before->MatchingParen->Previous &&
               Before->MatchingParen->Previous->is(tok::right_bracket) &&
               Before->MatchingParen->Previous->MatchingParen &&
               Before->MatchingParen->Previous->MatchingParen->is(
                   TokenType::LambdaLSquare)))) {
    // A lambda's parameter list.
    Contexts.back().IsExpression = false;
  } else if (Line.InPPDirective &&
             (!Before || Before->isNot(tok::identifier))) {
    Contexts.back().IsExpression = true;
  } else if (Outer.CaretFound) {
    // An Objective-C block's parameters.
    Contexts.back().IsExpression = false;
  } else if (Before && Before->is(tok::keyword___attribute)) {
    Left->Type = TokenType::AttributeParen;
  } else if (Before && Before->is(TokenType::ForEachMacro)) {
    Contexts.back().IsForEachMacro = true;
    Contexts.back().IsExpression = false;
  } else if (Before && Before->MatchingParen &&
             Before->MatchingParen->is(TokenType::ObjCBlockLParen)) {
    Contexts.back().IsExpression = false;
  } else if (!Line.MustBeDeclaration && !Line.InPPDirective) {
    // In a plain statement parentheses hold an expression, except after `for` and `catch`, which
    // may begin with a declaration. In a line that must be a declaration no choice is made here,
    // and the tokens inside can still change the flag.
    Contexts.back().IsExpression =
        !(Before && Before->isOneOf(tok::keyword_for, tok::keyword_catch));
  }

  if (StartsObjCMethodExpr) {
    Contexts.back().ColonIsObjCMethodExpr = true;
    Left->Type = TokenType::ObjCMethodExpr;
  }

  // Copied before the loop, where Outer is no longer used: nested brackets add contexts and may
  // move the stored ones. In `void (*f)(int)` the leading '*' and the '(' after the closer make
  // this pair a function type; a leading '^' makes it a block type. A comma directly inside rules
  // both out.
  bool MightBeFunctionType = !Outer.IsExpression;
  bool ProbablyFunctionType =
      CurrentToken->isOneOf(tok::star, tok::ampersand, tok::caret);
  bool HasMultipleLines = false;
  bool HasMultipleParametersOnALine = false;
  bool MightBeObjCForRangeLoop = Before && Before->is(tok::keyword_for);
  FormatToken *PossibleObjCForInToken = nullptr;
  while (CurrentToken) {
    // 1. After if or while, "a * b" before anything but '=' multiplies.
    if (LookForDecls && CurrentToken->Next) {
      FormatToken *Prev = CurrentToken->getPreviousNonComment();
      FormatToken *PrevPrev = Prev ? Prev->getPreviousNonComment() : nullptr;
      if (PrevPrev && PrevPrev->is(tok::identifier) &&
          Prev->isOneOf(tok::star, tok::ampersand, tok::ampersand_ampersand) &&
          CurrentToken->is(tok::identifier) &&
          CurrentToken->Next->isNot(tok::equal)) {
        // In `if (a * b)` a ')' follows `b`, so the '*' multiplies. In `if (A *b = f())` an '='
        // follows and the '*' is left alone as part of a declaration. The first hit ends the
        // search.
        Prev->Type = TokenType::BinaryOperator;
        LookForDecls = false;
      }
    }

    // 2. Function types and expressions.
    if (CurrentToken->Previous->is(TokenType::PointerOrReference) &&
        CurrentToken->Previous->Previous &&
        CurrentToken->Previous->Previous->isOneOf(tok::left_paren,
                                                  tok::colon_colon))
      ProbablyFunctionType = true;
    if (CurrentToken->is(tok::comma))
      MightBeFunctionType = false;
    if (CurrentToken->Previous->is(TokenType::BinaryOperator))
      Contexts.back().IsExpression = true;

    // 3. The closer.
    if (CurrentToken->is(tok::right_paren)) {
      if (MightBeFunctionType && ProbablyFunctionType && CurrentToken->Next &&
          (CurrentToken->Next->is(tok::left_paren) ||
           (CurrentToken->Next->is(tok::left_bracket) &&
            Line.MustBeDeclaration)))
        Left->Type = Left->Next->is(tok::caret) ? TokenType::ObjCBlockLParen
                                                : TokenType::FunctionTypeLParen;
      Left->MatchingParen = CurrentToken;
      CurrentToken->MatchingParen = Left;

      // A macro taking a parameter list and a body: its operators declare.
      if (CurrentToken->Next && CurrentToken->Next->is(tok::left_brace) &&
          Left->Previous && Left->Previous->is(tok::left_paren)) {
        // The operators were judged while the parentheses still looked like an expression; only
        // the '{' behind the ')' shows that they declare parameters.
        for (FormatToken *Tok = Left; Tok != CurrentToken; Tok = Tok->Next)
          if (Tok->is(TokenType::BinaryOperator) &&
              Tok->isOneOf(tok::star, tok::ampersand, tok::ampersand_ampersand))
            Tok->Type = TokenType::PointerOrReference;
      }

      if (StartsObjCMethodExpr) {
        CurrentToken->Type = TokenType::ObjCMethodExpr;
        if (Contexts.back().FirstObjCSelectorName)
          Contexts.back().FirstObjCSelectorName->LongestObjCSelectorName =
              Contexts.back().LongestObjCSelectorName;
      }
      if (Left->is(TokenType::AttributeParen))
        CurrentToken->Type = TokenType::AttributeParen;
      if (Left->Previous &&
          Left->Previous->isOneOf(TokenType::JavaAnnotation,
                                  TokenType::LeadingJavaAnnotation,
                                  TokenType::AttributeSquare))
        CurrentToken->Type = Left->Previous->Type;

      // Records how the source was laid out. `f(a, b)` on one line tells nothing; with a break
      // only after the second comma of `f(a, b, c)` two parameters share a line and it counts as
      // bin-packed; with a break after both commas it is one per line. A break right behind the
      // '(' is not noticed, since breaks are looked for after a token has been passed.
      if (!HasMultipleLines)
        Left->PackingKind = ParameterPackingKind::Inconclusive;
      else if (HasMultipleParametersOnALine)
        Left->PackingKind = ParameterPackingKind::BinPacked;
      else
        Left->PackingKind = ParameterPackingKind::OnePerLine;

      next();
      return true;
    }

    // 4. A closer of another kind.
    if (CurrentToken->isOneOf(tok::right_bracket, tok::right_brace))
      return false;

    // 5. Packing, declarations and Objective-C for-in loops.
    if (CurrentToken->is(tok::left_brace))
      Left->Type = TokenType::Unknown;
    if (CurrentToken->is(tok::comma) && CurrentToken->Next &&
        !CurrentToken->Next->HasUnescapedNewline &&
        !CurrentToken->Next->isTrailingComment())
      HasMultipleParametersOnALine = true;
    if ((CurrentToken->Previous->isOneOf(tok::keyword_const, tok::keyword_auto) ||
         CurrentToken->Previous->isSimpleTypeSpecifier()) &&
        CurrentToken->isNot(tok::left_brace))
      Contexts.back().IsExpression = false;
    if (CurrentToken->isOneOf(tok::semicolon, tok::colon)) {
      MightBeObjCForRangeLoop = false;
      if (PossibleObjCForInToken) {
        // In `for (int in = 0; ...)` the name `in` first looks like the Objective-C keyword; the
        // ';' proves it is not, so the role is taken back.
        PossibleObjCForInToken->Type = TokenType::Unknown;
        PossibleObjCForInToken = nullptr;
      }
    } else if (MightBeObjCForRangeLoop &&
               CurrentToken->is(Keywords.kw_in)) {
      PossibleObjCForInToken = CurrentToken;
      PossibleObjCForInToken->Type = TokenType::ObjCForIn;
    }
    if (CurrentToken->is(tok::comma))
      Contexts.back().CanBeExpression = true;

    // 6. The token itself.
    FormatToken *Tok = CurrentToken;
    // Tok is kept since CurrentToken moves on, possibly past a whole nested bracket that counts as
    // part of one parameter.
    if (!consumeToken())
      return false;
    updateParameterCount(Left, Tok);
    if (CurrentToken && CurrentToken->HasUnescapedNewline)
      HasMultipleLines = true;
  }
  return false;
}

bool AnnotatingParser::isCSharpAttributeSpecifier(
    const FormatToken &Left) const {
  if (!is(LK::CSharp) || !Left.Next || Left.Next->is(tok::right_bracket))
    return false;
  // Looks for the first ']' without regard to nesting, then judges by what follows: a modifier,
  // `class`, another '[', or a type and a name before '(', as in `[Test] Foo Bar(`.
  const FormatToken *Closer = Left.Next;
  while (Closer && Closer->isNot(tok::right_bracket))
    Closer = Closer->Next;
  if (!Closer || !Closer->Next)
    return false;
  const FormatToken *After = Closer->Next;
  if (After->isOneOf(tok::keyword_public, tok::keyword_private, tok::keyword_protected,
                     tok::keyword_class, tok::keyword_static, tok::left_bracket,
                     Keywords.kw_internal))
    return true;
  return After->Next && After->Next->is(tok::identifier) && After->Next->Next &&
         After->Next->Next->is(tok::left_paren);
}

// auto [a, b], auto &[a, b], const auto &&[a, b], ...
bool AnnotatingParser::isCppStructuredBinding(const FormatToken &Left) const {
  if (!isCppLike(Style))
    return false;
  const FormatToken *Tok = Left.Previous;
  while (Tok && Tok->isOneOf(tok::comment, tok::keyword_const, tok::keyword_volatile,
                             tok::ampersand, tok::ampersand_ampersand))
    Tok = Tok->Previous;
  return Tok && Tok->is(tok::keyword_auto);
}

bool AnnotatingParser::parseSquare() {
  if (!CurrentToken || !mayOpenContext())
    return false;
  // As in parseParens, CurrentToken stands just behind the opener. Outer below is the bracket
  // around it, because the new context is added only after the role of the '[' is chosen; after
  // that point Outer is not read.
  FormatToken *Left = CurrentToken->Previous;
  Left->ParentBracket = Contexts.back().ContextKind;
  FormatToken *Parent = Left->getPreviousNonComment();
  const Context &Outer = Contexts.back();

  bool CppArrayTemplates =
      isCppLike(Style) && Parent && Parent->is(TokenType::TemplateCloser) &&
      (Outer.CanBeExpression || Outer.IsExpression || Outer.InTemplateArgument);
  bool IsCpp11AttributeSpecifier =
      isCpp11AttributeSpecifier(*Left) || Outer.InCpp11AttributeSpecifier;
  bool IsCSharpAttributeSpecifier =
      isCSharpAttributeSpecifier(*Left) || Outer.InCSharpAttributeSpecifier;
  bool InsideInlineASM = Line.startsWith(tok::keyword_asm);
  bool IsCppStructuredBinding = isCppStructuredBinding(*Left);
  // A first guess that '[' opens a message: it stands where an operand can begin, and no other
  // reading claims it. The loop below corrects the guess in both directions once it sees a colon,
  // a comma or the closer.
  bool StartsObjCMethodExpr =
      !IsCppStructuredBinding && !InsideInlineASM && !CppArrayTemplates &&
      isCppLike(Style) && !IsCpp11AttributeSpecifier && Outer.CanBeExpression &&
      Left->isNot(TokenType::LambdaLSquare) &&
      !CurrentToken->isOneOf(tok::left_brace, tok::right_bracket) &&
      (!Parent ||
       Parent->isOneOf(tok::colon, tok::left_bracket, tok::left_paren,
                       tok::keyword_return, tok::keyword_throw) ||
       Parent->isUnaryOperator() ||
       Parent->isOneOf(TokenType::ObjCForIn, TokenType::CastRParen) ||
       Parent->getPrecedence() > prec::Unknown);

  // Left's role, first match.
  unsigned BindingIncrease = 1;
  if (IsCppStructuredBinding) {
    Left->Type = TokenType::StructuredBindingLSquare;
  } else if (Left->is(TokenType::Unknown)) {
    bool AfterBraceOrComma = Outer.ContextKind == tok::left_brace && Parent &&
                             Parent->isOneOf(tok::left_brace, tok::comma);
    if (StartsObjCMethodExpr) {
      Left->Type = TokenType::ObjCMethodExpr;
    } else if (IsCpp11AttributeSpecifier) {
      Left->Type = TokenType::AttributeSquare;
    } else if (is(LK::JavaScript) && AfterBraceOrComma) {
      Left->Type = TokenType::JsComputedPropertyName;
    } else if (isCppLike(Style) && AfterBraceOrComma) {
      Left->Type = TokenType::DesignatedInitializerLSquare;
    } else if (IsCSharpAttributeSpecifier) {
      Left->Type = TokenType::AttributeSquare;
    } else if (CurrentToken->is(tok::right_bracket) && Parent &&
               Parent->is(TokenType::TemplateCloser)) {
      Left->Type = TokenType::ArraySubscriptLSquare;
    } else if (isProtoLike()) {
      // Field options follow "= 1" (or "name 1"); a value list follows
      // "key:"; anything else is an extension name.
      Left->Type = TokenType::ArrayInitializerLSquare;
      if (!Left->endsSequence(tok::left_bracket, tok::numeric_constant,
                              tok::equal) &&
          !Left->endsSequence(tok::left_bracket, tok::numeric_constant,
                              tok::identifier) &&
          !Left->endsSequence(tok::left_bracket, tok::colon,
                              TokenType::SelectorName)) {
        Left->Type = TokenType::ProtoExtensionLSquare;
        BindingIncrease = 10;
      }
    } else if (!CppArrayTemplates && Parent &&
               Parent->isOneOf(TokenType::BinaryOperator,
                               TokenType::TemplateCloser, tok::at, tok::comma,
                               tok::left_paren, tok::left_bracket,
                               tok::question, tok::colon, tok::keyword_return,
                               tok::keyword_default)) {
      Left->Type = TokenType::ArrayInitializerLSquare;
    } else {
      BindingIncrease = 10;
      Left->Type = TokenType::ArraySubscriptLSquare;
    }
  }

  ScopedContextCreator ContextCreator(*this, tok::left_bracket,
                                      BindingIncrease);
  Contexts.back().IsExpression = true;
  if (is(LK::JavaScript) && Parent && Parent->is(TokenType::JsTypeColon))
    Contexts.back().IsExpression = false;
  // consumeColon reads this flag to tell selector colons from the others.
  Contexts.back().ColonIsObjCMethodExpr = StartsObjCMethodExpr;
  Contexts.back().InCpp11AttributeSpecifier = IsCpp11AttributeSpecifier;
  Contexts.back().InCSharpAttributeSpecifier = IsCSharpAttributeSpecifier;

  bool ColonFound = false;
  while (CurrentToken) {
    // 1. The closer.
    if (CurrentToken->is(tok::right_bracket)) {
      if (IsCpp11AttributeSpecifier || IsCSharpAttributeSpecifier) {
        CurrentToken->Type = TokenType::AttributeSquare;
      } else {
        // "[x](" and "[x]" are no messages.
        if (StartsObjCMethodExpr &&
            ((CurrentToken->Next && CurrentToken->Next->is(tok::left_paren)) ||
             CurrentToken->Previous->Previous == Left)) {
          StartsObjCMethodExpr = false;
          Left->Type = TokenType::Unknown;
        }
        if (StartsObjCMethodExpr && CurrentToken->Previous != Left) {
          CurrentToken->Type = TokenType::ObjCMethodExpr;
          // [receiver message]: a selector without arguments.
          if (!ColonFound && CurrentToken->Previous->is(TokenType::Unknown) &&
              CurrentToken->Previous->getIdentifierInfo())
            CurrentToken->Previous->Type = TokenType::SelectorName;
          // "a * [b c]" multiplies by a message's result.
          if (Parent && Parent->is(TokenType::PointerOrReference))
            Parent->Type = TokenType::BinaryOperator;
        }
      }
      if (StartsObjCMethodExpr && CurrentToken->Next &&
          CurrentToken->Next->is(TokenType::LambdaArrow))
        CurrentToken->Next->Type = TokenType::Unknown;
      Left->MatchingParen = CurrentToken;
      CurrentToken->MatchingParen = Left;
      Context &Ctx = Contexts.back();
      if (!Ctx.FirstObjCSelectorName) {
        FormatToken *Previous = CurrentToken->getPreviousNonComment();
        if (Previous && Previous->is(TokenType::SelectorName)) {
          Previous->ObjCSelectorNameParts = 1;
          Previous->HoldsCounts = true;
          Ctx.FirstObjCSelectorName = Previous;
        }
      } else {
        // The selector parts replace the count made from commas: `[a foo:x bar:y]` has no comma
        // and counted 1, but its two parts make it 2.
        Left->ParameterCount = Ctx.FirstObjCSelectorName->ObjCSelectorNameParts;
        Left->HoldsCounts = true;
      }
      if (Ctx.FirstObjCSelectorName) {
        Ctx.FirstObjCSelectorName->LongestObjCSelectorName =
            Ctx.LongestObjCSelectorName;
        // With more than one block among the arguments the longest width is cleared again after
        // having been copied.
        if (Left->BlockParameterCount > 1)
          Ctx.FirstObjCSelectorName->LongestObjCSelectorName = 0;
      }
      next();
      return true;
    }

    // 2. A closer of another kind.
    if (CurrentToken->isOneOf(tok::right_paren, tok::right_brace))
      return false;

    // 3. Colons: attribute namespaces, or a message after all.
    if (CurrentToken->is(tok::colon)) {
      if (IsCpp11AttributeSpecifier &&
          CurrentToken->endsSequence(tok::colon, tok::identifier,
                                     tok::keyword_using)) {
        CurrentToken->Type = TokenType::AttributeColon;
      } else if (Left->isOneOf(TokenType::ArraySubscriptLSquare,
                               TokenType::DesignatedInitializerLSquare)) {
        // A colon shows that a supposed subscript or designator is a message, as in `(id)[a b:c]`,
        // whose ')' then closes a cast. The context flag is set before consumeToken passes this
        // colon, so that consumeColon already takes it for a selector's.
        Left->Type = TokenType::ObjCMethodExpr;
        StartsObjCMethodExpr = true;
        Contexts.back().ColonIsObjCMethodExpr = true;
        if (Parent && Parent->is(tok::right_paren))
          Parent->Type = TokenType::CastRParen;
      }
      ColonFound = true;
    }

    // 4. An array literal: a comma before any colon.
    if (CurrentToken->is(tok::comma) && StartsObjCMethodExpr && !ColonFound)
      Left->Type = TokenType::ArrayInitializerLSquare;

    // 5. The token itself.
    FormatToken *Tok = CurrentToken;
    if (!consumeToken())
      return false;
    updateParameterCount(Left, Tok);
  }
  return false;
}

// Unlike the other bracket parsers, this one accepts a missing closer: a line may well end behind
// or inside an open '{', whose block goes on in other lines. Only a ')' or ']' in the wrong place,
// a failure inside or a refused context gives false.
bool AnnotatingParser::parseBrace() {
  if (!CurrentToken)
    return true;
  if (!mayOpenContext())
    return false;
  FormatToken *Left = CurrentToken->Previous;
  Left->ParentBracket = Contexts.back().ContextKind;
  if (Contexts.back().CaretFound)
    Left->Type = TokenType::ObjCBlockLBrace;
  // The caret belongs to this brace alone. It is cleared on the enclosing context, before the new
  // one is added, so that later parentheses there are not taken for a block's parameters.
  Contexts.back().CaretFound = false;

  ScopedContextCreator ContextCreator(*this, tok::left_brace, 1);
  Contexts.back().ColonIsDictLiteral = true;
  if (Left->BlockKind == BraceBlockKind::BracedInit)
    Contexts.back().IsExpression = true;
  if (is(LK::JavaScript) && Left->Previous &&
      Left->Previous->is(TokenType::JsTypeColon))
    Contexts.back().IsExpression = false;

  while (CurrentToken) {
    // 1. Closers.
    if (CurrentToken->is(tok::right_brace)) {
      Left->MatchingParen = CurrentToken;
      CurrentToken->MatchingParen = Left;
      next();
      return true;
    }
    if (CurrentToken->isOneOf(tok::right_paren, tok::right_bracket))
      return false;

    // 2. Parameters.
    updateParameterCount(Left, CurrentToken);

    // 3. Dictionary literals and their keys.
    if (CurrentToken->isOneOf(tok::colon, tok::left_brace, tok::less)) {
      // The key stands before the colon or the nested bracket; in JavaScript `{a?: T}` the '?'
      // between is skipped to reach `a`. For C-like languages a colon normally marks just the
      // brace below, while other languages also get the key marked as a SelectorName.
      FormatToken *Previous = CurrentToken->getPreviousNonComment();
      if (Previous && Previous->is(TokenType::JsOptionalQuestion))
        Previous = Previous->getPreviousNonComment();
      if ((CurrentToken->is(tok::colon) &&
           (!Contexts.back().ColonIsDictLiteral || !isCppLike(Style))) ||
          isProtoLike()) {
        Left->Type = TokenType::DictLiteral;
        if (Previous &&
            (Previous->getIdentifierInfo() || Previous->isStringLiteral()))
          Previous->Type = TokenType::SelectorName;
      }
      if (CurrentToken->is(tok::colon) || is(LK::JavaScript))
        Left->Type = TokenType::DictLiteral;
    }

    // 4. JavaScript object literals.
    if (CurrentToken->is(tok::comma) && is(LK::JavaScript))
      Left->Type = TokenType::DictLiteral;

    // 5. The token itself.
    if (!consumeToken())
      return false;
  }
  return true;
}

// Decides whether '<' opens an argument list. False is an ordinary answer here: consumeToken then
// calls it a comparison and goes back. The tests above the new context reject without walking, as
// for `1 < x` or a '<' that has failed before.
bool AnnotatingParser::parseAngle() {
  if (!CurrentToken || !CurrentToken->Previous)
    return false;
  FormatToken *Left = CurrentToken->Previous;
  if (NonTemplateLess.count(Left))
    return false;
  if (const FormatToken *Before = Left->Previous) {
    if (Before->Tok.isLiteral())
      return false;
    // "(a) < b" inside brackets compares, unless the ')' ends an operator
    // name.
    if (Before->is(tok::right_paren) && Contexts.size() > 1 &&
        !(Before->MatchingParen &&
          Before->MatchingParen->is(TokenType::OverloadedOperatorLParen)))
      return false;
  }
  if (!mayOpenContext())
    return false;
  Left->ParentBracket = Contexts.back().ContextKind;
  ScopedContextCreator ContextCreator(*this, tok::less, 12);

  // The context of the '<' is already on the stack, so the one around it is second from the top.
  bool InExprContext = Contexts[Contexts.size() - 2].IsExpression;
  Contexts.back().IsExpression = false;
  Contexts.back().InTemplateArgument =
      Left->Previous && Left->Previous->isNot(tok::keyword_template);

  // Java's wildcard "<?".
  if (is(LK::Java) && CurrentToken->is(tok::question))
    next();

  // Signs of a comparison end the walk early. Inside an expression `a < b ? c : d` stops at the
  // '?', and `a < b && c > d` stops at `c`, since the "&&" before it was taken for a binary
  // operator; without that check the '>' would pair with the '<'.
  while (CurrentToken) {
    // 1. The closer.
    if (CurrentToken->is(tok::greater)) {
      Left->MatchingParen = CurrentToken;
      CurrentToken->MatchingParen = Left;
      if (is(LK::TextProto) ||
          (is(LK::Proto) && Left->Previous &&
           Left->Previous->isOneOf(TokenType::SelectorName,
                                   TokenType::DictLiteral)))
        CurrentToken->Type = TokenType::DictLiteral;
      else
        CurrentToken->Type = TokenType::TemplateCloser;
      next();
      return true;
    }

    // 2. Java wildcards.
    if (is(LK::Java) && CurrentToken->is(tok::question)) {
      // Passed with next() and not consumeToken, which would take the '?' for a conditional and
      // search for its ':'.
      next();
      continue;
    }

    // 3. Tokens no template argument list holds.
    if (CurrentToken->isOneOf(tok::right_paren, tok::right_bracket,
                              tok::right_brace) ||
        (InExprContext && !isProtoLike() &&
         CurrentToken->isOneOf(tok::colon, tok::question)))
      return false;

    // 4. Two comparisons joined by a logical operator.
    if (CurrentToken->Previous->isOneOf(tok::pipe_pipe,
                                        tok::ampersand_ampersand) &&
        CurrentToken->Previous->is(TokenType::BinaryOperator) &&
        Contexts[Contexts.size() - 2].IsExpression &&
        !Line.startsWith(tok::keyword_template))
      return false;

    // 5. Parameters, and proto field names.
    updateParameterCount(Left, CurrentToken);
    if (is(LK::Proto)) {
      if (FormatToken *Previous = CurrentToken->getPreviousNonComment()) {
        if (CurrentToken->is(tok::colon) ||
            (CurrentToken->isOneOf(tok::left_brace, tok::less) &&
             Previous->isNot(tok::colon)))
          Previous->Type = TokenType::SelectorName;
      }
    }

    // 6. The token itself.
    if (!consumeToken())
      return false;
  }
  // The line ended without a '>', so the '<' was no opener.
  return false;
}
