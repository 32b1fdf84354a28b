//===- TokenKinds.h - Token kinds and their names ----------------*- C++ -*-===//
//
// The numbering of token kinds shared by the lexer, the identifier table, the
// formatter and the preprocessor, generated from TokenKinds.def. The raw
// token record is in Token.h; operator precedence in OperatorPrecedence.h.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_BASIC_TOKENKINDS_H
#define QUORL_BASIC_TOKENKINDS_H

namespace quorl {
namespace tok {

/// Every kind of token, in the fixed order of TokenKinds.def.
enum TokenKind : unsigned short {
#define TOK(X) X,
#include "basic/TokenKinds.def"
  NUM_TOKENS
};

/// The preprocessing-directive words.
enum PPKeywordKind {
  pp_keyword_none, // no directive word
#define PPKEYWORD(X) pp_keyword_##X,
#include "basic/TokenKinds.def"
  NUM_PP_KEYWORDS
};

/// The Objective-C at-keywords, by the word after the "@".
enum ObjCKeywordKind {
#define OBJC_AT_KEYWORD(X) objc_at_##X,
#include "basic/TokenKinds.def"
  NUM_OBJC_KEYWORDS
};

/// The enumerator name of a kind ("left_paren", "keyword_return"), for
/// debugging output; null for a value that is no kind.
const char *getTokenName(TokenKind Kind);

/// The spelling of a punctuator ("("), or null for other kinds.
const char *getPunctuatorSpelling(TokenKind Kind);

/// The first spelling of a keyword kind ("return"), or null for other kinds.
const char *getKeywordSpelling(TokenKind Kind);

/// The spelling of a directive word ("include"), or null for none.
const char *getPPKeywordSpelling(PPKeywordKind Kind);

/// The word of an Objective-C at-keyword ("interface"), or null.
const char *getObjCKeywordSpelling(ObjCKeywordKind Kind);

/// Annotation kinds stand for parsed constructs, never for source text.
inline bool isAnnotation(TokenKind Kind) {
  return Kind >= annotation_unused_346 && Kind <= annotation_header_unit_import;
}

/// Numeric, character and string literals, and header names.
inline bool isLiteral(TokenKind Kind) {
  return Kind >= numeric_constant && Kind <= utf32_string_literal;
}

/// The five kinds of string literal; a header name is none of them.
inline bool isStringLiteral(TokenKind Kind) {
  return Kind == string_literal || Kind == wide_string_literal ||
         Kind == utf8_string_literal || Kind == utf16_string_literal ||
         Kind == utf32_string_literal;
}

/// The first keyword kind; kinds from here to the first annotation kind are
/// keywords.
constexpr TokenKind FirstKeyword = keyword_auto;

} // namespace tok
} // namespace quorl

#endif
