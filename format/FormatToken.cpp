//===- FormatToken.cpp - Queries of format tokens ------------------------===//

#include "format/FormatToken.h"

#include "format/FormatStyle.h"

namespace quorl {
namespace format {

// Every role appears once, and the last one keeps its fixed number.
static_assert(static_cast<unsigned>(TokenType::ArrayInitializerLSquare) == 0,
              "roles are numbered from 0");
// Roles take their numbers from the order of the table's rows, so a row added or removed before
// FatArrow stops the build here.
static_assert(static_cast<unsigned>(TokenType::FatArrow) == 32,
              "FatArrow keeps its number");
static_assert(static_cast<unsigned>(TokenType::RangeBasedForLoopColon) == 60,
              "the free slot 59 stays free");
// NumTokenTypes is Unknown + 1, so Unknown has to stay the last row: a role placed after it would
// fall outside the range that getTokenTypeName accepts.
static_assert(static_cast<unsigned>(TokenType::Unknown) == 77,
              "Unknown is the 78th role");

// The enum and the name array expand the same table, so a role's number is also the index of its
// name. The result is a string literal that the caller must not free, or null for a value past the
// table, such as 78.
const char *getTokenTypeName(TokenType Type) {
  static const char *const Names[] = {
#define TYPE(X) #X,
#include "format/FormatTokenTypes.def"
  };
  unsigned Index = static_cast<unsigned>(Type);
  if (Index < NumTokenTypes)
    return Names[Index];
  return nullptr;
}

// Defined out of line, as the one virtual member without an inline body, so that the class's
// vtable can be emitted with this file instead of with each includer.
TokenRole::~TokenRole() = default;

bool FormatToken::isSimpleTypeSpecifier(tok::TokenKind Kind) {
  switch (Kind) {
  case tok::keyword_char:
  case tok::keyword_double:
  case tok::keyword_float:
  case tok::keyword_int:
  case tok::keyword_long:
  case tok::keyword_short:
  case tok::keyword_signed:
  case tok::keyword_unsigned:
  case tok::keyword_void:
  case tok::keyword_bool:
  case tok::keyword_wchar_t:
  case tok::keyword_char16_t:
  case tok::keyword_char32_t:
  case tok::keyword_char8_t:
  case tok::keyword_decltype:
  case tok::keyword_typeof:
  case tok::keyword__Float16:
  case tok::keyword___float128:
  case tok::keyword___int128:
  case tok::keyword___fp16:
  case tok::keyword___int64:
  case tok::keyword___underlying_type:
  case tok::annotation_unused_347:
    return true;
  default:
    return false;
  }
}

// The colon is looked for in the very next token, so a comment between the keyword and ':' makes
// this false. Without ColonRequired, Next is not read.
bool FormatToken::isAccessSpecifier(bool ColonRequired) const {
  return isOneOf(tok::keyword_public, tok::keyword_protected,
                 tok::keyword_private) &&
         (!ColonRequired || (Next && Next->is(tok::colon)));
}

// The kind alone decides: the '-' of "a - b" passes too, while '*' and '&' do not. A caller that
// needs a true prefix operator must check the context.
bool FormatToken::isUnaryOperator() const {
  return isOneOf(tok::plus, tok::plus_plus, tok::minus, tok::minus_minus,
                 tok::tilde, tok::exclaim, tok::keyword_sizeof,
                 tok::keyword_alignof);
}

// The literal "key: " loses its quotes, then its outer blanks, and leaves key: with four
// characters and a colon at the end, so it is a label. The quotes go first because they would
// shield the blanks inside them from trim.
bool FormatToken::isLabelString() const {
  if (!is(tok::string_literal))
    return false;
  oxil::StringRef Content = TokenText;
  // Each end is tested separately, since an unterminated literal has no closing quote. Single
  // quotes count because the lexer turns such literals into strings for JavaScript and the Proto
  // languages.
  if (Content.startswith("\"") || Content.startswith("'"))
    Content = Content.drop_front(1);
  if (Content.endswith("\"") || Content.endswith("'"))
    Content = Content.drop_back(1);
  Content = Content.trim(" \t\n\v\f\r");
  // A lone ":" is no label, and the size test also keeps back() off an empty string.
  return Content.size() > 1 &&
         (Content.back() == ':' || Content.back() == '=');
}

bool FormatToken::isTrailingComment() const {
  return is(tok::comment) &&
         (is(TokenType::LineComment) || !Next || Next->NewlinesBefore > 0);
}

// The first token has no Previous and gets false.
bool FormatToken::keepsInputSpacing() const {
  // After a directive's keyword (#error, #warning) the text is spaced as
  // usual.
  return is(TokenType::ImplicitStringLiteral) && Previous &&
         (!Previous->getIdentifierInfo() ||
          Previous->getIdentifierInfo()->getPPKeywordID() ==
              tok::pp_keyword_none);
}

// The arrow of a trailing return type or a lambda has the same kind as a member arrow, so the
// answer is exact only once roles have been assigned.
bool FormatToken::isMemberAccess() const {
  return isOneOf(tok::arrow, tok::period, tok::arrow_star) &&
         !isOneOf(TokenType::DesignatedInitializerPeriod,
                  TokenType::TrailingReturnArrow, TokenType::LambdaArrow,
                  TokenType::LeadingJavaAnnotation);
}

// endsSequence walks backwards from this token, so in "if constexpr (" both the if and the
// constexpr answer true, even with a comment between them.
bool FormatToken::isIf(bool AllowConstexprMacro) const {
  return is(tok::keyword_if) ||
         endsSequence(tok::keyword_constexpr, tok::keyword_if) ||
         (endsSequence(tok::identifier, tok::keyword_if) &&
          AllowConstexprMacro);
}

FormatToken *FormatToken::getPreviousNonComment() const {
  FormatToken *Tok = Previous;
  while (Tok && Tok->is(tok::comment))
    Tok = Tok->Previous;
  return Tok;
}

FormatToken *FormatToken::getNextNonComment() const {
  FormatToken *Tok = Next;
  while (Tok && Tok->is(tok::comment))
    Tok = Tok->Next;
  return Tok;
}

// A template string piece can open and close at once: `a${x}b${y}c` yields "`a${", which opens,
// "}b${", which closes and opens, and "}c`", which closes. A '<' counts only by its role, so a
// comparison opens nothing.
bool FormatToken::opensScope() const {
  if (is(TokenType::TemplateString) && TokenText.endswith("${"))
    return true;
  return (is(TokenType::DictLiteral) && is(tok::less)) ||
         isOneOf(tok::left_paren, tok::left_bracket, tok::left_brace) ||
         is(TokenType::TemplateOpener);
}

bool FormatToken::closesScope() const {
  if (is(TokenType::TemplateString) && TokenText.startswith("}"))
    return true;
  return (is(TokenType::DictLiteral) && is(tok::greater)) ||
         isOneOf(tok::right_paren, tok::right_bracket, tok::right_brace) ||
         is(TokenType::TemplateCloser);
}

bool FormatToken::opensBlockOrBlockTypeList(const FormatStyle &Style) const {
  if (is(TokenType::TemplateString) && opensScope())
    return true;
  if (isOneOf(TokenType::ArrayInitializerLSquare,
              TokenType::ProtoExtensionLSquare))
    return true;
  // For '<' the language settles the answer, whatever role the token has.
  if (is(tok::less))
    return Style.Language == FormatStyle::LanguageKind::Proto ||
           Style.Language == FormatStyle::LanguageKind::TextProto;
  if (is(tok::left_brace)) {
    if (BlockKind == BraceBlockKind::Block || is(TokenType::DictLiteral))
      return true;
    // With Cpp11BracedListStyle off, an outermost braced list is treated like a block; one nested
    // in other brackets is not.
    return !Style.Cpp11BracedListStyle && NestingLevel == 0;
  }
  return false;
}

// The opener is asked, so both ends of a pair agree and its nesting level is the one that counts.
// A closer without a partner gets false.
bool FormatToken::closesBlockOrBlockTypeList(const FormatStyle &Style) const {
  if (is(TokenType::TemplateString) && closesScope())
    return true;
  return MatchingParen && MatchingParen->opensBlockOrBlockTypeList(Style);
}

const FormatToken *FormatToken::getNamespaceToken() const {
  const FormatToken *NamespaceTok = this;
  if (NamespaceTok->is(tok::comment))
    NamespaceTok = NamespaceTok->getNextNonComment();
  // One keyword is skipped at most: "inline namespace" finds the namespace token, while "export
  // inline namespace" stops at inline and gives null.
  if (NamespaceTok &&
      NamespaceTok->isOneOf(tok::keyword_inline, tok::keyword_export))
    NamespaceTok = NamespaceTok->getNextNonComment();
  return NamespaceTok && NamespaceTok->isOneOf(tok::keyword_namespace,
                                               TokenType::NamespaceMacro)
             ? NamespaceTok
             : nullptr;
}

// Membership flags of the rows of AdditionalKeywords.def.
enum : unsigned { KW_JS = 1, KW_CS = 2 };

// Tokens must be looked up in this same table, because keywords are later recognized by comparing
// entry addresses, not spellings.
AdditionalKeywords::AdditionalKeywords(IdentifierTable &Table) {
// FLAGS is a bit set: a row with 3 joins both sets, and one with 0 only fills its field.
#define KEYWORD(X, FLAGS)                                                      \
  kw_##X = &Table.get(#X);                                                     \
  if ((FLAGS) & KW_JS)                                                         \
    JsExtraKeywords.insert(kw_##X);                                            \
  if ((FLAGS) & KW_CS)                                                         \
    CSharpExtraKeywords.insert(kw_##X);
#include "format/AdditionalKeywords.def"
}

// Keywords shared with the C family are recognized by kind, and C#'s own by their identifier
// entry. The lexer relies on this to join '@' and a keyword into one name.
bool AdditionalKeywords::isCSharpKeyword(const FormatToken &Tok) const {
  switch (Tok.Tok.getKind()) {
  case tok::keyword_break:
  case tok::keyword_case:
  case tok::keyword_char:
  case tok::keyword_const:
  case tok::keyword_continue:
  case tok::keyword_default:
  case tok::keyword_do:
  case tok::keyword_double:
  case tok::keyword_else:
  case tok::keyword_enum:
  case tok::keyword_extern:
  case tok::keyword_float:
  case tok::keyword_for:
  case tok::keyword_goto:
  case tok::keyword_if:
  case tok::keyword_int:
  case tok::keyword_long:
  case tok::keyword_return:
  case tok::keyword_short:
  case tok::keyword_sizeof:
  case tok::keyword_static:
  case tok::keyword_struct:
  case tok::keyword_switch:
  case tok::keyword_void:
  case tok::keyword_volatile:
  case tok::keyword_while:
  case tok::keyword_bool:
  case tok::keyword_catch:
  case tok::keyword_class:
  case tok::keyword_explicit:
  case tok::keyword_false:
  case tok::keyword_namespace:
  case tok::keyword_new:
  case tok::keyword_operator:
  case tok::keyword_private:
  case tok::keyword_protected:
  case tok::keyword_public:
  case tok::keyword_this:
  case tok::keyword_throw:
  case tok::keyword_true:
  case tok::keyword_try:
  case tok::keyword_using:
  case tok::keyword_virtual:
  case tok::keyword_typeof:
    return true;
  // The entry can be null even for an identifier: the lexer clears it on joined names such as
  // "@class", which therefore no longer count as keywords.
  case tok::identifier: {
    const IdentifierInfo *II = Tok.getIdentifierInfo();
    return II && CSharpExtraKeywords.count(II);
  }
  default:
    return false;
  }
}

// The kind is not checked, so a word that the C++ lexing mode made a keyword still matches if its
// entry is in the set.
bool AdditionalKeywords::isJavaScriptExtraKeyword(const FormatToken &Tok) const {
  const IdentifierInfo *II = Tok.getIdentifierInfo();
  return II && JsExtraKeywords.count(II);
}

} // namespace format
} // namespace quorl
