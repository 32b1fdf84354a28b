//===- LiteralSupport.h - Parsers of literal tokens --------------*- C++ -*-===//
//
// The parsers that turn the spelling of numeric, character and string
// literal tokens into values and diagnose malformed literals, for the
// preprocessor (Preprocessor.h). The lexer (Lexer.h) uses their rule of
// which user-defined suffixes are standard ones, and the expansion of
// universal character names in identifier-like text.
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_LEX_LITERALSUPPORT_H
#define QUORL_LEX_LITERALSUPPORT_H

#include "basic/SourceLocation.h"
#include "basic/Token.h"
#include "basic/TokenKinds.h"
#include "support/APInt.h"
#include "support/ArrayRef.h"
#include "support/SmallString.h"
#include "support/SmallVector.h"
#include "support/StringRef.h"

#include <cstdint>

namespace quorl {

class DiagnosticsEngine;
class LangOptions;
class Preprocessor;
class SourceManager;
class TargetInfo;

/// Appends Input to Buf with each universal character name (\\u and four
/// or \\U and eight hexadecimal digits) replaced by its UTF-8 encoding.
/// Input comes from tokens the lexer accepted, where every backslash starts
/// a complete name; the values are not checked here.
void expandUCNs(oxil::SmallVectorImpl<char> &Buf, oxil::StringRef Input);

/// The value and kind of one integer or floating literal.
class NumericLiteralParser {
public:
  enum CheckSeparatorKind { BeforeDigits, AfterDigits };

  NumericLiteralParser(oxil::StringRef TokSpelling, SourceLocation TokLoc,
                       Preprocessor &PP);

  bool isIntegerLiteral() const {
    return !HasPeriod && !HasExponent && !HasFixedPointSuffix;
  }
  bool isFloatingLiteral() const {
    return (HasPeriod || HasExponent) && !HasFixedPointSuffix;
  }
  bool isFixedPointLiteral() const { return HasFixedPointSuffix; }
  bool hasUDSuffix() const { return HasUserSuffix; }
  oxil::StringRef getUDSuffix() const { return UserSuffix; }
  unsigned getUDSuffixOffset() const {
    return static_cast<unsigned>(SuffixStart - TokenBegin);
  }
  unsigned getRadix() const { return Radix; }

  /// The integer value at Val's width; true when it did not fit.
  bool GetIntegerValue(oxil::APInt &Val);

  /// Whether Suffix may end a numeric literal as a user-defined suffix.
  static bool isValidUDSuffix(const LangOptions &LangOpts,
                              oxil::StringRef Suffix);

private:
  void parseNumberStartingWithZero(SourceLocation TokLoc);
  void parseDecimalOrOctalCommon(SourceLocation TokLoc);
  void checkSeparator(SourceLocation TokLoc, const char *Pos,
                      CheckSeparatorKind IsAfterDigits);
  const char *skipDigits(const char *Ptr) const;
  const char *skipHexDigits(const char *Ptr) const;
  const char *skipOctalDigits(const char *Ptr) const;
  const char *skipBinaryDigits(const char *Ptr) const;
  /// Whether [Start, End) holds a digit run (not empty, not a lone "'").
  static bool containsDigits(const char *Start, const char *End);
  SourceLocation locAt(SourceLocation TokLoc, const char *Pos) const;

  Preprocessor &PP;
  const char *const TokenBegin;
  const char *const TokenEnd;
  const char *DigitsStart;
  const char *SuffixStart;
  const char *Cursor;
  unsigned Radix = 0;
  bool HasExponent = false;
  bool HasPeriod = false;
  bool HasUserSuffix = false;
  bool HasFixedPointSuffix = false;
  oxil::SmallString<32> UserSuffix;

public:
  bool HadError : 1;
  bool IsUnsigned : 1;
  bool IsLong : 1;
  bool IsLongLong : 1;
  bool IsHalf : 1;
  bool IsFloat : 1;
  bool IsImaginary : 1;
  bool IsFloat16 : 1;
  bool IsFloat128 : 1;
  /// 0, or 8, 16, 32 or 64 for the i8 to i64 suffixes.
  uint8_t MicrosoftIntegerWidth = 0;
  bool IsFract : 1;
  bool IsAccum : 1;
};

/// The value of one character literal.
class CharLiteralParser {
public:
  CharLiteralParser(const char *Begin, const char *End, SourceLocation Loc,
                    Preprocessor &PP, tok::TokenKind Kind);

  bool hadError() const { return HadError; }
  bool isMultiChar() const { return IsMultiChar; }
  uint64_t getValue() const { return Value; }
  oxil::StringRef getUDSuffix() const { return UserSuffix; }
  unsigned getUDSuffixOffset() const { return UserSuffixOffset; }
  tok::TokenKind getKind() const { return Kind; }

private:
  uint64_t Value = 0;
  tok::TokenKind Kind;
  bool IsMultiChar = false;
  bool HadError = false;
  oxil::SmallString<32> UserSuffix;
  unsigned UserSuffixOffset = 0;
};

/// Adjacent string-literal tokens concatenated into one string of 1-, 2- or
/// 4-byte code units.
class StringLiteralParser {
public:
  /// Parses Tokens; with Complain false nothing is reported, but HadError
  /// is still set.
  StringLiteralParser(oxil::ArrayRef<Token> Tokens, Preprocessor &PP,
                      bool Complain = true);
  /// Parses Tokens outside a preprocessor (as for module maps); reports to
  /// Diags unless it is null.
  StringLiteralParser(oxil::ArrayRef<Token> Tokens, const SourceManager &SM,
                      const LangOptions &Features, const TargetInfo &Target,
                      DiagnosticsEngine *Diags = nullptr);

  bool hadError() const { return HadError; }
  bool isPascal() const { return Pascal; }
  tok::TokenKind getKind() const { return Kind; }
  unsigned getCharByteWidth() const { return UnitBytes; }
  /// The result's bytes, without a terminator.
  oxil::StringRef GetString() const {
    return oxil::StringRef(ResultBuffer.data(), GetStringLength());
  }
  unsigned GetStringLength() const {
    return static_cast<unsigned>(ResultPtr - ResultBuffer.data());
  }
  unsigned GetNumStringChars() const { return GetStringLength() / UnitBytes; }
  oxil::StringRef getUDSuffix() const { return UserSuffix; }
  unsigned getUDSuffixToken() const { return UserSuffixToken; }
  unsigned getUDSuffixOffset() const { return UserSuffixOffset; }

  /// Records a string token that could not be read.
  void DiagnoseLexingError(SourceLocation Loc);

  /// Whether Suffix may end a string literal as a user-defined suffix.
  static bool isValidUDSuffix(const LangOptions &LangOpts,
                              oxil::StringRef Suffix);

private:
  void init(oxil::ArrayRef<Token> Tokens);
  /// Copies UTF-8 text converted to the unit width; true on an error.
  bool CopyStringFragment(const Token &Tok, const char *TokBegin,
                          oxil::StringRef Fragment);
  bool isPlain() const {
    return Kind == tok::string_literal || Kind == tok::utf8_string_literal;
  }

  const SourceManager &SM;
  const LangOptions &Features;
  const TargetInfo &Target;
  DiagnosticsEngine *Diags;
  unsigned LongestPiece = 0;
  unsigned ResultBound = 0;
  unsigned UnitBytes = 1;
  tok::TokenKind Kind = tok::unknown;
  oxil::SmallString<512> ResultBuffer;
  char *ResultPtr = nullptr;
  oxil::SmallString<32> UserSuffix;
  unsigned UserSuffixToken = 0;
  unsigned UserSuffixOffset = 0;
  bool HadError = false;
  bool Pascal = false;
};

} // namespace quorl

#endif
