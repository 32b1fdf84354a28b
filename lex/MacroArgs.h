//===- MacroArgs.h - The arguments of a function-like call ------*- C++ -*-===//
//
// MacroArgs holds the actual arguments of one call, each ended by an
// end-of-file marker, in the same allocation as the record; it pre-expands
// arguments on demand and stringizes them for "#" and "#@". The token lexer
// (TokenLexer.h) substitutes them into the body; records are recycled
// through the preprocessor's free list (Preprocessor.h).
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_LEX_MACROARGS_H
#define QUORL_LEX_MACROARGS_H

#include "basic/SourceLocation.h"
#include "basic/Token.h"
#include "support/ArrayRef.h"

#include <vector>

namespace quorl {

class MacroInfo;
class Preprocessor;

class MacroArgs {
public:
  /// A record for MI's call with the collected tokens, from the free list
  /// when one fits.
  static MacroArgs *create(const MacroInfo *MI,
                           oxil::ArrayRef<Token> UnexpArgTokens,
                           bool VarargsElided, Preprocessor &PP);
  /// Returns the record to the free list.
  void destroy(Preprocessor &PP);

  /// The number of tokens before the next end-of-file marker.
  static unsigned getArgLength(const Token *ArgPtr);
  const Token *getUnexpArgument(unsigned Arg) const;
  /// Whether some token of the argument names a macro.
  bool ArgNeedsPreexpansion(const Token *ArgTok, Preprocessor &PP) const;
  /// The argument fully expanded, ended by an end-of-file marker.
  const std::vector<Token> &getPreExpArgument(unsigned Arg, Preprocessor &PP);
  /// Whether a variadic macro got a non-empty variadic argument.
  bool invokedWithVariadicArgument(const MacroInfo *MI, Preprocessor &PP);
  bool isVarargsElidedUse() const { return VariadicOmitted; }
  unsigned getNumMacroArguments() const { return ParameterCount; }

  /// The string (or, with Charify, character) literal of the argument.
  static Token StringifyArgument(const Token *ArgToks, Preprocessor &PP,
                                 bool Charify, SourceLocation ExpansionLocStart,
                                 SourceLocation ExpansionLocEnd);

private:
  explicit MacroArgs(unsigned NumToks, bool VarargsElided, unsigned MacroArgs)
      : UnexpandedTokenCount(NumToks), VariadicOmitted(VarargsElided),
        ParameterCount(MacroArgs) {}
  ~MacroArgs() = default;

  const Token *tokens() const {
    return reinterpret_cast<const Token *>(this + 1);
  }

  unsigned UnexpandedTokenCount;
  bool VariadicOmitted;
  std::vector<std::vector<Token>> PreExpanded;
  MacroArgs *NextFree = nullptr;
  unsigned ParameterCount;

  friend class Preprocessor;
};

} // namespace quorl

#endif
