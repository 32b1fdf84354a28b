//===- LiteralSupport.h - Parsers of literal tokens --------------*- C++ -*-===//
//
// The parsers that give numeric and string literal tokens their values
// belong to the preprocessor. The lexer (Lexer.h) needs only their rule of
// which user-defined suffixes are standard ones, which lives here.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_LEX_LITERALSUPPORT_H
#define QUORL_LEX_LITERALSUPPORT_H

#include "support/StringRef.h"

namespace quorl {

class LangOptions;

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
