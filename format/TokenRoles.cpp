//===- TokenRoles.cpp - The role of each token as it is passed ------------===//
//
// Passing a token records its nesting data, lets it change the current
// bracket context and, when it has no role yet, decides one from the tokens
// around it. The parser moves left to right, so the rules may look at
// anything behind the token but only at the kinds and texts ahead of it.
//
//===----------------------------------------------------------------------===//

#include "format/AnnotatingParser.h"
#include "format/TokenAnnotator.h"

using namespace quorl;
using namespace quorl::format;

using LK = FormatStyle::LanguageKind;

// Walks the tokens of a line from left to right and gives each its role. The driver is next(): it
// stamps nesting data, lets updateContext change the innermost context, asks determineTokenType
// for a role if the token still has none, then steps on and wipes the token it lands on. Contexts
// carry knowledge forward: an earlier '=' or return sets IsExpression, and a later '*' is read by
// it. The numbered rules are tried in order and a match mostly ends the search, so moving a rule
// changes what the ones below it get to see.
bool quorl::format::isKeywordWithCondition(const FormatToken &Tok) {
  return Tok.isOneOf(tok::keyword_if, tok::keyword_for, tok::keyword_while, tok::keyword_switch,
                     tok::keyword_constexpr, tok::keyword_catch);
}

bool quorl::format::isAllmanBrace(const FormatToken &Tok) {
  return Tok.is(tok::left_brace) && Tok.BlockKind == BraceBlockKind::Block &&
         !Tok.isOneOf(TokenType::DictLiteral, TokenType::LambdaLBrace,
                      TokenType::ObjCBlockLBrace);
}

// At the end of the line CurrentToken becomes null; further calls then change nothing, because
// both halves of the function accept null.
void AnnotatingParser::next() {
  if (CurrentToken) {
    // The outermost context is level 0, so three open contexts give level 2. Contexts must hold at
    // least one entry here. The clamp keeps the order of levels in 16 bits: depth 70000 is stored
    // as 65535, where a plain cast would wrap it to 4464.
    CurrentToken->NestingLevel =
        static_cast<uint16_t>(std::min<size_t>(Contexts.size() - 1, UINT16_MAX));
    CurrentToken->BindingStrength = static_cast<uint16_t>(
        std::min<unsigned>(Contexts.back().BindingStrength, UINT16_MAX));
    // Runs for tokens that already have a role too, and before the role is chosen. rParenEndsCast
    // depends on this order: when it looks at the ')' of "(T *) p", the star in front has just
    // been made a declarator.
    updateContext(*CurrentToken);
    if (CurrentToken->is(TokenType::Unknown))
      determineTokenType(*CurrentToken);
    CurrentToken = CurrentToken->Next;
  }
  // The wipe comes on arrival, not on departure. Code that runs between two calls can therefore
  // set a role on CurrentToken, and the Unknown test above will respect it.
  resetTokenMetadata(CurrentToken);
}

void AnnotatingParser::resetTokenMetadata(FormatToken *Token) {
  if (!Token)
    return;
  // Roles that the lexer and the unwrapped-line parser give stay.
  if (!Token->isOneOf(TokenType::ForEachMacro, TokenType::FunctionLBrace,
                      TokenType::ImplicitStringLiteral,
                      TokenType::InlineAsmBrace, TokenType::FatArrow,
                      TokenType::LambdaArrow, TokenType::LambdaLBrace,
                      TokenType::LambdaLSquare, TokenType::NamespaceMacro,
                      TokenType::TypenameMacro, TokenType::OverloadedOperator,
                      TokenType::RegexLiteral, TokenType::TemplateString,
                      TokenType::ObjCStringLiteral))
    Token->Type = TokenType::Unknown;
  // These two are dropped even when the type above was kept, so bracket matches must be set anew
  // in every pass.
  Token->Role.reset();
  Token->MatchingParen = nullptr;
  if (Token->HoldsExpressionMarks) {
    Token->FakeLParens.clear();
    Token->FakeRParens = 0;
  }
  // Counts of an earlier pass over the token (a failed '<' or an earlier
  // parsing run) must not add up.
  if (Token->HoldsCounts) {
    Token->ParameterCount = 0;
    Token->BlockParameterCount = 0;
    Token->ObjCSelectorNameParts = 0;
    Token->HoldsCounts = false;
  }
}

//===----------------------------------------------------------------------===//
// Context update
//===----------------------------------------------------------------------===//

void AnnotatingParser::updateContext(FormatToken &Current) {
  // Changes go to the innermost context, so they govern the tokens that follow at this depth and
  // not those of the enclosing brackets.
  Context &Ctx = Contexts.back();
  bool AfterOperatorKeyword =
      Current.Previous && Current.Previous->is(tok::keyword_operator);

  // 1. An assignment; its left side declares.
  if (Current.getPrecedence() == prec::Assignment &&
      !Line.startsWith(tok::keyword_template) && !Line.startsWith(tok::keyword_using) &&
      !Line.startsWith(tok::keyword_return) && !isJsTypeAlias() &&
      !AfterOperatorKeyword) {
    // A value follows the '=', so in "T *p = a * b" the second star reads as binary. The guard
    // leaves out lines such as "using P = T *", where a type follows, and the name "operator=".
    Ctx.IsExpression = true;
    if (!Line.startsWith(TokenType::UnaryOperator)) {
      // Stars left of the '=' may have been read as operators before it was seen; "T * p = x"
      // corrects that. The walk stops short of a token that follows a comma or semicolon, so the
      // star in "a, *p = x" stays unary. It also stops at brackets, leaving "x[i * j] = y" alone,
      // and skips a star right after another '=', as in "a = *b = c".
      for (FormatToken *Previous = Current.Previous;
           Previous && Previous->Previous &&
           !Previous->Previous->isOneOf(tok::comma, tok::semicolon);
           Previous = Previous->Previous) {
        if (Previous->isOneOf(tok::right_paren, tok::right_bracket) ||
            Previous->opensScope())
          break;
        if (Previous->isOneOf(tok::star, tok::ampersand,
                              tok::ampersand_ampersand) &&
            Previous->isOneOf(TokenType::BinaryOperator,
                              TokenType::UnaryOperator) &&
            Previous->Previous->isNot(tok::equal))
          Previous->Type = TokenType::PointerOrReference;
      }
    }
    return;
  }
  // 2. Stream output.
  if (Current.is(tok::less_less) && !AfterOperatorKeyword) {
    // Without this the star in "out << a * b" would be taken for a declarator. After "operator<<"
    // a parameter list follows, hence the exception.
    Ctx.IsExpression = true;
    return;
  }
  // 3.
  if (Current.isOneOf(tok::keyword_return, tok::keyword_throw)) {
    Ctx.IsExpression = true;
    return;
  }
  // 4.
  if (Current.is(TokenType::TrailingReturnArrow)) {
    Ctx.IsExpression = false;
    return;
  }
  // 5.
  if (Current.is(TokenType::LambdaArrow) || Current.is(Keywords.kw_assert)) {
    // A type follows the arrow of a C++ lambda, while in Java both a lambda arrow and assert are
    // followed by an expression.
    Ctx.IsExpression = is(LK::Java);
    return;
  }
  // 6.
  if (Current.Previous &&
      Current.Previous->is(TokenType::CtorInitializerColon)) {
    // Acts on the first token after the colon. InCtorInitializer keeps rule 8 from switching
    // IsExpression off at the commas between initializers.
    Ctx.IsExpression = true;
    Ctx.InCtorInitializer = true;
    return;
  }
  // 7.
  if (Current.Previous && Current.Previous->is(TokenType::InheritanceColon)) {
    Ctx.InInheritanceList = true;
    return;
  }
  // 8. A declarator ends: the stars and ampersands before it declare.
  if (Current.isOneOf(tok::right_paren, tok::greater, tok::comma)) {
    // Only the unbroken run directly before the token changes: the comma in "f(T **, int)" turns
    // both stars into declarators, whereas in "f(a * b)" the token before ')' is b and the loop
    // ends at once.
    for (FormatToken *Previous = Current.Previous;
         Previous && Previous->isOneOf(tok::star, tok::ampersand);
         Previous = Previous->Previous)
      Previous->Type = TokenType::PointerOrReference;
    // Each parameter starts as a declaration again. In "void f(int a = 1, T *b)" the '=' turned
    // IsExpression on; the comma turns it off, so the star before b declares.
    if (Line.MustBeDeclaration && !Contexts.front().InCtorInitializer)
      Ctx.IsExpression = false;
    return;
  }
  // 9.
  if (Current.is(tok::keyword_new)) {
    // A type follows new even where IsExpression is set. The star rule needs both flags, so the
    // star in "x = new T *(y)" becomes a declarator.
    Ctx.CanBeExpression = false;
    return;
  }
  // 10.
  if (Current.is(tok::semicolon) ||
      (Current.is(tok::exclaim) && !AfterOperatorKeyword))
    Ctx.IsExpression = true;
}

//===----------------------------------------------------------------------===//
// Role decision
//===----------------------------------------------------------------------===//

void AnnotatingParser::determineTokenType(FormatToken &Current) {
  // 1. TypeScript's non-null assertion.
  if (is(LK::JavaScript) && Current.is(tok::exclaim)) {
    // After something that can end an operand the '!' is postfix, as in "a!.b" or "f()!". In "!a"
    // it normally falls through to rule 11 and becomes a unary operator.
    if (Current.Previous &&
        (Current.Previous->isOneOf(tok::identifier, tok::keyword_namespace,
                                   tok::right_paren, tok::right_bracket,
                                   tok::right_brace) ||
         Current.Previous->Tok.isLiteral())) {
      Current.Type = TokenType::JsNonNullAssertion;
      return;
    }
    if (Current.Next && (Current.Next->is(TokenType::BinaryOperator) ||
                         Current.Next->is(Keywords.kw_as))) {
      Current.Type = TokenType::JsNonNullAssertion;
      return;
    }
  }
  // 2.
  if (Current.is(Keywords.kw_instanceof)) {
    // Must come before rule 3: in "a instanceof B" the word is an identifier after an identifier
    // and would pass for a declared name.
    Current.Type = TokenType::BinaryOperator;
    return;
  }
  // 3. A declared name.
  if (isStartOfName(Current) &&
      (!Line.MightBeFunctionDecl || Current.NestingLevel != 0)) {
    // Outside the brackets of a possible function declaration names fall through, so that B in
    // "void f() A B" can reach rule 19 as a trailing annotation. Parameters lie deeper and are
    // still marked here.
    Contexts.back().FirstStartOfName = &Current;
    Current.Type = TokenType::StartOfName;
    return;
  }
  // 4. A for loop with several increments declares nothing more.
  if (Current.is(tok::semicolon)) {
    Contexts.back().FirstStartOfName = nullptr;
    return;
  }
  // 5.
  if (Current.isOneOf(tok::keyword_auto, tok::keyword___auto_type)) {
    // Rule 6 reads this flag: in "auto f() -> int" the earlier auto is what lets the arrow count
    // as a trailing return.
    AutoFound = true;
    return;
  }
  // 6. Java lambdas and trailing return types.
  if (Current.is(tok::arrow)) {
    if (is(LK::Java)) {
      Current.Type = TokenType::LambdaArrow;
      return;
    }
    // The level test leaves arrows inside brackets alone: of the two in "auto f(int n = p->x) ->
    // int" only the second qualifies. The last test leaves out the name "operator->".
    if (AutoFound && Line.MustBeDeclaration && Current.NestingLevel == 0 &&
        !(Current.Previous && Current.Previous->is(tok::keyword_operator))) {
      Current.Type = TokenType::TrailingReturnArrow;
      return;
    }
  }
  // 7.
  if (isDeductionGuideArrow(Current)) {
    Current.Type = TokenType::TrailingReturnArrow;
    return;
  }
  // 8.
  if (Current.isOneOf(tok::star, tok::ampersand, tok::ampersand_ampersand)) {
    // The answer is provisional. When a following ')', '>', ',' or '=' is passed, updateContext
    // may still turn the role into PointerOrReference.
    Current.Type = determineStarAmpUsage(
        Current,
        Contexts.back().CanBeExpression && Contexts.back().IsExpression,
        Contexts.back().InTemplateArgument);
    return;
  }
  // 9. Prefix or infix '-', '+', '^'.
  if (Current.isOneOf(tok::minus, tok::plus, tok::caret)) {
    // The sign is a prefix when no operand has ended before it. In "a - -b" the first '-' follows
    // a and is binary; the second follows a binary operator and is unary. A ')' ends an operand
    // unless it closes a cast, so "(int) -1" has a unary minus, which requires the ')' to have
    // been given its role first.
    const FormatToken *Prev = Current.getPreviousNonComment();
    if (!Prev ||
        Prev->isOneOf(TokenType::CastRParen, TokenType::UnaryOperator,
                      TokenType::BinaryOperator) ||
        Prev->isOneOf(tok::equal, tok::left_paren, tok::comma,
                      tok::left_bracket, tok::question, tok::colon, tok::at,
                      tok::left_brace, tok::keyword_return, tok::keyword_case,
                      tok::keyword_throw, tok::keyword_co_return, tok::keyword_co_yield)) {
      Current.Type = TokenType::UnaryOperator;
      // A prefix '^' introduces a block. CaretFound switches off rule 10 of determineStarAmpUsage
      // for this context, so a star there can declare even inside an expression.
      if (Current.is(tok::caret))
        Contexts.back().CaretFound = true;
    } else {
      Current.Type = TokenType::BinaryOperator;
    }
    return;
  }
  // 10. Prefix or postfix '++', '--'.
  if (Current.isOneOf(tok::plus_plus, tok::minus_minus)) {
    // "i++" is postfix because an identifier precedes it; in "(int) ++i" the ')' closes a cast, so
    // the operator belongs to what follows.
    const FormatToken *Prev = Current.getPreviousNonComment();
    if (Prev && Prev->isNot(TokenType::CastRParen) &&
        Prev->isOneOf(tok::right_paren, tok::right_bracket, tok::identifier))
      Current.Type = TokenType::TrailingUnaryOperator;
    else
      Current.Type = TokenType::UnaryOperator;
    return;
  }
  // 11.
  if (Current.isOneOf(tok::exclaim, tok::tilde)) {
    Current.Type = TokenType::UnaryOperator;
    return;
  }
  // 12. The merged null-coalescing "??" is a binary operator, not the "?"
  // of a conditional.
  if (Current.is(tok::question)) {
    // In a JavaScript declaration, outside an expression, a '?' marks an optional name, as in "a?:
    // T". Elsewhere it belongs to a conditional.
    if (Current.TokenText == "??")
      Current.Type = TokenType::BinaryOperator;
    else if (is(LK::JavaScript) && Line.MustBeDeclaration &&
             !Contexts.back().IsExpression)
      Current.Type = TokenType::JsOptionalQuestion;
    else
      Current.Type = TokenType::ConditionalExpr;
    return;
  }
  // 13. Other binary operators.
  if (Current.getPrecedence() > prec::Comma &&
      !(Current.Previous && Current.Previous->is(tok::left_bracket)) &&
      Current.isNot(tok::greater) && !is(LK::TextProto)) {
    // The comma stays without a role, as its precedence is not above prec::Comma. The test for '['
    // leaves out the '=' of the lambda capture "[=]".
    Current.Type = TokenType::BinaryOperator;
    return;
  }
  // 14. Comments; an unterminated block comment keeps its text.
  if (Current.is(tok::comment)) {
    if (Current.TokenText.startswith("/*")) {
      if (Current.TokenText.endswith("*/"))
        Current.Type = TokenType::BlockComment;
      else
        Current.Tok.setKind(tok::unknown);
    } else {
      Current.Type = TokenType::LineComment;
    }
    return;
  }
  // 15. Casts and annotation macros.
  if (Current.is(tok::right_paren)) {
    if (rParenEndsCast(Current))
      Current.Type = TokenType::CastRParen;
    // Tried after the cast test and stronger than it: if both match, the annotation role replaces
    // CastRParen. Next must be neither an operator nor punctuation that continues a call.
    const FormatToken *Next = Current.Next;
    const FormatToken *Opener = Current.MatchingParen;
    if (Opener && Next && Next->getPrecedence() <= prec::Comma &&
        !Next->isOneOf(tok::semicolon, tok::colon, tok::left_brace,
                       tok::comma, tok::period, tok::arrow,
                       tok::colon_colon) &&
        // No statement, label or Objective-C declaration of its own after
        // it: broken off, the next run reads that on a line of its own.
        !Next->isOneOf(tok::keyword_if, tok::keyword_for, tok::keyword_while,
                       tok::keyword_do, tok::keyword_switch, tok::keyword_try,
                       tok::keyword_case, tok::keyword_default) &&
        !(Next->is(tok::at) && is(LK::ObjC)) &&
        !Next->isOneOf(Keywords.kw_extends, Keywords.kw_implements) &&
        !(Next->is(tok::comment) && Next->TokenText.startswith("/*")) &&
        Opener->Next && Opener->Next->isNot(tok::caret)) {
      // A macro name has no lower-case letter and stands first on the line or right after a
      // template header. In "FOO(1) void f();" the ')' matches; in "foo(1) void f();" the letters
      // rule it out, and in "int FOO(1) x" the preceding int does.
      const FormatToken *Name = Opener->Previous;
      if (Name && Name->is(tok::identifier) &&
          Name->isNot(TokenType::TypenameMacro) &&
          Name->TokenText.find_first_of("abcdefghijklmnopqrstuvwxyz") ==
              oxil::StringRef::npos &&
          (!Name->Previous || (Name->Previous->is(tok::greater) &&
                               Name->Previous->ClosesTemplateDeclaration)))
        Current.Type = TokenType::FunctionAnnotationRParen;
    }
    return;
  }
  // 16. Objective-C declarations.
  if (Current.is(tok::at) && Current.Next && !is(LK::Java) &&
      !is(LK::JavaScript)) {
    // The role goes to the '@' alone; the word after it has not been passed yet and is judged by
    // its keyword.
    const FormatToken &Next = *Current.Next;
    if (Next.isObjCAtKeyword(tok::objc_at_interface) ||
        Next.isObjCAtKeyword(tok::objc_at_implementation) ||
        Next.isObjCAtKeyword(tok::objc_at_protocol)) {
      Current.Type = TokenType::ObjCDecl;
      return;
    }
    if (Next.isObjCAtKeyword(tok::objc_at_property)) {
      Current.Type = TokenType::ObjCProperty;
      return;
    }
  }
  // 17. Designated initializers; dotted Java annotations.
  if (Current.is(tok::period)) {
    // In "{.a = 1, .b = 2}" the first period follows '{' and the second a comma, so both are
    // designators; the one in "a.b" follows a name and is not.
    const FormatToken *Prev = Current.getPreviousNonComment();
    if (Prev && Prev->isOneOf(tok::comma, tok::left_brace)) {
      Current.Type = TokenType::DesignatedInitializerPeriod;
      return;
    }
    // In "@a.b" the period copies the role of a, and rule 20 copies it on to b, so the dotted name
    // shares one role.
    if (is(LK::Java) && Current.Previous &&
        Current.Previous->isOneOf(TokenType::JavaAnnotation,
                                  TokenType::LeadingJavaAnnotation)) {
      Current.Type = Current.Previous->Type;
      return;
    }
  }
  // 18. A method selector's first part after its return type.
  if (Current.getIdentifierInfo() && Current.Previous &&
      Current.Previous->is(TokenType::CastRParen) &&
      Current.Previous->MatchingParen &&
      Current.Previous->MatchingParen->Previous &&
      Current.Previous->MatchingParen->Previous->is(
          TokenType::ObjCMethodSpecifier)) {
    // In "- (void)foo" the word foo matches because the ')' was marked as a cast and the token
    // before its '(' is the method specifier.
    Current.Type = TokenType::SelectorName;
    return;
  }
  // 19. Words after a function's parameter list.
  if (Current.isOneOf(tok::identifier, tok::keyword_const, tok::keyword_noexcept) &&
      Current.Previous && !Current.Previous->isOneOf(tok::equal, tok::at) &&
      Line.MightBeFunctionDecl && Contexts.size() == 1) {
    // One open context means outside all brackets, like const and override in "void f(int a) const
    // override". A word after '=' is a value, and one after '@' is left to rule 20.
    Current.Type = TokenType::TrailingAnnotation;
    return;
  }
  // 20. Java and JavaScript annotations.
  if ((is(LK::Java) || is(LK::JavaScript)) && Current.Previous) {
    const FormatToken &Prev = *Current.Previous;
    if (Prev.is(tok::at) && Current.isNot(Keywords.kw_interface)) {
      // An annotation leads if only leading ones stand before it. In "@A @B int f(@C int x)", A
      // has nothing before its '@' and B has A, so both lead; C has '(' before its '@' and does
      // not.
      const FormatToken *BeforeAt = Prev.Previous;
      Current.Type = !BeforeAt || BeforeAt->is(TokenType::LeadingJavaAnnotation)
                         ? TokenType::LeadingJavaAnnotation
                         : TokenType::JavaAnnotation;
    } else if (Prev.is(tok::period) &&
               Prev.isOneOf(TokenType::JavaAnnotation,
                            TokenType::LeadingJavaAnnotation)) {
      Current.Type = Prev.Type;
    }
  }
}

// An identifier declares a name when a type seems to end right before it, as x does after "T" or
// "T const". The first token of a line has no type before it and is therefore no name.
bool AnnotatingParser::isStartOfName(const FormatToken &Tok) const {
  if (Tok.isNot(tok::identifier) || !Tok.Previous)
    return false;
  // In "a as B" the word before B is itself an identifier, so without this test B would pass for a
  // declared name.
  if (Tok.Previous->isOneOf(TokenType::LeadingJavaAnnotation,
                            Keywords.kw_instanceof, Keywords.kw_as))
    return false;
  if (is(LK::JavaScript) && Tok.Previous->is(Keywords.kw_in))
    return false;

  const FormatToken *P = Tok.Previous;
  while (P && P->isOneOf(tok::comment, tok::keyword_const))
    P = P->Previous;
  if (!P)
    return false;

  // What stands before the '<' decides: "V<int> x" declares x, but the '>' of "template <class T>"
  // closes a header, not a type, and ".<T>f" is a call with explicit type arguments.
  if (P->is(TokenType::TemplateCloser))
    return P->MatchingParen && P->MatchingParen->Previous &&
           !P->MatchingParen->Previous->isOneOf(tok::period,
                                                tok::keyword_template);
  if (P->is(tok::right_paren) && P->MatchingParen &&
      P->MatchingParen->Previous &&
      P->MatchingParen->Previous->is(tok::keyword_decltype))
    return true;
  // In "#define X" the word define is an identifier too, but X after it is not declared by a type.
  bool IsDirectiveWord =
      P->is(tok::identifier) && P->Previous && P->Previous->is(tok::hash);
  return (P->is(tok::identifier) && !IsDirectiveWord) ||
         P->is(tok::keyword_auto) || P->is(TokenType::PointerOrReference) ||
         P->isSimpleTypeSpecifier();
}

// "S(T) -> S<U>;" names its class before and after the arrow.
bool AnnotatingParser::isDeductionGuideArrow(const FormatToken &Current) const {
  if (Current.isNot(tok::arrow) || !Current.Previous ||
      Current.Previous->isNot(tok::right_paren) ||
      !Current.startsSequence(tok::arrow, tok::identifier, tok::less))
    return false;
  // The startsSequence test above guarantees a name and a '<' after the arrow, so neither pointer
  // is null.
  const FormatToken *Name = Current.getNextNonComment();
  const FormatToken *Tok = Name->getNextNonComment();
  int Depth = 0;
  for (; Tok; Tok = Tok->Next) {
    // Parentheses are skipped whole so that a comparison in an argument, as in "S<(a > b)>", does
    // not count as a template bracket. The continue steps past the ')'.
    if (Tok->is(tok::left_paren)) {
      // Jump to the ')' that balances it.
      int Parens = 0;
      for (; Tok; Tok = Tok->Next) {
        if (Tok->is(tok::left_paren))
          ++Parens;
        else if (Tok->is(tok::right_paren) && --Parens == 0)
          break;
      }
      if (!Tok)
        return false;
      continue;
    }
    if (Tok->is(tok::less)) {
      ++Depth;
    } else if (Tok->is(tok::greater)) {
      // For "S<V<int>>;" with separate '>' tokens, Depth runs 1, 2, 1, 0 and the loop stops at the
      // outer '>'.
      if (--Depth < 1)
        break;
    }
  }
  // A semicolon must follow at once; a body or anything else means an ordinary trailing return
  // type.
  if (!Tok || !Tok->Next || Tok->Next->isNot(tok::semicolon))
    return false;
  const FormatToken *Opener = Current.Previous->MatchingParen;
  if (!Opener || !Opener->Previous)
    return false;
  const FormatToken *LeadingName = Opener->Previous;
  const FormatToken *BeforeName = LeadingName->Previous;
  // The name must follow a template header, with at most explicit between them: "template <class
  // T> explicit S(T) -> S<T>;" matches, "S(int) -> S<long>;" does not.
  if (BeforeName && BeforeName->is(tok::keyword_explicit))
    BeforeName = BeforeName->Previous;
  return BeforeName && BeforeName->is(TokenType::TemplateCloser) &&
         LeadingName->TokenText == Name->TokenText;
}

// Pointer or reference declarator, unary operator or binary operator.
TokenType AnnotatingParser::determineStarAmpUsage(const FormatToken &Tok,
                                                  bool IsExpression,
                                                  bool InTemplateArgument) const {
  // The rules run from telling neighbours to the general context, and the first match wins.
  // JavaScript has no pointers, so there is nothing to tell apart.
  if (is(LK::JavaScript))
    return TokenType::BinaryOperator;

  const FormatToken *Prev = Tok.getPreviousNonComment();
  // 1.
  if (!Prev)
    return TokenType::UnaryOperator;
  // Rule 2 covers a type before a body brace that ends the line, as in "-> T * {"; rule 3 a member
  // pointer, "int C::*p"; rule 4 places where no operand has ended, "return *p" or "a * *b". In
  // "(*)" rule 4 says unary, and updateContext makes it a declarator when the ')' is passed.
  const FormatToken *Next = Tok.getNextNonComment();
  // 2.
  if (!Next ||
      Next->isOneOf(tok::arrow, tok::equal, tok::keyword_const, tok::keyword_noexcept) ||
      (Next->is(tok::left_brace) && !Next->getNextNonComment()))
    return TokenType::PointerOrReference;
  // 3.
  if (Prev->is(tok::colon_colon))
    return TokenType::PointerOrReference;
  // 4.
  if (Prev->isOneOf(tok::left_paren, tok::left_bracket, tok::left_brace,
                    tok::comma, tok::semicolon, tok::colon, tok::equal,
                    tok::keyword_return, tok::keyword_delete, tok::keyword_sizeof,
                    tok::keyword_throw) ||
      Prev->isOneOf(TokenType::BinaryOperator, TokenType::ConditionalExpr,
                    TokenType::UnaryOperator, TokenType::CastRParen))
    return TokenType::UnaryOperator;
  // 5.
  if (Next->is(tok::left_bracket) && Next->isNot(TokenType::LambdaLSquare))
    return TokenType::PointerOrReference;
  // 6.
  if (Next->is(tok::keyword_operator) && !IsExpression)
    return TokenType::PointerOrReference;
  // 7.
  if (Next->isOneOf(tok::comma, tok::semicolon))
    return TokenType::PointerOrReference;
  // 8.
  if (Prev->is(tok::right_paren) && Prev->MatchingParen) {
    // Must precede rule 9, which takes any other ')' for the end of an operand: in "decltype(x)
    // *p" the parentheses form a type.
    const FormatToken *BeforeParen = Prev->MatchingParen->getPreviousNonComment();
    if (BeforeParen &&
        BeforeParen->isOneOf(tok::keyword_typeof, Keywords.kw_typeof,
                             tok::keyword_decltype, TokenType::TypenameMacro))
      return TokenType::PointerOrReference;
  }
  // 9.
  if (Prev->Tok.isLiteral() ||
      Prev->isOneOf(tok::right_paren, tok::right_bracket, tok::right_brace,
                    tok::keyword_true, tok::keyword_false) ||
      Next->Tok.isLiteral() || Next->isOneOf(tok::keyword_true, tok::keyword_false) ||
      Next->isUnaryOperator() ||
      (InTemplateArgument && Next->is(tok::identifier)) ||
      (Tok.is(tok::ampersand_ampersand) && Next->is(tok::left_paren)))
    return TokenType::BinaryOperator;
  // A name followed by "->" is an object, so the star in "a * b->c" multiplies even where
  // declarations are expected. What remains, such as "a * b(c)", looks the same either way and is
  // settled by the context alone.
  const FormatToken *AfterNext = Next->getNextNonComment();
  if (AfterNext && AfterNext->is(tok::arrow))
    return TokenType::BinaryOperator;
  // 10.
  if (IsExpression && !Contexts.back().CaretFound)
    return TokenType::BinaryOperator;
  // 11.
  return TokenType::PointerOrReference;
}

bool AnnotatingParser::rParenEndsCast(const FormatToken &Tok) const {
  if (!isCppLike(Style) && !is(LK::Java))
    return false;
  // Empty parentheses and a ')' that ends the line have nothing to cast with or to cast.
  if (!Tok.MatchingParen || Tok.Previous == Tok.MatchingParen || !Tok.Next)
    return false;

  const FormatToken *Before = Tok.MatchingParen->getPreviousNonComment();
  // In "f(a)(b) c" the token before "(b)" is a ')', so the search moves to what precedes "(a)".
  // That is f, and the test below rejects the pair as a call.
  if (Before && Before->is(tok::right_paren)) {
    if (!Before->MatchingParen)
      return false;
    Before = Before->MatchingParen->Previous;
    if (!Before)
      return false;
  }
  // A call, a subscript, an attribute or a template: not a cast.
  if (Before) {
    // Keywords have identifier info as well, so "if (x) y" is ruled out here. The listed words can
    // stand before a cast, as in "return (T)x".
    if (Before->getIdentifierInfo() &&
        !Before->isOneOf(Keywords.kw_in, tok::keyword_return, tok::keyword_case,
                         tok::keyword_delete))
      return false;
    if (Before->isOneOf(tok::right_bracket, tok::at, tok::ellipsis,
                        TokenType::OverloadedOperator,
                        TokenType::TemplateCloser))
      return false;
  }

  const FormatToken *Next = Tok.Next;
  // 1.
  if (Next->isOneOf(tok::question, tok::keyword_noexcept, tok::keyword_volatile,
                    tok::keyword_const, tok::keyword_throw, tok::arrow,
                    Keywords.kw_override, Keywords.kw_final) ||
      isCpp11AttributeSpecifier(*Next))
    return false;
  // 2.
  if ((is(LK::Java) && Next->is(tok::left_paren)) ||
      (Next->Tok.isLiteral() && Next->isNot(tok::string_literal)) ||
      Next->isOneOf(tok::keyword_sizeof, tok::keyword_alignof))
    return true;
  // 3.
  bool ParensAreType =
      !Tok.Previous ||
      Tok.Previous->isOneOf(TokenType::PointerOrReference,
                            TokenType::TemplateCloser) ||
      Tok.Previous->isSimpleTypeSpecifier();
  // Parentheses that end like a type, such as "(int) x", are a cast unless the next token shows
  // that no operand follows: "(int);" is more like a parameter list.
  if (ParensAreType && !Next->isOneOf(tok::equal, tok::semicolon,
                                      tok::left_brace, tok::greater))
    return true;
  // 4.
  if (!Before)
    return false;
  // 5.
  for (const FormatToken *Inside = Tok.MatchingParen->Next; Inside != &Tok;
       Inside = Inside->Next)
    if (Inside->is(TokenType::BinaryOperator))
      return false;
  // 6.
  if (Next->isOneOf(tok::identifier, tok::keyword_this))
    return true;
  // 7. "(a) -1", "(a) *b": a cast only of plain names.
  if (!Next->Next)
    return false;
  // In "x = (a) -1" the '-' can be unary, a number follows and the parentheses hold a plain name,
  // so this is a cast and the '-' will be marked unary. "(a) + 1" stays an addition, and "(a.b) -
  // 1" fails in the loop at the period.
  if (!Next->isUnaryOperator() && !Next->isOneOf(tok::ampersand, tok::star))
    return false;
  if (Next->is(tok::plus))
    return false;
  if (!Next->Next->isOneOf(tok::identifier, tok::numeric_constant))
    return false;
  for (const FormatToken *Inside = Tok.Previous; Inside != Tok.MatchingParen;
       Inside = Inside->Previous)
    if (!Inside->isOneOf(tok::keyword_const, tok::identifier, tok::colon_colon))
      return false;
  return true;
}

bool AnnotatingParser::isCpp11AttributeSpecifier(const FormatToken &Tok) const {
  // Tok must be the first of the two '['. Since "[[" also opens nested Objective-C messages, what
  // stands inside has to decide.
  if (!isCppLike(Style) || !Tok.startsSequence(tok::left_bracket,
                                               tok::left_bracket))
    return false;
  // "@[[": an Objective-C array literal holding one.
  if (Tok.Previous && Tok.Previous->is(tok::at))
    return false;
  const FormatToken *Second = Tok.getNextNonComment();
  const FormatToken *AttrTok = Second->Next;
  if (!AttrTok)
    return false;
  // Must come before the identifier test, which would reject the keyword using, and before the
  // loop, which takes a ':' for part of a message.
  if (AttrTok->startsSequence(tok::keyword_using, tok::identifier, tok::colon))
    return true;
  if (AttrTok->isNot(tok::identifier))
    return false;
  // "[[noreturn]]" reaches "]]" after one step and is an attribute. "[[a b] c]" fails at once on
  // two adjacent identifiers. "[[a::b]]" passes because "::" is a token of its own kind and not a
  // colon.
  while (AttrTok && !AttrTok->startsSequence(tok::right_bracket,
                                             tok::right_bracket)) {
    // An Objective-C message: "[[obj msg:...]", "[[a b] c]", "[[f() x]".
    if (AttrTok->is(tok::colon) ||
        AttrTok->startsSequence(tok::identifier, tok::identifier) ||
        AttrTok->startsSequence(tok::right_paren, tok::identifier))
      return false;
    if (AttrTok->is(tok::ellipsis))
      return true;
    AttrTok = AttrTok->Next;
  }
  // Null means the line ended before an adjacent "]]" was found, so the brackets are not an
  // attribute.
  return AttrTok != nullptr;
}
