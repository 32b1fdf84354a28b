//===- UnwrappedLineBraces.cpp - Braces, lambdas, language specifics ------===//
//
// The routines of the unwrapped-line parser that tell blocks from braced
// lists, recognise lambdas, and carry the grammar only some languages need:
// JavaScript functions, automatic semicolons, ES6 imports and exports, Java
// enum bodies and Objective-C declarations. Several of them look ahead and
// return to where they started through the token source's positions.
//
//===----------------------------------------------------------------------===//

#include "format/FormatStyle.h"
#include "format/UnwrappedLineParser.h"

#include <cassert>

using namespace quorl;
using namespace quorl::format;

using LanguageKind = FormatStyle::LanguageKind;

bool quorl::format::mustBeJSIdent(const AdditionalKeywords &Keywords,
                                  const FormatToken *Tok) {
  // Contextual keywords are not known to be identifiers.
  return Tok->is(tok::identifier) &&
         (Tok->getIdentifierInfo() == nullptr ||
          !Tok->isOneOf(Keywords.kw_in, Keywords.kw_of, Keywords.kw_as,
                        Keywords.kw_async, Keywords.kw_await,
                        Keywords.kw_yield, Keywords.kw_finally,
                        Keywords.kw_function, Keywords.kw_import,
                        Keywords.kw_is, Keywords.kw_let, Keywords.kw_var,
                        Keywords.kw_abstract, Keywords.kw_extends,
                        Keywords.kw_implements, Keywords.kw_instanceof,
                        Keywords.kw_interface, Keywords.kw_throws,
                        Keywords.kw_from));
}

bool quorl::format::mustBeJSIdentOrValue(const AdditionalKeywords &Keywords,
                                         const FormatToken *Tok) {
  return Tok->Tok.isLiteral() ||
         Tok->isOneOf(tok::keyword_true, tok::keyword_false) ||
         mustBeJSIdent(Keywords, Tok);
}

// A token that begins a JavaScript declaration or statement.
static bool isJSDeclOrStmt(const AdditionalKeywords &Keywords,
                           const FormatToken *Tok) {
  return Tok->isOneOf(
             tok::keyword_return, tok::keyword_if, tok::keyword_else,
             tok::keyword_for, tok::keyword_while, tok::keyword_do,
             tok::keyword_continue, tok::keyword_break, tok::keyword_switch,
             tok::keyword_case, tok::keyword_throw, tok::keyword_try,
             tok::keyword_catch, tok::keyword_const, tok::keyword_class,
             tok::keyword_export) ||
         Tok->isOneOf(Keywords.kw_yield, Keywords.kw_finally, Keywords.kw_var,
                      Keywords.kw_let, Keywords.kw_async, Keywords.kw_function,
                      Keywords.kw_import);
}

bool quorl::format::jsBreakEndsStatement(const AdditionalKeywords &Keywords,
                                         const FormatToken *Previous,
                                         const FormatToken *Next,
                                         bool LineHasAt) {
  bool PreviousMustBeValue = mustBeJSIdentOrValue(Keywords, Previous);
  bool PreviousStartsTemplateExpr =
      Previous->is(TokenType::TemplateString) &&
      Previous->TokenText.endswith("${");
  bool NextMustBeValue = mustBeJSIdentOrValue(Keywords, Next);
  bool NextEndsTemplateExpr =
      Next->is(TokenType::TemplateString) && Next->TokenText.startswith("}");

  // an annotation can precede another identifier or value.
  if ((PreviousMustBeValue || Previous->is(tok::right_paren)) && LineHasAt)
    return false;

  // a value, then a negation.
  if (Next->is(tok::exclaim) && PreviousMustBeValue)
    return true;

  const bool PreviousEndsOperand =
      PreviousMustBeValue ||
      Previous->isOneOf(tok::right_bracket, tok::right_paren, tok::plus_plus,
                        tok::minus_minus);

  // an operand, then a value; not across a template substitution.
  if (NextMustBeValue && !NextEndsTemplateExpr && !PreviousStartsTemplateExpr &&
      PreviousEndsOperand)
    return true;

  // an operand, then "++" or "--" on the next line: the operator
  // belongs to the next statement, "x = y" / "++z" is not "x = y++ z".
  if (Next->isOneOf(tok::plus_plus, tok::minus_minus) &&
      !PreviousStartsTemplateExpr && PreviousEndsOperand)
    return true;

  // a value or ')', then a statement keyword.
  return (PreviousMustBeValue || Previous->is(tok::right_paren)) &&
         isJSDeclOrStmt(Keywords, Next);
}

// The Objective-C at-keyword "end".
static bool isObjCEnd(const ParserToken &Tok) {
  return Tok.isNot(tok::end_of_file) &&
         Tok.getObjCKeywordID() == tok::objc_at_end;
}

//===----------------------------------------------------------------------===//
// Braces
//===----------------------------------------------------------------------===//

void UnwrappedLineParser::calculateBraceTypes(bool ExpectClassBody) {
  ParserToken *Tok = FormatTok;
  const ParserToken *PrevTok = Tok->getPrevious();
  // The braces still open, innermost last.
  oxil::SmallVector<ParserToken *, 8> LBraceStack;
  // Whether each open brace stands directly as an element of the brace
  // around it (right after its '{', a ',', a literal or a name), not as a
  // body.
  oxil::SmallVector<bool, 8> IsElement;
  assert(Tok->is(tok::left_brace) && "'{' expected");
  unsigned StoredPosition = Tokens->getPosition();
  // Whether Tok stands in a directive line (the parser reads the directive
  // apart, so a brace there closes no block for it).
  bool InDirective = Line.InPPDirective;
  do {
    ParserToken *NextTok;
    do {
      NextTok = Tokens->getNextToken();
    } while (NextTok->is(tok::comment));
    if (!Line.InPPDirective && (Tok->hasUnescapedNewline() || Tok->isFirst()))
      InDirective = Tok->is(tok::hash);

    switch (Tok->getKind()) {
    case tok::left_brace:
      if (isJavaScript() && PrevTok) {
        if (PrevTok->isOneOf(tok::colon, tok::less))
          // An object literal after a label, or a type argument.
          setBlockKind(Tok, BraceBlockKind::BracedInit);
        else if (PrevTok->is(tok::right_paren))
          // A function body.
          setBlockKind(Tok, BraceBlockKind::Block);
      } else {
        setBlockKind(Tok, BraceBlockKind::Unknown);
      }
      LBraceStack.push_back(Tok);
      IsElement.push_back(PrevTok &&
                          (PrevTok->isOneOf(tok::left_brace, tok::comma,
                                            tok::identifier) ||
                           PrevTok->isLiteral()));
      break;
    case tok::right_brace: {
      if (LBraceStack.empty())
        break;
      // Known before its end: it holds a statement.
      bool HoldsStatement =
          LBraceStack.back()->getBlockKind() == BraceBlockKind::Block;
      if (LBraceStack.back()->getBlockKind() == BraceBlockKind::Unknown) {
        bool ProbablyBracedList = false;
        if (Style.Language == LanguageKind::Proto) {
          ProbablyBracedList =
              NextTok->isOneOf(tok::comma, tok::right_bracket);
        } else {
          // An Objective-C method starts in column 0; an operator there is
          // not one. Only a brace at the top level ends before a method: a
          // nested one's line is indented, and the next run would find the
          // operator elsewhere. So is one in a directive: the block stays
          // open for the parser, and the sign is indented in it.
          bool NextIsObjCMethod =
              NextTok->isOneOf(tok::plus, tok::minus) &&
              columnOf(NextTok) == 0 && Line.Level == 0 &&
              LBraceStack.size() == 1 && !InDirective;
          ProbablyBracedList =
              (isJavaScript() &&
               NextTok->isOneOf(Keywords.kw_of, Keywords.kw_in,
                                Keywords.kw_as)) ||
              (isCppLike() && NextTok->is(tok::left_paren)) ||
              NextTok->isOneOf(tok::comma, tok::period, tok::colon,
                               tok::right_paren, tok::right_bracket,
                               tok::left_brace, tok::ellipsis) ||
              (NextTok->is(tok::identifier) &&
               !PrevTok->isOneOf(tok::semicolon, tok::right_brace,
                                 tok::left_brace)) ||
              (NextTok->is(tok::semicolon) &&
               (!ExpectClassBody || LBraceStack.size() != 1)) ||
              (NextTok->getPrecedence() > prec::Comma && !NextIsObjCMethod);
          if (Style.Language != LanguageKind::CSharp &&
              NextTok->is(tok::left_bracket)) {
            // A subscript follows a list; an attribute follows a block.
            NextTok = Tokens->getNextToken();
            ProbablyBracedList = NextTok->isNot(tok::left_bracket);
          }
        }
        BraceBlockKind Kind = ProbablyBracedList ? BraceBlockKind::BracedInit
                                                 : BraceBlockKind::Block;
        setBlockKind(Tok, Kind);
        setBlockKind(LBraceStack.back(), Kind);
      }
      LBraceStack.pop_back();
      // A block of statements standing as an element, or after a name,
      // makes the brace around it a block too: a list holding statements
      // does not parse, and the lines it leaves would read otherwise on the
      // next run.
      if (IsElement.back() && HoldsStatement &&
          !isJavaScript() && !LBraceStack.empty() &&
          LBraceStack.back()->getBlockKind() == BraceBlockKind::Unknown)
        setBlockKind(LBraceStack.back(), BraceBlockKind::Block);
      IsElement.pop_back();
      break;
    }
    case tok::identifier:
      if (!Tok->is(TokenType::StatementMacro))
        break;
      [[fallthrough]];
    case tok::at:
    case tok::semicolon:
    case tok::keyword_if:
    case tok::keyword_while:
    case tok::keyword_for:
    case tok::keyword_switch:
    case tok::keyword_try:
    case tok::keyword___try:
      // Statements only stand in blocks.
      if (!LBraceStack.empty() &&
          LBraceStack.back()->getBlockKind() == BraceBlockKind::Unknown)
        setBlockKind(LBraceStack.back(), BraceBlockKind::Block);
      break;
    default:
      break;
    }
    PrevTok = Tok;
    Tok = NextTok;
  } while (Tok->isNot(tok::end_of_file) && !LBraceStack.empty());

  // Braces never closed are blocks.
  for (ParserToken *LBrace : LBraceStack)
    if (LBrace->getBlockKind() == BraceBlockKind::Unknown)
      setBlockKind(LBrace, BraceBlockKind::Block);

  FormatTok = Tokens->setPosition(StoredPosition);
}

bool UnwrappedLineParser::tryToParseBracedList() {
  if (FormatTok->getBlockKind() == BraceBlockKind::Unknown)
    calculateBraceTypes();
  assert(FormatTok->getBlockKind() != BraceBlockKind::Unknown);
  if (FormatTok->getBlockKind() == BraceBlockKind::Block)
    return false;
  nextToken();
  parseBracedList();
  return true;
}

bool UnwrappedLineParser::parseBracedList(bool ContinueOnSemicolons,
                                          tok::TokenKind ClosingBraceKind) {
  DepthGuard Guard(*this);
  if (Guard.exceeded()) {
    takeRestAsOneLine();
    return false;
  }
  bool HasError = false;
  while (!eof()) {
    if (isJavaScript()) {
      if (at(Keywords.kw_function)) {
        tryToParseJSFunction();
        continue;
      }
      if (FormatTok->is(TokenType::FatArrow)) {
        nextToken();
        // An arrow function body.
        if (FormatTok->is(tok::left_brace))
          parseChildBlock();
        continue;
      }
      if (FormatTok->is(tok::left_brace)) {
        if (tryToParseBracedList())
          continue;
        // A method in an object literal.
        parseChildBlock();
      }
    }
    if (FormatTok->getKind() == ClosingBraceKind) {
      nextToken();
      return !HasError;
    }
    switch (FormatTok->getKind()) {
    case tok::caret:
      nextToken();
      if (FormatTok->is(tok::left_brace))
        parseChildBlock();
      break;
    case tok::left_bracket:
      tryToParseLambda();
      break;
    case tok::left_paren:
      parseParens();
      // A method in a JavaScript object literal.
      if (isJavaScript() && FormatTok->is(tok::left_brace))
        parseChildBlock();
      break;
    case tok::left_brace:
      // Braces inside a list are lists.
      setBlockKind(FormatTok, BraceBlockKind::BracedInit);
      nextToken();
      parseBracedList();
      break;
    case tok::less:
      if (Style.Language == LanguageKind::Proto) {
        nextToken();
        parseBracedList(/*ContinueOnSemicolons=*/false, tok::greater);
      } else {
        nextToken();
      }
      break;
    case tok::semicolon:
      // Type member lists in JavaScript have semicolons.
      if (isJavaScript()) {
        nextToken();
        break;
      }
      HasError = true;
      if (!ContinueOnSemicolons)
        return !HasError;
      nextToken();
      break;
    default:
      nextToken();
      break;
    }
  }
  return false;
}

//===----------------------------------------------------------------------===//
// Lambdas and brackets
//===----------------------------------------------------------------------===//

bool UnwrappedLineParser::tryToParseLambda() {
  if (!isCppLike()) {
    nextToken();
    return false;
  }
  assert(FormatTok->is(tok::left_bracket) && "'[' expected.");
  ParserToken *LSquare = FormatTok;
  if (!tryToParseLambdaIntroducer())
    return false;

  bool SeenArrow = false;
  while (FormatTok->isNot(tok::left_brace)) {
    if (FormatTok->isSimpleTypeSpecifier()) {
      nextToken();
      continue;
    }
    switch (FormatTok->getKind()) {
    case tok::left_paren:
      parseParens();
      break;
    case tok::ampersand:
    case tok::star:
    case tok::comma:
    case tok::less:
    case tok::greater:
    case tok::colon_colon:
    case tok::identifier:
    case tok::numeric_constant:
    case tok::keyword_const:
    case tok::keyword_class:
    case tok::keyword_mutable:
    case tok::keyword_noexcept:
    case tok::keyword_template:
    case tok::keyword_typename:
      nextToken();
      break;
    // Operators only occur in the template arguments of a trailing return
    // type; before an arrow they end the test (an Objective-C message
    // followed by an operator is no lambda).
    case tok::plus:
    case tok::minus:
    case tok::exclaim:
    case tok::tilde:
    case tok::slash:
    case tok::percent:
    case tok::less_less:
    case tok::pipe:
    case tok::pipe_pipe:
    case tok::ampersand_ampersand:
    case tok::caret:
    case tok::equal_equal:
    case tok::exclaim_equal:
    case tok::greater_equal:
    case tok::less_equal:
    case tok::question:
    case tok::colon:
    case tok::keyword_true:
    case tok::keyword_false:
      if (SeenArrow) {
        nextToken();
        break;
      }
      return true;
    case tok::arrow:
      setType(FormatTok, TokenType::LambdaArrow);
      SeenArrow = true;
      nextToken();
      break;
    default:
      return true;
    }
  }
  setType(FormatTok, TokenType::LambdaLBrace);
  setType(LSquare, TokenType::LambdaLSquare);
  parseChildBlock();
  return true;
}

bool UnwrappedLineParser::tryToParseLambdaIntroducer() {
  const ParserToken *Previous = FormatTok->getPrevious();
  bool NotALambda = false;
  if (Previous) {
    // A subscript, a new-expression, an operator name, or a bracket after
    // something that closes.
    NotALambda = Previous->isOneOf(tok::identifier, tok::keyword_operator,
                                   tok::keyword_new, tok::keyword_delete,
                                   tok::left_bracket) ||
                 tokenOf(Previous).closesScope() ||
                 Previous->isSimpleTypeSpecifier();
    if (!NotALambda && isCppLike()) {
      // A structured binding: auto, maybe const or a reference, then '['.
      const ParserToken *T = Previous;
      while (T && T->isOneOf(tok::comment, tok::keyword_const,
                             tok::keyword_volatile, tok::ampersand,
                             tok::ampersand_ampersand))
        T = T->getPrevious();
      NotALambda = T && T->is(tok::keyword_auto);
    }
  }
  if (NotALambda) {
    nextToken();
    return false;
  }
  nextToken();
  // A second '[' opens an attribute.
  if (FormatTok->is(tok::left_bracket))
    return false;
  parseSquare(/*LambdaIntroducer=*/true);
  return true;
}

void UnwrappedLineParser::parseSquare(bool LambdaIntroducer) {
  DepthGuard Guard(*this);
  if (Guard.exceeded()) {
    takeRestAsOneLine();
    return;
  }
  if (!LambdaIntroducer) {
    assert(FormatTok->is(tok::left_bracket) && "'[' expected.");
    if (tryToParseLambda())
      return;
  }
  while (!eof()) {
    // A JavaScript statement a line break ended inside the brackets: a
    // control statement after it is read as an element of its own, as
    // after such a statement outside them, so it heads its body whether
    // or not a line break follows its head.
    if (isJavaScript() && Line.Tokens.empty() &&
        FormatTok->isOneOf(tok::keyword_if, tok::keyword_for,
                           tok::keyword_while, tok::keyword_do,
                           tok::keyword_switch))
      return;
    switch (FormatTok->getKind()) {
    case tok::left_paren:
      parseParens();
      break;
    case tok::right_bracket:
      nextToken();
      return;
    case tok::right_brace:
      // An unmatched brace ends the brackets.
      return;
    case tok::left_bracket:
      parseSquare();
      break;
    case tok::left_brace:
      if (!tryToParseBracedList())
        parseChildBlock();
      break;
    case tok::at:
      nextToken();
      if (FormatTok->is(tok::left_brace)) {
        nextToken();
        parseBracedList();
      }
      break;
    default:
      nextToken();
      break;
    }
  }
}

void UnwrappedLineParser::parseNew() {
  assert(FormatTok->is(tok::keyword_new) && "'new' expected");
  nextToken();
  if (Style.Language != LanguageKind::Java)
    return;
  // Up to the argument list and an anonymous class body.
  while (!eof()) {
    if (FormatTok->isOneOf(tok::semicolon, tok::left_brace, tok::right_brace))
      return;
    if (FormatTok->is(tok::left_paren)) {
      parseParens();
      if (FormatTok->is(tok::left_brace))
        parseChildBlock();
      return;
    }
    nextToken();
  }
}

//===----------------------------------------------------------------------===//
// JavaScript
//===----------------------------------------------------------------------===//

void UnwrappedLineParser::tryToParseJSFunction() {
  if (at(Keywords.kw_async))
    nextToken();
  nextToken(); // "function"

  // A generator.
  if (FormatTok->is(tok::star)) {
    setType(FormatTok, TokenType::OverloadedOperator);
    nextToken();
  }

  // The name.
  if (FormatTok->is(tok::identifier))
    nextToken();

  if (FormatTok->isNot(tok::left_paren))
    return;
  parseParens();

  if (FormatTok->is(tok::colon)) {
    // A return type: an inline object type, or tokens up to the body.
    nextToken();
    if (FormatTok->is(tok::left_brace))
      tryToParseBracedList();
    else
      while (!FormatTok->isOneOf(tok::left_brace, tok::semicolon) && !eof())
        nextToken();
  }

  // A declaration without a body ends here; anything but a body is not
  // ours to parse.
  if (FormatTok->isNot(tok::left_brace))
    return;
  parseChildBlock();
}

void UnwrappedLineParser::readTokenWithJavaScriptASI() {
  ParserToken *Previous = FormatTok;
  readToken();
  ParserToken *Next = FormatTok;

  const ParserToken *FirstAfter = CommentsBeforeNextToken.empty()
                                      ? Next
                                      : CommentsBeforeNextToken.front();
  // An escaped line break joins the lines, as the layout writes them.
  bool IsOnSameLine = !FirstAfter->hasUnescapedNewline();
  // tokens on one line are one statement.
  if (IsOnSameLine)
    return;

  if (jsBreakEndsStatement(Keywords, &tokenOf(Previous), &tokenOf(Next),
                           Scan.HasAt))
    addUnwrappedLine();
}

void UnwrappedLineParser::parseJavaScriptEs6ImportExport() {
  bool IsImport = at(Keywords.kw_import);
  assert(IsImport || FormatTok->is(tok::keyword_export));
  nextToken();

  if (FormatTok->is(tok::keyword_default))
    nextToken();
  if (at(Keywords.kw_async))
    nextToken();
  // A function declaration goes on as an ordinary element, without a
  // trailing semicolon.
  if (at(Keywords.kw_function)) {
    nextToken();
    return;
  }

  // An exported declaration or expression is parsed as an element.
  if (!IsImport && !FormatTok->isOneOf(tok::left_brace, tok::star) &&
      !FormatTok->isStringLiteral())
    return;

  while (!eof()) {
    if (FormatTok->is(tok::semicolon))
      return;
    // An automatic semicolon ended the line.
    if (Line.Tokens.empty())
      return;
    if (FormatTok->is(tok::left_brace)) {
      setBlockKind(FormatTok, BraceBlockKind::Block);
      nextToken();
      parseBracedList();
    } else {
      nextToken();
    }
  }
}

//===----------------------------------------------------------------------===//
// Java
//===----------------------------------------------------------------------===//

void UnwrappedLineParser::parseJavaEnumBody() {
  // Simple: constants only, no semicolon and no constant with a body.
  unsigned StoredPosition = Tokens->getPosition();
  bool IsSimple = true;
  ParserToken *Tok = Tokens->getNextToken();
  while (Tok->isNot(tok::end_of_file)) {
    if (Tok->is(tok::right_brace))
      break;
    if (Tok->isOneOf(tok::left_brace, tok::semicolon)) {
      IsSimple = false;
      break;
    }
    Tok = Tokens->getNextToken();
  }
  FormatTok = Tokens->setPosition(StoredPosition);

  if (IsSimple) {
    nextToken();
    parseBracedList();
    addUnwrappedLine();
    return;
  }

  // The enum head, then one constant per line, one level deeper.
  nextToken();
  addUnwrappedLine();
  ++Line.Level;

  while (!eof()) {
    if (FormatTok->is(tok::left_brace)) {
      // A constant's class body.
      parseBlock(/*MustBeDeclaration=*/true, /*AddLevel=*/true,
                 /*MunchSemi=*/false);
    } else if (FormatTok->is(tok::left_paren)) {
      parseParens();
    } else if (FormatTok->is(tok::comma)) {
      nextToken();
      addUnwrappedLine();
    } else if (FormatTok->is(tok::semicolon)) {
      nextToken();
      addUnwrappedLine();
      break;
    } else if (FormatTok->is(tok::right_brace)) {
      addUnwrappedLine();
      break;
    } else {
      nextToken();
    }
  }

  // The members after the constants.
  parseLevel(/*HasOpeningBrace=*/true);
  nextToken();
  if (Line.Level > 0)
    --Line.Level;
  addUnwrappedLine();
}

//===----------------------------------------------------------------------===//
// Objective-C
//===----------------------------------------------------------------------===//

void UnwrappedLineParser::parseObjCInterfaceOrImplementation() {
  nextToken(); // "interface" or "implementation"
  nextToken(); // the class name

  if (FormatTok->is(tok::less)) {
    // Generic parameters, which may nest.
    unsigned NumOpenAngles = 1;
    do {
      nextToken();
      if (FormatTok->isOneOf(tok::semicolon, tok::left_brace) ||
          isObjCEnd(*FormatTok))
        break;
      if (FormatTok->is(tok::less))
        ++NumOpenAngles;
      else if (FormatTok->is(tok::greater))
        --NumOpenAngles;
    } while (!eof() && NumOpenAngles != 0);
    // The closing '>', when the list was closed.
    if (FormatTok->is(tok::greater))
      nextToken();
  }

  if (FormatTok->is(tok::colon)) {
    nextToken(); // ':'
    nextToken(); // the base class name
  } else if (FormatTok->is(tok::left_paren)) {
    parseParens(); // a category
  }

  if (FormatTok->is(tok::less))
    parseObjCProtocolList();

  if (FormatTok->is(tok::left_brace)) {
    // Instance variables.
    if (Style.BraceWrapping.AfterObjCDeclaration)
      addUnwrappedLine();
    parseBlock(/*MustBeDeclaration=*/true);
  }

  addUnwrappedLine();
  parseObjCUntilAtEnd();
}

void UnwrappedLineParser::parseObjCProtocolList() {
  assert(FormatTok->is(tok::less) && "'<' expected.");
  do {
    nextToken();
    if (FormatTok->isOneOf(tok::semicolon, tok::left_brace) ||
        isObjCEnd(*FormatTok))
      return;
  } while (!eof() && FormatTok->isNot(tok::greater));
  nextToken(); // '>'
}

bool UnwrappedLineParser::parseObjCProtocol() {
  nextToken();

  // "@protocol(Foo)" names a protocol in an expression.
  if (FormatTok->is(tok::left_paren))
    return false;

  nextToken(); // the protocol name

  if (FormatTok->is(tok::less))
    parseObjCProtocolList();

  // A forward declaration.
  if (FormatTok->is(tok::semicolon)) {
    nextToken();
    addUnwrappedLine();
    return true;
  }

  addUnwrappedLine();
  parseObjCUntilAtEnd();
  return true;
}

void UnwrappedLineParser::parseObjCUntilAtEnd() {
  while (!eof()) {
    if (isObjCEnd(*FormatTok)) {
      nextToken();
      addUnwrappedLine();
      return;
    }
    if (FormatTok->is(tok::left_brace)) {
      parseBlock();
      addUnwrappedLine();
    } else if (FormatTok->is(tok::right_brace)) {
      // A stray brace.
      nextToken();
      addUnwrappedLine();
    } else if (FormatTok->isOneOf(tok::minus, tok::plus)) {
      nextToken();
      parseObjCMethod();
    } else {
      parseStructuralElement();
    }
  }
}

void UnwrappedLineParser::parseObjCMethod() {
  while (!eof()) {
    if (FormatTok->is(tok::semicolon)) {
      nextToken();
      addUnwrappedLine();
      return;
    }
    if (FormatTok->is(tok::left_brace)) {
      if (Style.BraceWrapping.AfterFunction)
        addUnwrappedLine();
      parseBlock();
      addUnwrappedLine();
      return;
    }
    nextToken();
  }
}
