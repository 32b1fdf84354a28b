//===- SpacingRules.cpp - Whether a space separates two tokens ------------===//
//
// The spacing decisions of the token annotator: for each pair of adjacent
// tokens, whether a space separates them when they stay on one line. Both
// rule lists are ordered, first match wins, and the order is behaviour: a
// rule that names no result for the case at hand lets the next one decide.
// The rules are numbered in the comments so each can be checked on its own.
//
//===----------------------------------------------------------------------===//

#include "format/TokenAnnotator.h"

#include <cstring>

namespace quorl {
namespace format {

using LK = FormatStyle::LanguageKind;
using PAS = FormatStyle::PointerAlignmentStyle;

namespace {

bool isCppLike(const FormatStyle &Style) {
  return Style.Language == LK::Cpp || Style.Language == LK::ObjC;
}
bool isProtoLike(const FormatStyle &Style) {
  return Style.Language == LK::Proto || Style.Language == LK::TextProto;
}

/// The input already has whitespace before Tok.
bool hasWhitespaceBefore(const FormatToken &Tok) {
  return Tok.WhitespaceRange.getBegin() != Tok.WhitespaceRange.getEnd();
}

/// A keyword that is written like a call: no space before its '(' even when
/// calls get one.
bool isFunctionLikeKeyword(const FormatToken &Tok) {
  return Tok.isOneOf(tok::keyword_return, tok::keyword_sizeof,
                     tok::keyword_throw, tok::keyword_typeid,
                     tok::keyword_alignas, tok::keyword_alignof,
                     tok::keyword_decltype, tok::keyword_noexcept,
                     tok::keyword_static_assert, tok::keyword___attribute);
}

/// Right, written straight after the one-character operator Left, would be
/// lexed together with it into a longer operator ("- -a" is not "--a").
bool wouldMergeWithPrevious(const FormatToken &Left,
                            const FormatToken &Right) {
  return Left.isOneOf(tok::minus, tok::plus, tok::ampersand) &&
         Left.TokenText.size() == 1 &&
         Right.TokenText.startswith(Left.TokenText);
}

} // namespace

bool TokenAnnotator::spaceRequiredBeforeParens(const FormatToken &Right) const {
  using SBPO = FormatStyle::SpaceBeforeParensOptions;
  return Style.SpaceBeforeParens == SBPO::Always ||
         (Style.SpaceBeforeParens == SBPO::NonEmptyParentheses &&
          Right.ParameterCount > 0);
}

/// The container-literal space inside an array initializer's brackets.
static bool spaceInArrayInitializer(const FormatStyle &Style,
                                    const FormatToken &LSquare) {
  return Style.SpacesInContainerLiterals ||
         (isProtoLike(Style) && !Style.Cpp11BracedListStyle &&
          LSquare.endsSequence(tok::left_bracket, tok::colon,
                               TokenType::SelectorName));
}

bool TokenAnnotator::spaceRequiredBetween(const AnnotatedLine &Line,
                                          const FormatToken &Left,
                                          const FormatToken &Right) {
  // Rule 1: a returned value.
  if (Left.is(tok::keyword_return) && Right.isNot(tok::semicolon))
    return true;
  // Rule 2.
  if (Style.Language == LK::Java && Left.is(Keywords.kw_assert))
    return true;
  // Rule 3.
  if (Style.ObjCSpaceAfterProperty && Line.Type == LineType::ObjCProperty &&
      Left.isObjCAtKeyword(tok::objc_at_property))
    return true;
  // Rule 4: stringizing and pasting.
  if (Right.is(tok::hash_hash))
    return Left.is(tok::hash);
  if (Left.isOneOf(tok::hash, tok::hash_hash))
    return Right.is(tok::hash);
  // Rule 5: empty parentheses and empty braced lists.
  if ((Left.is(tok::left_paren) && Right.is(tok::right_paren)) ||
      (Left.is(tok::left_brace) && Left.BlockKind != BraceBlockKind::Block &&
       Right.is(tok::right_brace) && Right.BlockKind != BraceBlockKind::Block))
    return Style.SpaceInEmptyParentheses;
  // Rule 6.
  if (Style.SpacesInConditionalStatement) {
    if (Left.is(tok::left_paren) && Left.Previous &&
        isKeywordWithCondition(*Left.Previous))
      return true;
    if (Right.is(tok::right_paren) && Right.MatchingParen &&
        Right.MatchingParen->Previous &&
        isKeywordWithCondition(*Right.MatchingParen->Previous))
      return true;
  }
  // Rule 7: inside parentheses.
  if (Left.is(tok::left_paren) || Right.is(tok::right_paren))
    return (Right.is(TokenType::CastRParen) ||
            (Left.MatchingParen && Left.MatchingParen->is(TokenType::CastRParen)))
               ? Style.SpacesInCStyleCastParentheses
               : Style.SpacesInParentheses;
  // Rule 8: a protocol list, or a lightweight generic before ':'.
  if (Right.is(tok::less) && Line.Type == LineType::ObjCDecl) {
    if (Right.MatchingParen && Right.MatchingParen->Next &&
        Right.MatchingParen->Next->is(tok::colon))
      return false;
    return Style.ObjCSpaceBeforeProtocolList;
  }
  // Rule 9.
  if (Right.isOneOf(tok::semicolon, tok::comma))
    return false;
  // Rule 10.
  if (Left.is(tok::keyword_template) && Right.is(tok::less))
    return Style.SpaceAfterTemplateKeyword;
  // Rule 11.
  if (Left.isOneOf(tok::exclaim, tok::tilde, tok::colon_colon))
    return false;
  if (Left.is(tok::colon))
    return Left.isNot(TokenType::ObjCMethodExpr);
  if (Left.is(tok::at) &&
      (Right.isOneOf(tok::identifier, tok::char_constant,
                     tok::numeric_constant, tok::left_paren, tok::left_brace,
                     tok::keyword_true, tok::keyword_false) ||
       Right.isStringLiteral()))
    return false;
  // Rule 12: angle brackets.
  if (Left.is(tok::less) || Right.isOneOf(tok::less, tok::greater)) {
    bool IsMessageAngle =
        Style.Language == LK::TextProto ||
        (Style.Language == LK::Proto &&
         (Left.is(TokenType::DictLiteral) || Right.is(TokenType::DictLiteral)));
    if (IsMessageAngle && !(Left.is(tok::less) && Right.is(tok::greater)))
      return !Style.Cpp11BracedListStyle;
    return false;
  }
  // Rule 13: a pack expansion, or a case range.
  if (Right.is(tok::ellipsis))
    return Left.Tok.isLiteral() ||
           (Left.is(tok::identifier) && Left.Previous &&
            Left.Previous->is(tok::keyword_case));
  // Rule 14: a capture by reference.
  if (Left.is(tok::left_bracket) && Right.is(tok::ampersand))
    return Style.SpacesInSquareBrackets;
  // Rule 15: before a pointer or reference declarator.
  if (Right.is(TokenType::PointerOrReference)) {
    // Rule 15.1: after a parameter list, unless the parentheses belong to
    // decltype, typeof or a type macro.
    if (Left.is(tok::right_paren) && Line.MightBeFunctionDecl) {
      const FormatToken *BeforeParens =
          Left.MatchingParen ? Left.MatchingParen->getPreviousNonComment()
                             : nullptr;
      if (!BeforeParens ||
          !BeforeParens->isOneOf(tok::keyword_decltype, tok::keyword_typeof,
                                 TokenType::TypenameMacro))
        return true;
    }
    // Rule 15.2.
    if (Left.Tok.isLiteral())
      return true;
    if (Left.is(TokenType::PointerOrReference))
      return false;
    if (Style.PointerAlignment != PAS::Left)
      return true;
    if (Line.IsMultiVariableDeclStmt)
      return Left.NestingLevel == 0 ||
             (Left.NestingLevel == 1 && Line.startsWith(tok::keyword_for));
    return false;
  }
  // Rule 16: a function type's "(*" after its return type.
  if (Right.is(TokenType::FunctionTypeLParen) &&
      (Left.isNot(TokenType::PointerOrReference) ||
       (Style.PointerAlignment != PAS::Right && !Line.IsMultiVariableDeclStmt)))
    return true;
  // Rule 17: after a pointer or reference declarator.
  if (Left.is(TokenType::PointerOrReference)) {
    if (Right.Tok.isLiteral() || Right.is(TokenType::BlockComment))
      return true;
    if (Right.isOneOf(Keywords.kw_override, Keywords.kw_final) &&
        Right.isNot(TokenType::StartOfName))
      return true;
    if (Right.is(tok::left_brace) && Right.BlockKind == BraceBlockKind::Block)
      return true;
    if (Right.isOneOf(TokenType::ArraySubscriptLSquare, tok::left_paren))
      return false;
    if (Style.PointerAlignment == PAS::Right || Line.IsMultiVariableDeclStmt ||
        !Left.Previous)
      return false;
    return !Left.Previous->isOneOf(tok::left_paren, tok::colon_colon,
                                   tok::left_bracket);
  }
  // Rule 18.
  if (Left.is(tok::star) && Right.is(tok::star))
    return false;
  // Rule 19: the pointer of a conversion operator's type.
  if (Right.isOneOf(tok::star, tok::ampersand, tok::ampersand_ampersand)) {
    const FormatToken *Tok = &Left;
    while (Tok) {
      if (Tok->is(tok::identifier) || Tok->isSimpleTypeSpecifier())
        Tok = Tok->getPreviousNonComment();
      else if (Tok->is(TokenType::TemplateCloser) && Tok->MatchingParen)
        Tok = Tok->MatchingParen->getPreviousNonComment();
      else if (Tok->is(tok::colon_colon))
        Tok = Tok->getPreviousNonComment();
      else
        break;
    }
    if (Tok) {
      const FormatToken *BeforeTok = Tok->getPreviousNonComment();
      if (Tok->is(tok::keyword_operator) ||
          (Tok->isOneOf(tok::keyword_const, tok::keyword_volatile) &&
           BeforeTok && BeforeTok->is(tok::keyword_operator)))
        return Style.PointerAlignment != PAS::Left;
    }
  }
  // Rule 20: after '['.
  if (Left.is(tok::left_bracket)) {
    if (Left.is(TokenType::ArrayInitializerLSquare) &&
        Right.isNot(tok::right_bracket))
      return spaceInArrayInitializer(Style, Left);
    if (Left.isOneOf(TokenType::ArraySubscriptLSquare,
                     TokenType::StructuredBindingLSquare,
                     TokenType::LambdaLSquare) &&
        Style.SpacesInSquareBrackets)
      return Right.isNot(tok::right_bracket);
    return false;
  }
  // Rule 21: before ']'.
  if (Right.is(tok::right_bracket)) {
    const FormatToken *LSquare = Right.MatchingParen;
    if (!LSquare)
      return false;
    if (LSquare->is(TokenType::ArrayInitializerLSquare))
      return spaceInArrayInitializer(Style, *LSquare);
    return Style.SpacesInSquareBrackets &&
           LSquare->isOneOf(TokenType::ArraySubscriptLSquare,
                            TokenType::StructuredBindingLSquare,
                            TokenType::LambdaLSquare);
  }
  // Rule 22: a subscript, unless the style spaces it.
  if (Right.is(tok::left_bracket) &&
      !Right.isOneOf(TokenType::ObjCMethodExpr, TokenType::LambdaLSquare,
                     TokenType::DesignatedInitializerLSquare,
                     TokenType::StructuredBindingLSquare,
                     TokenType::AttributeSquare) &&
      !Left.isOneOf(tok::numeric_constant, TokenType::DictLiteral) &&
      !(Left.isNot(tok::right_bracket) && Style.SpaceBeforeSquareBrackets &&
        Right.is(TokenType::ArraySubscriptLSquare)))
    return false;
  // Rule 23: an empty block keeps a space only around its child lines.
  if (Left.is(tok::left_brace) && Right.is(tok::right_brace))
    return !Left.Children.empty();
  // Rule 24: inside a braced list.
  if ((Left.is(tok::left_brace) && Left.BlockKind != BraceBlockKind::Block) ||
      (Right.is(tok::right_brace) && Right.MatchingParen &&
       Right.MatchingParen->BlockKind != BraceBlockKind::Block))
    return Style.Cpp11BracedListStyle ? Style.SpacesInParentheses : true;
  // Rule 25: after a block comment; an argument-name comment ("/*x=*/")
  // stays on its argument.
  if (Left.is(TokenType::BlockComment))
    return Style.Language == LK::JavaScript ||
           !Left.TokenText.endswith("=*/");
  // Rule 26: before '('.
  if (Right.is(tok::left_paren)) {
    // Rule 26.1.
    if ((Left.is(tok::right_paren) && Left.is(TokenType::AttributeParen)) ||
        (Left.is(tok::right_bracket) && Left.is(TokenType::AttributeSquare)) ||
        Line.Type == LineType::ObjCDecl || Left.is(tok::semicolon))
      return true;
    // Rule 26.2: control statements and keywords that take parentheses.
    if (Style.SpaceBeforeParens != FormatStyle::SpaceBeforeParensOptions::Never) {
      if (Left.is(tok::pp_keyword_elif) ||
          Left.isOneOf(tok::keyword_for, tok::keyword_while,
                       tok::keyword_switch, tok::keyword_case,
                       TokenType::ForEachMacro, TokenType::ObjCForIn) ||
          Left.isIf(Line.Type != LineType::PreprocessorDirective))
        return true;
      if (Left.isOneOf(tok::keyword_try, Keywords.kw___except,
                       tok::keyword_catch, tok::keyword_new,
                       tok::keyword_delete) &&
          (!Left.Previous || Left.Previous->isNot(tok::period)))
        return true;
    }
    // Rule 26.3: calls, when the style spaces them; never in a directive,
    // where a space would turn a function-like macro into an object-like
    // one.
    if (spaceRequiredBeforeParens(Right))
      return Line.Type != LineType::PreprocessorDirective &&
             (Left.isOneOf(tok::identifier, tok::right_paren) ||
              isFunctionLikeKeyword(Left) || Left.isSimpleTypeSpecifier() ||
              (Left.is(tok::right_bracket) && Left.MatchingParen &&
               Left.MatchingParen->is(TokenType::LambdaLSquare)));
    // Rule 26.4.
    return false;
  }
  // Rule 27: "@interface", "@end", ...
  if (Left.is(tok::at) && Right.getIdentifierInfo() &&
      Right.getIdentifierInfo()->getObjCKeywordID() !=
          tok::objc_at_not_keyword)
    return false;
  // Rule 28: before a unary operator.
  if (Right.is(TokenType::UnaryOperator)) {
    if (Left.isOneOf(tok::left_paren, tok::left_bracket, tok::at))
      return false;
    if (Left.is(tok::colon))
      return Left.isNot(TokenType::ObjCMethodExpr);
    return true;
  }
  // Rule 29: a braced initializer right after a name or type.
  if ((Left.isOneOf(tok::identifier, tok::greater, tok::right_bracket,
                    tok::right_paren) ||
       Left.isSimpleTypeSpecifier()) &&
      Right.is(tok::left_brace) && Right.getNextNonComment() &&
      Right.BlockKind != BraceBlockKind::Block)
    return false;
  // Rule 30.
  if (Left.is(tok::period) || Right.is(tok::period))
    return false;
  // Rule 31: the wide-string macro L#x.
  if (Right.is(tok::hash) && Left.is(tok::identifier) && Left.TokenText == "L")
    return false;
  // Rule 32: explicit template arguments.
  if (Left.is(TokenType::TemplateCloser) && Left.MatchingParen &&
      Left.MatchingParen->Previous &&
      Left.MatchingParen->Previous->isOneOf(tok::period, tok::colon_colon))
    return false;
  if (Left.is(TokenType::TemplateCloser) && Right.is(tok::left_bracket))
    return false;
  // Rule 33: the braces of an Objective-C dictionary literal "@{".
  auto IsAtDictBrace = [](const FormatToken *Brace) {
    return Brace && Brace->is(tok::left_brace) &&
           Brace->is(TokenType::DictLiteral) && Brace->Previous &&
           Brace->Previous->is(tok::at);
  };
  if (IsAtDictBrace(&Left) ||
      (Right.is(tok::right_brace) && IsAtDictBrace(Right.MatchingParen)))
    return false;
  // Rule 34: a reference qualifier after const or volatile.
  if (Right.is(TokenType::TrailingAnnotation) &&
      Right.isOneOf(tok::ampersand, tok::ampersand_ampersand) &&
      Left.isOneOf(tok::keyword_const, tok::keyword_volatile)) {
    if (!Right.Next || Right.Next->is(tok::semicolon))
      return Style.PointerAlignment != PAS::Left;
    return true;
  }
  // Rule 35.
  return true;
}

/// Whether the tokens from the start of Line through Last, written without
/// blanks, spell a merge-conflict marker at column 0: a blank or a line
/// break after them would make the line read as one.
bool startsAsConflictMarker(const AnnotatedLine &Line,
                            const FormatToken &Last) {
  if (Line.Level != 0 || Line.InPPDirective || !Line.First)
    return false;
  char Text[8];
  size_t Size = 0;
  for (const FormatToken *Tok = Line.First;; Tok = Tok->Next) {
    // The tokens before Last are laid out already: only those written
    // without a blank between them spell anything.
    if (Tok != Line.First && (Tok->SpacesRequiredBefore != 0 ||
                              Tok->MustBreakBefore))
      return false;
    if (Size + Tok->TokenText.size() > sizeof(Text) - 1)
      return false;
    std::memcpy(Text + Size, Tok->TokenText.data(), Tok->TokenText.size());
    Size += Tok->TokenText.size();
    if (Tok == &Last)
      break;
    if (!Tok->Next)
      return false;
  }
  return isConflictMarkerText(oxil::StringRef(Text, Size));
}

bool isConflictMarkerText(oxil::StringRef Text) {
  static const char *const Markers[] = {"<<<<<<<", ">>>>>>>", "|||||||",
                                        "=======", ">>>>",    "<<<<",
                                        "===="};
  for (const char *Marker : Markers)
    if (Text == Marker)
      return true;
  return false;
}

bool TokenAnnotator::spaceRequiredBefore(const AnnotatedLine &Line,
                                         const FormatToken &Right) {
  const FormatToken &Left = *Right.Previous;

  // A blank after the line's first tokens where they spell a merge-conflict
  // marker would make the next run read the line as one.
  if (startsAsConflictMarker(Line, Left))
    return false;

  // Rule 1: two words never merge.
  if (Left.getIdentifierInfo() && Right.getIdentifierInfo())
    return true;

  // Rule 2: C++ and Objective-C.
  if (isCppLike(Style)) {
    // Rule 2.1.
    if (Left.is(tok::keyword_operator))
      return Right.is(tok::colon_colon);
    // Rule 2.2.
    if (Right.is(tok::left_brace) &&
        Right.BlockKind == BraceBlockKind::BracedInit && !Left.opensScope() &&
        Style.SpaceBeforeCpp11BracedList)
      return true;
  }

  // Rule 3: C#.
  if (Style.Language == LK::CSharp) {
    // Rule 3.1.
    if (Left.is(TokenType::TemplateCloser) && Right.is(TokenType::StartOfName))
      return true;
    // Rule 3.2.
    if (Right.is(tok::left_paren) && Left.is(tok::keyword_using))
      return spaceRequiredBeforeParens(Left);
  }

  // Rule 4: JavaScript.
  if (Style.Language == LK::JavaScript) {
    // Rule 4.1.
    if (Left.is(TokenType::FatArrow))
      return true;
    // Rule 4.2: "for await (", and an async arrow function.
    if (Right.is(tok::left_paren)) {
      if (Left.is(Keywords.kw_await) && Left.Previous &&
          Left.Previous->is(tok::keyword_for))
        return true;
      if (Left.is(Keywords.kw_async) && Right.MatchingParen) {
        const FormatToken *Next = Right.MatchingParen->getNextNonComment();
        if (Next && Next->is(TokenType::FatArrow))
          return true;
      }
    }
    // Rule 4.3: inside a template substitution.
    if ((Left.is(TokenType::TemplateString) &&
         Left.TokenText.endswith("${")) ||
        (Right.is(TokenType::TemplateString) &&
         Right.TokenText.startswith("}")))
      return false;
    // Rule 4.4: a tagged template.
    if (Left.is(tok::identifier) && !Keywords.isJavaScriptExtraKeyword(Left) &&
        Right.is(TokenType::TemplateString))
      return false;
    // Rule 4.5: generators and keywords before brackets.
    if (Right.is(tok::star) &&
        Left.isOneOf(Keywords.kw_function, Keywords.kw_yield))
      return false;
    if (Right.isOneOf(tok::left_brace, tok::left_bracket) &&
        Left.isOneOf(Keywords.kw_function, Keywords.kw_yield,
                     Keywords.kw_extends, Keywords.kw_implements))
      return true;
    if (Right.is(tok::left_paren)) {
      // A method named like a keyword, or a property called like one.
      if (Line.MustBeDeclaration && Left.getIdentifierInfo())
        return false;
      if (Left.getIdentifierInfo() && Left.Previous &&
          Left.Previous->is(tok::period))
        return false;
      if (Left.isOneOf(tok::keyword_throw, Keywords.kw_await,
                       Keywords.kw_typeof, tok::keyword_void))
        return true;
    }
    // Rule 4.6: "as const".
    if (Left.is(tok::keyword_const) && Left.Previous &&
        Left.Previous->is(Keywords.kw_as))
      return false;
    // Rule 4.7: declarations and loop heads.
    if ((Left.isOneOf(Keywords.kw_let, Keywords.kw_var, Keywords.kw_in,
                      tok::keyword_const) ||
         (Left.is(Keywords.kw_of) && Left.Previous &&
          (Left.Previous->getIdentifierInfo() ||
           Left.Previous->isOneOf(tok::right_bracket, tok::right_brace)))) &&
        (!Left.Previous || Left.Previous->isNot(tok::period)))
      return true;
    // Rule 4.8: properties named "for" and "as"; "as" before a type.
    if (Left.isOneOf(tok::keyword_for, Keywords.kw_as) && Left.Previous &&
        Left.Previous->is(tok::period) && Right.is(tok::left_paren))
      return false;
    if (Left.is(Keywords.kw_as) &&
        Right.isOneOf(tok::left_bracket, tok::left_brace, tok::left_paren))
      return true;
    // Rule 4.9.
    if (Left.is(tok::keyword_default) && Left.Previous &&
        Left.Previous->is(tok::keyword_export))
      return true;
    // Rule 4.10.
    if (Left.is(Keywords.kw_is) && Right.is(tok::left_brace))
      return true;
    // Rule 4.11.
    if (Right.isOneOf(TokenType::JsTypeColon, TokenType::JsOptionalQuestion))
      return false;
    // Rule 4.12: union types, import and export lists, spreads.
    if (Left.is(TokenType::JsTypeOperator) ||
        Right.is(TokenType::JsTypeOperator))
      return false;
    if ((Left.is(tok::left_brace) || Right.is(tok::right_brace)) &&
        (Line.startsWith(Keywords.kw_import) ||
         Line.startsWith(tok::keyword_export)))
      return false;
    if (Left.is(tok::ellipsis))
      return false;
    // Rule 4.13: type assertions and non-null assertions.
    if (Left.is(TokenType::TemplateCloser) &&
        !Right.isOneOf(tok::equal, tok::left_brace, tok::comma,
                       tok::left_bracket, Keywords.kw_implements,
                       Keywords.kw_extends))
      return false;
    if (Right.is(TokenType::JsNonNullAssertion))
      return false;
    if (Left.is(TokenType::JsNonNullAssertion) &&
        Right.isOneOf(Keywords.kw_as, Keywords.kw_in))
      return true;
  }

  // Rule 5: Java.
  if (Style.Language == LK::Java) {
    // Rule 5.1.
    if (Left.is(tok::right_bracket) && Right.is(tok::left_brace))
      return true;
    // Rule 5.2.
    if (Left.is(Keywords.kw_synchronized) && Right.is(tok::left_paren))
      return Style.SpaceBeforeParens !=
             FormatStyle::SpaceBeforeParensOptions::Never;
    // Rule 5.3: a generic method after its modifiers.
    if (Left.isOneOf(tok::keyword_static, tok::keyword_public,
                     tok::keyword_private, tok::keyword_protected,
                     Keywords.kw_final, Keywords.kw_abstract,
                     Keywords.kw_native) &&
        Right.is(TokenType::TemplateOpener))
      return true;
  }

  // Rule 6: protocol buffers and text protos.
  if (isProtoLike(Style)) {
    // Rule 6.1.
    if (Right.is(tok::left_paren) &&
        Left.isOneOf(Keywords.kw_returns, Keywords.kw_option))
      return true;
    // Rule 6.2.
    if (Right.isOneOf(tok::left_brace, tok::less) &&
        Left.is(TokenType::SelectorName))
      return true;
    // Rule 6.3.
    if (Right.is(tok::period) &&
        Left.isOneOf(Keywords.kw_optional, Keywords.kw_required,
                     Keywords.kw_repeated, Keywords.kw_extend))
      return true;
    // Rule 6.4: extension type names.
    if (Left.is(tok::slash) || Right.is(tok::slash))
      return false;
    // Rule 6.5.
    if (Left.MatchingParen &&
        Left.MatchingParen->is(TokenType::ProtoExtensionLSquare) &&
        Right.isOneOf(tok::less, tok::left_brace))
      return !Style.Cpp11BracedListStyle;
    // Rule 6.6: a format specification.
    if (Left.is(tok::percent))
      return false;
    // Rule 6.7.
    if (Left.is(tok::numeric_constant) && Right.is(tok::percent))
      return hasWhitespaceBefore(Right);
  }

  // Rule 7: text kept as written keeps its spacing.
  if (Left.is(TokenType::ImplicitStringLiteral))
    return hasWhitespaceBefore(Right);

  // Rule 8: Objective-C method declarations and properties.
  if (Line.Type == LineType::ObjCMethodDecl) {
    if (Left.is(TokenType::ObjCMethodSpecifier))
      return true;
    if (Left.is(tok::right_paren) && Right.getIdentifierInfo())
      return false;
  }
  if (Line.Type == LineType::ObjCProperty &&
      (Left.is(tok::equal) || Right.is(tok::equal)))
    return false;

  // Rule 9.
  if (Left.isOneOf(TokenType::LambdaArrow, TokenType::TrailingReturnArrow) ||
      Right.isOneOf(TokenType::LambdaArrow, TokenType::TrailingReturnArrow))
    return true;

  // Rule 10.
  if (Right.is(TokenType::OverloadedOperatorLParen))
    return spaceRequiredBeforeParens(Right);

  // Rule 11.
  if (Left.is(tok::comma))
    return true;
  if (Right.is(tok::comma))
    return false;

  // Rule 12: colons with a style setting of their own.
  if (Right.is(TokenType::CtorInitializerColon))
    return Style.SpaceBeforeCtorInitializerColon;
  if (Right.is(TokenType::InheritanceColon) && !Style.SpaceBeforeInheritanceColon)
    return false;
  if (Right.is(TokenType::ObjCBlockLParen))
    return true;
  if (Right.is(TokenType::RangeBasedForLoopColon) &&
      !Style.SpaceBeforeRangeBasedForLoopColon)
    return false;

  // Rule 13: other colons.
  if (Right.is(tok::colon)) {
    const FormatToken *Next = Right.getNextNonComment();
    if (Line.startsWith(tok::keyword_case) ||
        Line.startsWith(tok::keyword_default) ||
        !Next || Next->is(tok::semicolon))
      return false;
    if (Right.is(TokenType::ObjCMethodExpr))
      return false;
    if (Left.is(tok::question))
      return false;
    if (Right.is(TokenType::InlineAsmColon) && Left.is(tok::colon_colon))
      return false;
    if (Right.is(TokenType::DictLiteral))
      return Style.SpacesInContainerLiterals;
    if (Right.is(TokenType::AttributeColon))
      return false;
    return true;
  }

  // Rule 14: after a unary operator.
  if (Left.is(TokenType::UnaryOperator)) {
    if (Right.isNot(tok::left_paren)) {
      // The alternative spellings are words.
      if (Left.is(tok::exclaim) && Left.TokenText == "not")
        return true;
      if (Left.is(tok::tilde) && Left.TokenText == "compl")
        return true;
      // A capture by reference "[&]".
      if (Left.is(tok::ampersand) && Right.is(tok::right_bracket))
        return Style.SpacesInSquareBrackets;
    }
    // "- -a" and "& &x" must not become "--a" and "&&x".
    if (Right.is(TokenType::UnaryOperator) &&
        wouldMergeWithPrevious(Left, Right))
      return true;
    return (Style.SpaceAfterLogicalNot && Left.is(tok::exclaim)) ||
           Right.is(TokenType::BinaryOperator);
  }

  // Rule 15: after a cast.
  if (Left.is(TokenType::CastRParen))
    return Style.SpaceAfterCStyleCast ||
           Right.isOneOf(TokenType::BinaryOperator, TokenType::SelectorName);

  // Rule 16: two closing angles.
  if (Left.is(tok::greater) && Right.is(tok::greater)) {
    // A merged ">>>=" written after a '>' reads ">>" ">>=" next run: the
    // lexer pairs a run of '>' from its start.
    if (Right.TokenText.size() > 1)
      return true;
    if (Style.Language == LK::TextProto ||
        (Style.Language == LK::Proto && Left.is(TokenType::DictLiteral)))
      return !Style.Cpp11BracedListStyle;
    if (Left.is(TokenType::TemplateCloser) &&
        Right.is(TokenType::TemplateCloser))
      return Style.Standard == FormatStyle::LanguageStandard::Cxx03 ||
             Style.SpacesInAngles;
    return false;
  }

  // Rule 17: member access, and assignments when the style joins them.
  if (Right.isOneOf(tok::arrow, tok::arrow_star, tok::period_star) ||
      Left.isOneOf(tok::arrow, tok::period, tok::arrow_star, tok::period_star))
    return false;
  if (Right.is(tok::period) && Right.isNot(TokenType::DesignatedInitializerPeriod))
    return false;
  if (!Style.SpaceBeforeAssignmentOperators &&
      Left.isNot(TokenType::TemplateCloser) &&
      Right.getPrecedence() == prec::Assignment)
    return false;

  // Rule 18: before "::".
  if (Right.is(tok::colon_colon)) {
    // Rule 18.1.
    if (Style.Language == LK::Java &&
        Left.isOneOf(tok::identifier, tok::keyword_this))
      return false;
    // Rule 18.2: the identifier may be a macro expanding to a type.
    if (Left.is(tok::identifier))
      return hasWhitespaceBefore(Right);
    // Rule 18.3: a global qualifier after a type or keyword.
    if (!Left.isOneOf(tok::left_brace, tok::comment, tok::left_paren))
      return (Left.is(TokenType::TemplateOpener) &&
              Style.Standard == FormatStyle::LanguageStandard::Cxx03) ||
             !Left.isOneOf(tok::left_paren, tok::right_paren,
                           tok::left_bracket, tok::keyword___super,
                           TokenType::TemplateCloser,
                           TokenType::TemplateOpener);
  }

  // Rule 19: inside template angles.
  if (Left.is(TokenType::TemplateOpener) != Right.is(TokenType::TemplateCloser))
    return Style.SpacesInAngles;

  // Rule 20: structured bindings.
  if (Right.is(TokenType::StructuredBindingLSquare))
    return !(Left.isOneOf(tok::ampersand, tok::ampersand_ampersand) &&
             Style.PointerAlignment == PAS::Right);
  if (Right.isOneOf(tok::ampersand, tok::ampersand_ampersand) && Right.Next &&
      Right.Next->is(TokenType::StructuredBindingLSquare))
    return Style.PointerAlignment != PAS::Left;

  // Rule 21: around binary operators.
  if ((Right.is(TokenType::BinaryOperator) && Left.isNot(tok::left_paren)) ||
      (Left.isOneOf(TokenType::BinaryOperator, TokenType::ConditionalExpr) &&
       Right.isNot(tok::right_paren)))
    return true;

  // Rule 22.
  if (Left.is(TokenType::TemplateCloser) && Right.is(tok::left_paren) &&
      Right.isNot(TokenType::FunctionTypeLParen))
    return spaceRequiredBeforeParens(Right);

  // Rule 23: "operator()<...>".
  if (Right.is(TokenType::TemplateOpener) && Left.is(tok::right_paren) &&
      Left.MatchingParen &&
      Left.MatchingParen->is(TokenType::OverloadedOperatorLParen))
    return false;

  // Rule 24: a header name in a directive.
  if (Right.is(tok::less) && Left.isNot(tok::left_paren) &&
      Line.startsWith(tok::hash))
    return true;

  // Rule 25.
  if (Right.is(TokenType::TrailingUnaryOperator) ||
      Left.is(TokenType::RegexLiteral))
    return false;

  // Rule 26.
  return spaceRequiredBetween(Line, Left, Right);
}

} // namespace format
} // namespace quorl
