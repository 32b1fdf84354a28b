//===- StringExtras.h - Free helpers on text --------------------*- C++ -*-===//
//
// ASCII character classes and case mapping, digit conversion, number to
// text conversion, joining, and the tokenizing helpers getToken and
// SplitString. The view they work on is in StringRef.h.
//
//===----------------------------------------------------------------------===//

#ifndef OXIL_SUPPORT_STRINGEXTRAS_H
#define OXIL_SUPPORT_STRINGEXTRAS_H

#include "support/StringRef.h"

#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

namespace oxil {

template <typename T> class SmallVectorImpl;

/// The hexadecimal digit of X (0 to 15), upper or lower case.
inline char hexdigit(unsigned X, bool LowerCase = false) {
  const char HexChar = LowerCase ? 'a' : 'A';
  return X < 10 ? static_cast<char>('0' + X) : static_cast<char>(HexChar + X - 10);
}

/// The value of a hexadecimal digit, or ~0U when C is none.
inline unsigned hexDigitValue(char C) {
  if (C >= '0' && C <= '9')
    return C - '0';
  if (C >= 'a' && C <= 'f')
    return C - 'a' + 10U;
  if (C >= 'A' && C <= 'F')
    return C - 'A' + 10U;
  return ~0U;
}

/// ASCII classes; bytes 0x80 to 0xFF belong to none of them.
inline bool isDigit(char C) { return C >= '0' && C <= '9'; }
inline bool isHexDigit(char C) { return hexDigitValue(C) != ~0U; }
inline bool isLower(char C) { return 'a' <= C && C <= 'z'; }
inline bool isUpper(char C) { return 'A' <= C && C <= 'Z'; }
inline bool isAlpha(char C) { return isLower(C) || isUpper(C); }
inline bool isAlnum(char C) { return isAlpha(C) || isDigit(C); }
inline bool isASCII(char C) { return static_cast<unsigned char>(C) <= 127; }
/// Printable ASCII: space (0x20) to '~' (0x7E).
inline bool isPrint(char C) {
  unsigned char UC = static_cast<unsigned char>(C);
  return (0x20 <= UC) && (UC <= 0x7E);
}
/// Space, tab, newline, vertical tab, form feed, carriage return.
inline bool isSpace(char C) {
  return C == ' ' || C == '\f' || C == '\n' || C == '\r' || C == '\t' ||
         C == '\v';
}

/// Maps 'A'..'Z' to 'a'..'z'; every other byte is returned unchanged.
inline char toLower(char C) {
  if (isUpper(C))
    return static_cast<char>(C - 'A' + 'a');
  return C;
}

/// Maps 'a'..'z' to 'A'..'Z'; every other byte is returned unchanged.
inline char toUpper(char C) {
  if (isLower(C))
    return static_cast<char>(C - 'a' + 'A');
  return C;
}

/// The decimal text of X, with a leading '-' when IsNeg.
inline std::string utostr(uint64_t X, bool IsNeg = false) {
  char Buffer[21];
  char *BufPtr = std::end(Buffer);
  if (X == 0)
    *--BufPtr = '0';
  while (X) {
    *--BufPtr = static_cast<char>('0' + X % 10);
    X /= 10;
  }
  if (IsNeg)
    *--BufPtr = '-';
  return std::string(BufPtr, std::end(Buffer));
}

/// The decimal text of a signed value.
inline std::string itostr(int64_t X) {
  if (X < 0)
    return utostr(static_cast<uint64_t>(0) - static_cast<uint64_t>(X), true);
  return utostr(static_cast<uint64_t>(X));
}

/// The hexadecimal text of X without prefix.
inline std::string utohexstr(uint64_t X, bool LowerCase = false) {
  char Buffer[17];
  char *BufPtr = std::end(Buffer);
  if (X == 0)
    *--BufPtr = '0';
  while (X) {
    *--BufPtr = hexdigit(static_cast<unsigned>(X & 15), LowerCase);
    X >>= 4;
  }
  return std::string(BufPtr, std::end(Buffer));
}

/// The first token of Source after skipping leading delimiters, and the
/// rest that follows it.
std::pair<StringRef, StringRef> getToken(StringRef Source,
                                         StringRef Delimiters = " \t\n\v\f\r");

/// Appends every non-empty token of Source to OutFragments; runs of
/// delimiters never give empty tokens.
void SplitString(StringRef Source, SmallVectorImpl<StringRef> &OutFragments,
                 StringRef Delimiters = " \t\n\v\f\r");

/// Joins the texts of [Begin, End) with Separator between them.
template <typename IteratorT>
inline std::string join(IteratorT Begin, IteratorT End, StringRef Separator) {
  std::string S;
  if (Begin == End)
    return S;
  size_t Len = (std::distance(Begin, End) - 1) * Separator.size();
  for (IteratorT I = Begin; I != End; ++I)
    Len += StringRef(*I).size();
  S.reserve(Len);
  S += StringRef(*Begin);
  while (++Begin != End) {
    S += Separator;
    S += StringRef(*Begin);
  }
  return S;
}

template <typename Range>
inline std::string join(Range &&R, StringRef Separator) {
  return join(std::begin(R), std::end(R), Separator);
}

} // namespace oxil

#endif // OXIL_SUPPORT_STRINGEXTRAS_H
