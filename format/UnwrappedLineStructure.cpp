//===- UnwrappedLineStructure.cpp - Statements, blocks, records -----------===//
//
// The statement-level grammar of the unwrapped-line parser: where a logical
// line ends, which level it gets and which tokens open blocks. It never
// rejects input; it only chooses line boundaries, levels and a few roles.
// Token reading is in UnwrappedLineParser.cpp, braces and the
// language-specific parts in UnwrappedLineBraces.cpp.
//
//===----------------------------------------------------------------------===//

#include "format/FormatStyle.h"
#include "format/UnwrappedLineParser.h"

#include <cassert>

using namespace quorl;
using namespace quorl::format;

using LanguageKind = FormatStyle::LanguageKind;

// Whether a token can begin a line after an all-caps macro that stands alone.
static bool tokenCanStartNewLine(const ParserToken &Tok) {
  return !Tok.isOneOf(
      tok::semicolon, tok::left_brace, tok::left_bracket, tok::period,
      tok::period_star, tok::arrow, tok::arrow_star, tok::less, tok::greater,
      tok::slash, tok::percent, tok::less_less, tok::greater_greater,
      tok::equal, tok::plus_equal, tok::minus_equal, tok::star_equal,
      tok::slash_equal, tok::percent_equal, tok::ampersand_equal,
      tok::pipe_equal, tok::caret_equal, tok::greater_greater_equal,
      tok::less_less_equal, tok::colon, tok::keyword_noexcept);
}

// Whether the opening brace of the construct InitialToken starts goes on a
// line of its own.
static bool shouldBreakBeforeBrace(const FormatStyle &Style,
                                   const ParserToken &InitialToken) {
  if (InitialToken.isOneOf(tok::keyword_namespace, TokenType::NamespaceMacro))
    return Style.BraceWrapping.AfterNamespace;
  if (InitialToken.is(tok::keyword_class))
    return Style.BraceWrapping.AfterClass;
  if (InitialToken.is(tok::keyword_union))
    return Style.BraceWrapping.AfterUnion;
  if (InitialToken.is(tok::keyword_struct))
    return Style.BraceWrapping.AfterStruct;
  return false;
}

//===----------------------------------------------------------------------===//
// Levels and elements
//===----------------------------------------------------------------------===//

void UnwrappedLineParser::parseLevel(bool HasOpeningBrace) {
  DepthGuard Guard(*this);
  if (Guard.exceeded()) {
    takeRestAsOneLine();
    return;
  }
  bool SwitchLabelEncountered = false;
  while (!eof()) {
    tok::TokenKind Kind = FormatTok->getKind();
    if (FormatTok->is(TokenType::MacroBlockBegin))
      Kind = tok::left_brace;
    else if (FormatTok->is(TokenType::MacroBlockEnd))
      Kind = tok::right_brace;

    switch (Kind) {
    case tok::comment:
      // A comment at element start is a line of its own.
      nextToken();
      addUnwrappedLine();
      break;
    case tok::left_brace:
      if (FormatTok->is(TokenType::MacroBlockBegin) ||
          !tryToParseBracedList()) {
        parseBlock();
        addUnwrappedLine();
      }
      break;
    case tok::right_brace:
      if (HasOpeningBrace)
        return;
      // A stray closing brace is a line of its own.
      nextToken();
      addUnwrappedLine();
      break;
    case tok::keyword_default: {
      // "default" is a label only when a colon follows.
      unsigned StoredPosition = Tokens->getPosition();
      ParserToken *Next;
      do {
        Next = Tokens->getNextToken();
      } while (Next->is(tok::comment));
      FormatTok = Tokens->setPosition(StoredPosition);
      if (Next->isNot(tok::end_of_file) && Next->isNot(tok::colon)) {
        parseStructuralElement();
        break;
      }
      [[fallthrough]];
    }
    case tok::keyword_case:
      if (isJavaScript() && Line.MustBeDeclaration) {
        // A field named "case" in a class body.
        parseStructuralElement();
        break;
      }
      if (!SwitchLabelEncountered &&
          (Style.IndentCaseLabels || (Line.InPPDirective && Line.Level == 1)))
        ++Line.Level;
      SwitchLabelEncountered = true;
      parseStructuralElement();
      break;
    default:
      parseStructuralElement();
      break;
    }
  }
}

bool UnwrappedLineParser::parseLineStarter() {
  const bool JSDeclContext = isJavaScript() && Line.MustBeDeclaration;
  switch (FormatTok->getKind()) {
  case tok::keyword_asm:
    nextToken();
    if (FormatTok->is(tok::left_brace)) {
      // The assembly text is left exactly as written.
      setType(FormatTok, TokenType::InlineAsmBrace);
      nextToken();
      while (!eof()) {
        if (FormatTok->is(tok::right_brace)) {
          setType(FormatTok, TokenType::InlineAsmBrace);
          nextToken();
          addUnwrappedLine();
          break;
        }
        tokenOf(FormatTok).Finalized = true;
        nextToken();
      }
    }
    return false;
  case tok::keyword_namespace:
    parseNamespace();
    return true;
  case tok::keyword_inline:
    nextToken();
    if (FormatTok->is(tok::keyword_namespace)) {
      parseNamespace();
      return true;
    }
    return false;
  case tok::keyword_public:
  case tok::keyword_protected:
  case tok::keyword_private:
    if (isJavaOrJavaScriptOrCSharp())
      nextToken(); // a modifier of the element that follows
    else
      parseAccessSpecifier();
    return true;
  case tok::keyword_if:
    parseIfThenElse();
    return true;
  case tok::keyword_for:
  case tok::keyword_while:
    parseForOrWhileLoop();
    return true;
  case tok::keyword_do:
    parseDoWhile();
    return true;
  case tok::keyword_switch:
    if (JSDeclContext)
      return false;
    parseSwitch();
    return true;
  case tok::keyword_default:
    if (JSDeclContext)
      return false;
    nextToken();
    if (FormatTok->is(tok::colon)) {
      parseLabel();
      return true;
    }
    return false;
  case tok::keyword_case:
    if (JSDeclContext)
      return false;
    parseCaseLabel();
    return true;
  case tok::keyword_try:
  case tok::keyword___try:
    parseTryCatch();
    return true;
  case tok::keyword_extern:
    nextToken();
    if (FormatTok->isStringLiteral()) {
      nextToken();
      if (FormatTok->is(tok::left_brace)) {
        if (Style.BraceWrapping.AfterExternBlock) {
          addUnwrappedLine();
          parseBlock(/*MustBeDeclaration=*/true);
        } else {
          parseBlock(/*MustBeDeclaration=*/true, /*AddLevel=*/false);
        }
        addUnwrappedLine();
        return true;
      }
    }
    return false;
  case tok::keyword_export:
    if (isJavaScript()) {
      parseJavaScriptEs6ImportExport();
      return true;
    }
    if (isCppLike()) {
      nextToken();
      if (FormatTok->is(tok::keyword_namespace)) {
        parseNamespace();
        return true;
      }
    }
    return false;
  default:
    break;
  }

  // The rows that look at roles and additional keywords.
  if (FormatTok->is(TokenType::ForEachMacro)) {
    parseForOrWhileLoop();
    return true;
  }
  if (FormatTok->is(TokenType::MacroBlockBegin)) {
    parseBlock(/*MustBeDeclaration=*/false, /*AddLevel=*/true,
               /*MunchSemi=*/false);
    return true;
  }
  if (at(Keywords.kw_import)) {
    if (isJavaScript()) {
      parseJavaScriptEs6ImportExport();
      return true;
    }
    if (Style.Language == LanguageKind::Proto) {
      nextToken();
      if (FormatTok->is(tok::keyword_public))
        nextToken();
      if (!FormatTok->is(tok::string_literal))
        return true;
      nextToken();
      if (FormatTok->is(tok::semicolon))
        nextToken();
      addUnwrappedLine();
      return true;
    }
  }
  if (isCppLike() &&
      FormatTok->isOneOf(Keywords.kw_signals, Keywords.kw_Q_SIGNALS,
                         Keywords.kw_slots, Keywords.kw_Q_SLOTS)) {
    nextToken();
    if (FormatTok->is(tok::colon)) {
      // A Qt section label.
      nextToken();
      addUnwrappedLine();
      return true;
    }
  }
  if (isCppLike() && FormatTok->is(tok::identifier) &&
      FormatTok->is(TokenType::StatementMacro)) {
    parseStatementMacro();
    return true;
  }
  if (isCppLike() && FormatTok->is(tok::identifier) &&
      FormatTok->is(TokenType::NamespaceMacro)) {
    parseNamespace();
    return true;
  }
  return false;
}

void UnwrappedLineParser::parseStructuralElement() {
  DepthGuard Guard(*this);
  if (Guard.exceeded()) {
    takeRestAsOneLine();
    return;
  }

  if (Style.Language == LanguageKind::Morvane &&
      FormatTok->is(tok::pp_keyword_include)) {
    nextToken();
    if (FormatTok->isStringLiteral())
      nextToken();
    addUnwrappedLine();
    return;
  }

  if (parseLineStarter())
    return;

  while (!eof()) {
    const ParserToken *Previous = FormatTok->getPrevious();
    switch (FormatTok->getKind()) {
    case tok::at:
      if (parseAtInElement())
        return;
      break;
    case tok::keyword_enum:
      // An enum keyword in a template parameter list starts no enum.
      if (Previous && Previous->is(tok::less)) {
        nextToken();
        break;
      }
      if (parseEnum() && !isCppLike()) {
        addUnwrappedLine();
        return;
      }
      break;
    case tok::keyword_typedef:
      nextToken();
      if (FormatTok->isOneOf(Keywords.kw_NS_ENUM, Keywords.kw_NS_OPTIONS,
                             Keywords.kw_CF_ENUM, Keywords.kw_CF_OPTIONS,
                             Keywords.kw_CF_CLOSED_ENUM,
                             Keywords.kw_NS_CLOSED_ENUM))
        parseEnum();
      break;
    case tok::keyword_struct:
    case tok::keyword_union:
    case tok::keyword_class:
      parseRecord();
      // Declarators after a C++ class body stay on its closing line; the
      // other languages have none.
      if (isJavaOrJavaScriptOrCSharp()) {
        if (FormatTok->is(tok::semicolon))
          nextToken();
        addUnwrappedLine();
        return;
      }
      break;
    case tok::period:
      nextToken();
      if (Style.Language == LanguageKind::Java &&
          FormatTok->is(tok::keyword_class))
        nextToken();
      if (isJavaScript() && FormatTok->getIdentifierInfo())
        nextToken(); // a member name, keywords included
      break;
    case tok::semicolon:
      nextToken();
      addUnwrappedLine();
      return;
    case tok::right_brace:
      addUnwrappedLine();
      return;
    case tok::left_paren:
      parseParens();
      break;
    case tok::keyword_operator:
      nextToken();
      if (FormatTok->getPrecedence() > prec::Comma)
        nextToken();
      break;
    case tok::caret:
      nextToken();
      if (FormatTok->is(tok::identifier) || FormatTok->isSimpleTypeSpecifier())
        nextToken();
      if (FormatTok->is(tok::left_paren))
        parseParens();
      if (FormatTok->is(tok::left_brace))
        parseChildBlock(); // an Objective-C block literal
      break;
    case tok::left_brace:
      if (!tryToParseBracedList()) {
        if (Style.BraceWrapping.AfterFunction)
          addUnwrappedLine();
        setType(FormatTok, TokenType::FunctionLBrace);
        parseBlock();
        addUnwrappedLine();
        return;
      }
      break;
    case tok::keyword_try:
      // A function-try-block.
      if (Style.BraceWrapping.AfterFunction)
        addUnwrappedLine();
      parseTryCatch();
      return;
    case tok::identifier:
      if (parseIdentifierInElement())
        return;
      break;
    case tok::equal:
      if (FormatTok->is(TokenType::FatArrow)) {
        nextToken();
        if (FormatTok->is(tok::left_brace))
          parseChildBlock();
        break;
      }
      nextToken();
      if (FormatTok->is(tok::left_brace)) {
        nextToken();
        parseBracedList();
      } else if (Style.Language == LanguageKind::Proto &&
                 FormatTok->is(tok::less)) {
        nextToken();
        parseBracedList(/*ContinueOnSemicolons=*/false, tok::greater);
      }
      break;
    case tok::left_bracket:
      parseSquare();
      break;
    case tok::keyword_new:
      parseNew();
      break;
    default:
      nextToken();
      break;
    }
    // A JavaScript statement a line break ended: a control statement after
    // it is read as an element of its own, heading its body, as where the
    // statement ends with a semicolon. (Other tokens go on in this element,
    // at its level: a "try" the element broke off before stays there.)
    if (isJavaScript() && Line.Tokens.empty() &&
        FormatTok->isOneOf(tok::keyword_if, tok::keyword_for,
                           tok::keyword_while, tok::keyword_do,
                           tok::keyword_switch))
      return;
  }
}

bool UnwrappedLineParser::parseAtInElement() {
  nextToken();
  if (FormatTok->is(tok::left_brace)) {
    // An Objective-C dictionary or array literal.
    nextToken();
    parseBracedList();
    return false;
  }
  if (Style.Language == LanguageKind::Java && at(Keywords.kw_interface)) {
    nextToken(); // an annotation type
    return false;
  }
  if (FormatTok->is(tok::end_of_file))
    return false;
  switch (FormatTok->getObjCKeywordID()) {
  case tok::objc_at_end:
    return true; // the caller handles it
  case tok::objc_at_implementation:
  case tok::objc_at_interface:
    parseObjCInterfaceOrImplementation();
    return true;
  case tok::objc_at_private:
  case tok::objc_at_protected:
  case tok::objc_at_public:
  case tok::objc_at_package:
    parseAccessSpecifier();
    return true;
  case tok::objc_at_protocol:
    return parseObjCProtocol();
  case tok::objc_at_try:
    parseTryCatch();
    return true;
  case tok::objc_at_synchronized:
  case tok::objc_at_autoreleasepool:
    if (FormatTok->getObjCKeywordID() == tok::objc_at_synchronized) {
      nextToken();
      if (FormatTok->is(tok::left_paren))
        parseParens(); // the object
    } else {
      nextToken();
    }
    if (FormatTok->is(tok::left_brace)) {
      if (Style.BraceWrapping.AfterControlStatement ==
          FormatStyle::BraceWrappingAfterControlStatementStyle::Always)
        addUnwrappedLine();
      parseBlock();
    }
    addUnwrappedLine();
    return true;
  case tok::objc_at_required:
  case tok::objc_at_optional:
    nextToken();
    addUnwrappedLine();
    return true;
  default:
    return false;
  }
}

bool UnwrappedLineParser::parseIdentifierInElement() {
  if (FormatTok->is(TokenType::MacroBlockEnd)) {
    addUnwrappedLine();
    return true;
  }

  // A function expression inside the element.
  if (isJavaScript() && at(Keywords.kw_function) &&
      (Line.Tokens.size() > 1 ||
       (Line.Tokens.size() == 1 &&
        !Scan.Front->is(Keywords.kw_async)))) {
    tryToParseJSFunction();
    return false;
  }

  if ((isJavaScript() || Style.Language == LanguageKind::Java) &&
      at(Keywords.kw_interface)) {
    if (isJavaScript()) {
      // "interface" used as a name.
      unsigned StoredPosition = Tokens->getPosition();
      ParserToken *Next = Tokens->getNextToken();
      FormatTok = Tokens->setPosition(StoredPosition);
      if (Next->isNot(tok::end_of_file) &&
          !mustBeJSIdent(Keywords, &tokenOf(Next))) {
        nextToken();
        return false;
      }
    }
    parseRecord();
    addUnwrappedLine();
    return true;
  }

  if (isCppLike() && FormatTok->is(TokenType::StatementMacro)) {
    parseStatementMacro();
    return true;
  }

  // The text lies beyond the fields the parser reads of every token, so it
  // is read only when the line may be a macro line.
  const ParserToken *Identifier = FormatTok;
  nextToken();
  if (isJavaScript())
    return false;

  if (Line.Tokens.size() == 1 ||
      (Line.Tokens.size() == 2 && Scan.Front->is(tok::comment))) {
    if (FormatTok->is(tok::colon) && !Line.MustBeDeclaration) {
      // A goto label.
      setMustBreakBefore(Scan.Front);
      parseLabel(!Style.IndentGotoLabels);
      return true;
    }
    bool FunctionLike = FormatTok->is(tok::left_paren);
    if (FunctionLike)
      parseParens();
    bool FollowedByNewline =
        CommentsBeforeNextToken.empty()
            ? FormatTok->hasNewlineBefore()
            : CommentsBeforeNextToken.front()->hasNewlineBefore();
    // An all-caps macro used without a semicolon, such as a class
    // annotation, ends its line.
    if (FollowedByNewline && tokenCanStartNewLine(*FormatTok) &&
        (FunctionLike ? Identifier->isAllUpperCase()
                      : Identifier->isLongAllUpperCase())) {
      addUnwrappedLine();
      return true;
    }
  }
  return false;
}

//===----------------------------------------------------------------------===//
// Blocks and brackets
//===----------------------------------------------------------------------===//

void UnwrappedLineParser::parseBlock(bool MustBeDeclaration, bool AddLevel,
                                     bool MunchSemi) {
  assert(FormatTok->isOneOf(tok::left_brace, TokenType::MacroBlockBegin) &&
         "'{' or macro block token expected");
  const bool MacroBlock = FormatTok->is(TokenType::MacroBlockBegin);
  setBlockKind(FormatTok, BraceBlockKind::Block);

  size_t PPStartHash = computePPHash();
  unsigned InitialLevel = Line.Level;
  // A directive right after the brace stands at the inner level.
  nextToken(AddLevel ? 1 : 0);

  if (MacroBlock && FormatTok->is(tok::left_paren))
    parseParens();

  size_t PendingDirectives =
      CurrentLines == &Lines ? PreprocessorDirectives.size() : 0;
  addUnwrappedLine();
  size_t OpeningLineIndex =
      linesSoFar(CurrentLines) == 0
          ? UnwrappedLine::kInvalidIndex
          : linesSoFar(CurrentLines) - 1 - PendingDirectives;

  ScopedDeclarationState DeclarationState(Line, DeclarationScopeStack,
                                          MustBeDeclaration);
  if (AddLevel)
    ++Line.Level;
  parseLevel(/*HasOpeningBrace=*/true);

  // Comments held back where the text ends inside a bracket of the block's
  // last line stay in that line, where a comment the layout broke off would
  // have been: on a line of their own the next run would give them another
  // column.
  if (eof()) {
    if (lineLeavesBracketOpen())
      flushComments(/*NewlineBeforeNext=*/true);
    return;
  }

  if (MacroBlock ? !FormatTok->is(TokenType::MacroBlockEnd)
                 : !FormatTok->is(tok::right_brace)) {
    Line.Level = InitialLevel;
    setBlockKind(FormatTok, BraceBlockKind::Block);
    return;
  }

  size_t PPEndHash = computePPHash();
  // The closer joins the line at the outer level.
  nextToken(AddLevel ? -1 : 0);

  if (MacroBlock && FormatTok->is(tok::left_paren))
    parseParens();

  if (MunchSemi && FormatTok->is(tok::semicolon))
    nextToken();
  Line.Level = InitialLevel;

  // Only a block that opened and closed in the same branches is matched.
  if (PPStartHash == PPEndHash) {
    Line.MatchingOpeningBlockLineIndex = OpeningLineIndex;
    size_t Count = linesSoFar(CurrentLines);
    if (OpeningLineIndex != UnwrappedLine::kInvalidIndex &&
        OpeningLineIndex < Count) {
      // The opening line may have gone to the consumer already.
      size_t Held = CurrentLines == &Lines ? FlushedLines : 0;
      if (OpeningLineIndex < Held)
        Callback.setMatchingClosingBlockLine(OpeningLineIndex, Count - 1);
      else
        (*CurrentLines)[OpeningLineIndex - Held]
            .MatchingClosingBlockLineIndex = Count - 1;
    }
  }
}

// A JavaScript goog.scope(...) call, whose body is not indented.
static bool isGoogScope(const UnwrappedLine &Line) {
  if (Line.Tokens.size() < 4)
    return false;
  auto I = Line.Tokens.begin();
  if (I->Tok->TokenText != "goog")
    return false;
  ++I;
  if (I->Tok->isNot(tok::period))
    return false;
  ++I;
  if (I->Tok->TokenText != "scope")
    return false;
  ++I;
  return I->Tok->is(tok::left_paren);
}

// A JavaScript function invoked where it is written, "(function(", whose
// body is not indented.
static bool isIIFE(const UnwrappedLine &Line,
                   const AdditionalKeywords &Keywords) {
  if (Line.Tokens.size() < 3)
    return false;
  auto I = Line.Tokens.begin();
  if (I->Tok->isNot(tok::left_paren))
    return false;
  ++I;
  if (I->Tok->isNot(Keywords.kw_function))
    return false;
  ++I;
  return I->Tok->is(tok::left_paren);
}

void UnwrappedLineParser::parseChildBlock() {
  setBlockKind(FormatTok, BraceBlockKind::Block);
  // Comments and a directive right after the brace belong to the body, so
  // they stand one level deeper than the line, as after a block's brace.
  nextToken(/*LevelDifference=*/1);
  {
    bool SkipIndent = isJavaScript() &&
                      (isGoogScope(Line) || isIIFE(Line, Keywords));
    ScopedLineState LineState(*this);
    ScopedDeclarationState DeclarationState(Line, DeclarationScopeStack,
                                            /*MustBeDeclaration=*/false);
    if (!SkipIndent)
      ++Line.Level;
    parseLevel(/*HasOpeningBrace=*/true);
    flushComments(isOnNewLine(*FormatTok));
    // A block the input leaves open still has its last line open: that
    // line is the block's, at the block's level. So are comments before
    // the "}" on its line: the "}" is the outer line's, and the next run,
    // which finds them on a line of their own, puts them at this level.
    if (!Line.Tokens.empty() &&
        (eof() || Line.Tokens.front().Tok->is(tok::comment)))
      addUnwrappedLine();
    if (!SkipIndent)
      --Line.Level;
  }
  nextToken();
}

void UnwrappedLineParser::parseParens() {
  DepthGuard Guard(*this);
  if (Guard.exceeded()) {
    takeRestAsOneLine();
    return;
  }
  assert(FormatTok->is(tok::left_paren) && "'(' expected.");
  nextToken();
  while (!eof()) {
    switch (FormatTok->getKind()) {
    case tok::left_paren:
      parseParens();
      if (Style.Language == LanguageKind::Java &&
          FormatTok->is(tok::left_brace))
        parseChildBlock(); // an anonymous class body
      break;
    case tok::right_paren:
      nextToken();
      return;
    case tok::right_brace:
      // An unmatched brace ends the parentheses.
      return;
    case tok::left_bracket:
      tryToParseLambda();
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
    case tok::keyword_class:
      if (isJavaScript())
        parseRecord(/*ParseAsExpression=*/true);
      else
        nextToken();
      break;
    case tok::identifier:
      if (isJavaScript() && at(Keywords.kw_function))
        tryToParseJSFunction();
      else
        nextToken();
      break;
    default:
      nextToken();
      break;
    }
  }
}

//===----------------------------------------------------------------------===//
// Records, namespaces, enums
//===----------------------------------------------------------------------===//

void UnwrappedLineParser::parseRecord(bool ParseAsExpression) {
  const ParserToken &InitialToken = *FormatTok;
  nextToken();

  const bool JavaOrJS =
      isJavaScript() || Style.Language == LanguageKind::Java;
  while (FormatTok->isOneOf(tok::identifier, tok::colon_colon, tok::hash_hash,
                            tok::keyword___attribute, tok::keyword___declspec,
                            tok::keyword_alignas) ||
         (JavaOrJS && FormatTok->isOneOf(tok::period, tok::comma))) {
    if (isJavaScript() &&
        FormatTok->isOneOf(Keywords.kw_extends, Keywords.kw_implements)) {
      nextToken();
      // An inline object type after extends or implements.
      if (FormatTok->is(tok::left_brace)) {
        tryToParseBracedList();
        continue;
      }
    }
    bool IsNonMacroIdentifier =
        FormatTok->is(tok::identifier) && !FormatTok->isAllUpperCase();
    nextToken();
    // A macro or attribute with arguments.
    if (!IsNonMacroIdentifier && FormatTok->is(tok::left_paren))
      parseParens();
  }

  // A base list or template arguments.
  bool BodyClassified = false;
  if (FormatTok->isOneOf(tok::colon, tok::less)) {
    while (!eof()) {
      if (FormatTok->is(tok::left_brace)) {
        calculateBraceTypes(/*ExpectClassBody=*/true);
        BodyClassified = true;
        if (!tryToParseBracedList())
          break;
      }
      if (FormatTok->is(tok::semicolon))
        return;
      nextToken();
    }
  }

  if (FormatTok->is(tok::left_brace)) {
    if (ParseAsExpression) {
      parseChildBlock();
    } else {
      if (shouldBreakBeforeBrace(Style, InitialToken))
        addUnwrappedLine();
      unsigned Level = Line.Level;
      parseBlock(/*MustBeDeclaration=*/true, /*AddLevel=*/true,
                 /*MunchSemi=*/false);
      // A '+' or '-' in column 0 after a top-level body made the brace
      // classification read the braces as a body, taking the sign for an
      // Objective-C method: it starts a line, so that it stays in column 0
      // for the next run to read alike.
      if (BodyClassified && Level == 0 &&
          FormatTok->isOneOf(tok::plus, tok::minus) &&
          columnOf(FormatTok) == 0)
        addUnwrappedLine();
    }
  }
  // The line is not ended otherwise: declarators after the brace continue
  // it.
}

void UnwrappedLineParser::parseNamespace() {
  const ParserToken &InitialToken = *FormatTok;
  nextToken();
  if (InitialToken.is(TokenType::NamespaceMacro)) {
    if (FormatTok->is(tok::left_paren))
      parseParens();
  } else {
    while (FormatTok->isOneOf(tok::identifier, tok::colon_colon,
                              tok::keyword_inline, tok::left_bracket)) {
      if (FormatTok->is(tok::left_bracket))
        parseSquare(); // an attribute
      else
        nextToken();
    }
  }
  if (FormatTok->is(tok::left_brace)) {
    if (shouldBreakBeforeBrace(Style, InitialToken))
      addUnwrappedLine();
    bool AddLevel =
        Style.NamespaceIndentation ==
            FormatStyle::NamespaceIndentationKind::All ||
        (Style.NamespaceIndentation ==
             FormatStyle::NamespaceIndentationKind::Inner &&
         DeclarationScopeStack.size() > 1);
    parseBlock(/*MustBeDeclaration=*/true, AddLevel);
    if (FormatTok->is(tok::semicolon))
      nextToken();
    addUnwrappedLine();
  }
}

bool UnwrappedLineParser::parseEnum() {
  if (FormatTok->is(tok::keyword_enum))
    nextToken();

  // A JavaScript object key or optional field named "enum", a proto field.
  if (isJavaScript() && FormatTok->isOneOf(tok::colon, tok::question))
    return false;
  if (Style.Language == LanguageKind::Proto && FormatTok->is(tok::equal))
    return false;

  if (FormatTok->isOneOf(tok::keyword_class, tok::keyword_struct))
    nextToken();

  while (FormatTok->getIdentifierInfo() ||
         FormatTok->isOneOf(tok::colon, tok::colon_colon, tok::less,
                            tok::greater, tok::comma, tok::question)) {
    nextToken();
    if (FormatTok->is(tok::left_paren))
      parseParens();
    if (FormatTok->is(tok::identifier)) {
      nextToken();
      // An elaborated return type: "enum E f()" rather than an enum.
      if (isCppLike() && FormatTok->is(tok::identifier))
        return false;
    }
  }

  if (FormatTok->isNot(tok::left_brace))
    return true; // a declaration
  setBlockKind(FormatTok, BraceBlockKind::Block);

  if (Style.Language == LanguageKind::Java) {
    parseJavaEnumBody();
    return true;
  }
  if (Style.Language == LanguageKind::Proto) {
    parseBlock(/*MustBeDeclaration=*/true);
    return true;
  }

  nextToken();
  if (!parseBracedList(/*ContinueOnSemicolons=*/true)) {
    // Comments held back where the text ends inside the braces stay in
    // the line, as in a block's last line.
    if (eof() && lineLeavesBracketOpen())
      flushComments(/*NewlineBeforeNext=*/true);
    if (FormatTok->is(tok::semicolon))
      nextToken();
    addUnwrappedLine();
  }
  // The caller decides about the line end, so declarators stay on the
  // closing line.
  return true;
}

void UnwrappedLineParser::parseAccessSpecifier() {
  nextToken();
  if (FormatTok->isOneOf(Keywords.kw_slots, Keywords.kw_Q_SLOTS))
    nextToken();
  if (FormatTok->is(tok::colon))
    nextToken();
  addUnwrappedLine();
}

void UnwrappedLineParser::parseStatementMacro() {
  nextToken();
  if (FormatTok->is(tok::left_paren))
    parseParens();
  if (FormatTok->is(tok::semicolon))
    nextToken();
  addUnwrappedLine();
}

//===----------------------------------------------------------------------===//
// Control statements and labels
//===----------------------------------------------------------------------===//

void UnwrappedLineParser::parseUnbracedBody() {
  addUnwrappedLine();
  Line.EndsUnbracedBody = true;
  ++Line.Level;
  parseStructuralElement();
  // The line left open where the text ends is added at the outer level; a
  // line the next run ended early in it would leave its rest there too.
  if (eof() && !Line.Tokens.empty())
    Line.EndsUnbracedBody = true;
  --Line.Level;
}

void UnwrappedLineParser::parseIfThenElse() {
  // One pass per "if" of an else-if chain, so long chains do not nest.
  for (;;) {
    nextToken();
    if (FormatTok->isOneOf(tok::identifier, tok::keyword_constexpr))
      nextToken(); // "if constexpr", or a macro standing for it
    if (FormatTok->is(tok::left_paren))
      parseParens();
    bool NeedsUnwrappedLine = false;
    if (FormatTok->is(tok::left_brace)) {
      CompoundStatementIndenter Indenter(*this, Style, Line.Level);
      parseBlock();
      if (Style.BraceWrapping.BeforeElse)
        addUnwrappedLine();
      else
        NeedsUnwrappedLine = true;
    } else {
      parseUnbracedBody();
    }

    if (FormatTok->isNot(tok::keyword_else)) {
      if (NeedsUnwrappedLine)
        addUnwrappedLine();
      return;
    }
    nextToken();
    if (FormatTok->is(tok::left_brace)) {
      CompoundStatementIndenter Indenter(*this, Style, Line.Level);
      parseBlock();
      addUnwrappedLine();
      return;
    }
    if (FormatTok->is(tok::keyword_if))
      continue;
    addUnwrappedLine();
    Line.EndsUnbracedBody = true;
    ++Line.Level;
    parseStructuralElement();
    if (eof())
      addUnwrappedLine();
    --Line.Level;
    return;
  }
}

void UnwrappedLineParser::parseForOrWhileLoop() {
  nextToken();
  if (isJavaScript() && at(Keywords.kw_await))
    nextToken(); // "for await"
  if (FormatTok->is(tok::left_paren))
    parseParens();
  if (FormatTok->is(tok::left_brace)) {
    CompoundStatementIndenter Indenter(*this, Style, Line.Level);
    parseBlock();
    addUnwrappedLine();
  } else {
    parseUnbracedBody();
  }
}

void UnwrappedLineParser::parseSwitch() {
  nextToken();
  if (FormatTok->is(tok::left_paren))
    parseParens();
  if (FormatTok->is(tok::left_brace)) {
    CompoundStatementIndenter Indenter(*this, Style, Line.Level);
    parseBlock();
    addUnwrappedLine();
  } else {
    parseUnbracedBody();
  }
}

void UnwrappedLineParser::parseDoWhile() {
  nextToken();
  if (FormatTok->is(tok::left_brace)) {
    CompoundStatementIndenter Indenter(*this, Style, Line.Level);
    parseBlock();
    if (Style.BraceWrapping.IndentBraces)
      addUnwrappedLine();
  } else {
    parseUnbracedBody();
  }

  if (FormatTok->isNot(tok::keyword_while)) {
    addUnwrappedLine();
    return;
  }
  // The while part joins the closing-brace line.
  nextToken();
  parseStructuralElement();
}

void UnwrappedLineParser::parseTryCatch() {
  nextToken();
  bool NeedsUnwrappedLine = false;
  if (FormatTok->is(tok::colon)) {
    // A function-try-block's member initializers.
    nextToken();
    while (FormatTok->is(tok::identifier)) {
      nextToken();
      if (FormatTok->is(tok::left_paren))
        parseParens();
      if (FormatTok->is(tok::comma))
        nextToken();
    }
  }
  // Java's try-with-resources.
  if (Style.Language == LanguageKind::Java && FormatTok->is(tok::left_paren))
    parseParens();
  if (FormatTok->is(tok::left_brace)) {
    CompoundStatementIndenter Indenter(*this, Style, Line.Level);
    parseBlock();
    if (Style.BraceWrapping.BeforeCatch)
      addUnwrappedLine();
    else
      NeedsUnwrappedLine = true;
  } else if (!FormatTok->is(tok::keyword_catch)) {
    parseUnbracedBody();
  }

  const bool JavaOrJS =
      isJavaScript() || Style.Language == LanguageKind::Java;
  for (;;) {
    if (FormatTok->is(tok::at))
      nextToken();
    tok::ObjCKeywordKind ObjCKind =
        FormatTok->is(tok::end_of_file) ? tok::objc_at_not_keyword
                                        : FormatTok->getObjCKeywordID();
    if (!(FormatTok->isOneOf(tok::keyword_catch, Keywords.kw___except,
                             tok::keyword___finally) ||
          (JavaOrJS && at(Keywords.kw_finally)) ||
          ObjCKind == tok::objc_at_catch || ObjCKind == tok::objc_at_finally))
      break;
    nextToken();
    while (FormatTok->isNot(tok::left_brace)) {
      if (FormatTok->is(tok::left_paren)) {
        parseParens();
        continue;
      }
      if (FormatTok->isOneOf(tok::semicolon, tok::right_brace,
                             tok::end_of_file))
        return;
      nextToken();
    }
    NeedsUnwrappedLine = false;
    CompoundStatementIndenter Indenter(*this, Style, Line.Level);
    parseBlock();
    if (Style.BraceWrapping.BeforeCatch)
      addUnwrappedLine();
    else
      NeedsUnwrappedLine = true;
  }
  if (NeedsUnwrappedLine)
    addUnwrappedLine();
}

void UnwrappedLineParser::parseLabel(bool LeftAlignLabel) {
  // Consecutive case labels are taken here one after another rather than
  // each parsing the next, so a long run of them does not nest.
  for (;;) {
    nextToken(); // past ':'
    unsigned OldLineLevel = Line.Level;
    if (Line.Level > 1 || (!Line.InPPDirective && Line.Level > 0))
      --Line.Level;
    if (LeftAlignLabel)
      Line.Level = 0;
    if (CommentsBeforeNextToken.empty() && FormatTok->is(tok::left_brace)) {
      CompoundStatementIndenter Indenter(*this, Line.Level,
                                         Style.BraceWrapping.AfterCaseLabel,
                                         Style.BraceWrapping.IndentBraces);
      parseBlock();
      if (FormatTok->is(tok::keyword_break)) {
        if (Style.BraceWrapping.AfterControlStatement ==
            FormatStyle::BraceWrappingAfterControlStatementStyle::Always)
          addUnwrappedLine();
        parseStructuralElement();
      }
      addUnwrappedLine();
    } else {
      if (FormatTok->is(tok::semicolon))
        nextToken();
      addUnwrappedLine();
    }
    Line.Level = OldLineLevel;
    if (FormatTok->is(tok::left_brace))
      return;
    // The statement after a label belongs to the label's level; when it
    // is another case label, it is parsed as parseCaseLabel would.
    if (FormatTok->is(tok::keyword_case) &&
        !(isJavaScript() && Line.MustBeDeclaration)) {
      do {
        nextToken();
      } while (!eof() && FormatTok->isNot(tok::colon));
      LeftAlignLabel = false;
      continue;
    }
    parseStructuralElement();
    addUnwrappedLine();
    return;
  }
}

void UnwrappedLineParser::parseCaseLabel() {
  do {
    nextToken();
  } while (!eof() && FormatTok->isNot(tok::colon));
  parseLabel();
}
