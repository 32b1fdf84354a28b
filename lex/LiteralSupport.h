//===- LiteralSupport.h - Parsers of literal tokens --------------*- C++ -*-===//
//
// The parsers that give numeric and string literal tokens their values
// belong to the preprocessor. The lexer (Lexer.h) needs only their rule of
// which user-defined suffixes are standard ones, which lives here, with the
// expansion of universal character names in identifier-like text.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_LEX_LITERALSUPPORT_H
#define QUORL_LEX_LITERALSUPPORT_H

#include "support/SmallVector.h"
#include "support/StringRef.h"

namespace quorl {

class LangOptions;

/// Appends Input to Buf with each universal character name (\\u and four
/// or \\U and eight hexadecimal digits) replaced by its UTF-8 encoding.
/// Input comes from tokens the lexer accepted, where every backslash starts
/// a complete name; the values are not checked here.
void expandUCNs(oxil::SmallVectorImpl<char> &Buf, oxil::StringRef Input);

class NumericLiteralParser {
public:
  /// Whether Suffix may end a numeric literal as a user-defined suffix.
  static bool isValidUDSuffix(const LangOptions &LangOpts,
                              oxil::StringRef Suffix);
};

class StringLiteralParser {
public:
  /// Whether Suffix may end a string literal as a user-defined suffix.
  static bool isValidUDSuffix(const LangOptions &LangOpts,
                              oxil::StringRef Suffix);
};

} // namespace quorl

#endif
