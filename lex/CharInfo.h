//===- CharInfo.h - Character classes of the lexer ---------------*- C++ -*-===//
//
// The class of every byte as the lexer sees it: whitespace, digits, letters,
// punctuation. Each token rule of Lexer.cpp asks these predicates instead of
// comparing bytes one by one. Bytes 128 and up have no class; the lexer
// decodes them as UTF-8 (UnicodeCharSets.h).
//
//===----------------------------------------------------------------------===//

#ifndef QUORL_LEX_CHARINFO_H
#define QUORL_LEX_CHARINFO_H

#include <cstdint>

namespace quorl {
namespace charinfo {

/// The class bits of one byte.
enum : uint16_t {
  HorizontalWhitespace = 0x001,    // tab, vertical tab, form feed
  VerticalWhitespace = 0x002,      // line feed, carriage return
  Space = 0x004,                   // the space byte
  Digit = 0x008,                   // 0-9
  HexLetter = 0x010,               // a-f and A-F, beside their case bit
  Upper = 0x020,                   // A-Z
  Lower = 0x040,                   // a-z
  Underscore = 0x080,              // _
  Period = 0x100,                  // .
  RawDelimiterPunctuation = 0x200, // punctuation allowed in raw delimiters
  OtherPunctuation = 0x400,        // $ ( ) @ \ `
};

/// The classes of all 256 byte values.
extern const uint16_t InfoTable[256];

} // namespace charinfo

inline bool isASCII(char C) { return static_cast<unsigned char>(C) <= 127; }

inline uint16_t charClass(char C) {
  return charinfo::InfoTable[static_cast<unsigned char>(C)];
}

/// Any whitespace byte: horizontal, vertical or space.
inline bool isWhitespace(char C) { return (charClass(C) & 0x007) != 0; }

/// Tab, vertical tab, form feed or space.
inline bool isHorizontalWhitespace(char C) {
  return (charClass(C) & 0x005) != 0;
}

/// A blank inside a line as the formatter's text rules see it: space, tab,
/// vertical tab, form feed, and carriage return (a CR-LF line end leaves a
/// CR before the line feed).
inline bool isHorizontalBlank(char C) {
  return isHorizontalWhitespace(C) || C == '\r';
}

/// Line feed or carriage return.
inline bool isVerticalWhitespace(char C) {
  return (charClass(C) & charinfo::VerticalWhitespace) != 0;
}

inline bool isDigit(char C) { return (charClass(C) & charinfo::Digit) != 0; }

inline bool isLetter(char C) { return (charClass(C) & 0x060) != 0; }

/// 0-9, a-f, A-F.
inline bool isHexDigit(char C) {
  return (charClass(C) & (charinfo::Digit | charinfo::HexLetter)) != 0;
}

/// A-Z.
inline bool isUppercase(char C) {
  return (charClass(C) & charinfo::Upper) != 0;
}

/// A-Z, a-z.
inline bool isLowercase(char C) {
  return (charClass(C) & charinfo::Lower) != 0;
}

/// A letter or a digit.
inline bool isAlphanumeric(char C) { return (charClass(C) & 0x068) != 0; }

/// Every printable ASCII byte but letters, digits and space.
inline bool isPunctuation(char C) { return (charClass(C) & 0x780) != 0; }

/// Printable ASCII: letters, digits, punctuation and space.
inline bool isPrintable(char C) { return (charClass(C) & 0x7FC) != 0; }

/// A byte that may continue an identifier: digit, letter, "_", and "$" when
/// AllowDollar is set.
inline bool isIdentifierBody(char C, bool AllowDollar = false) {
  if (charClass(C) & 0x0E8)
    return true;
  return AllowDollar && C == '$';
}

/// A byte that may start an identifier: letter or "_".
inline bool isIdentifierHead(char C) { return (charClass(C) & 0x0E0) != 0; }

/// A byte that continues a preprocessing number: digit, letter, "_", ".".
inline bool isPreprocessingNumberBody(char C) {
  return (charClass(C) & 0x1E8) != 0;
}

/// A byte allowed in the delimiter of a raw string literal.
inline bool isRawStringDelimBody(char C) {
  return (charClass(C) & 0x3E8) != 0;
}

} // namespace quorl

#endif
