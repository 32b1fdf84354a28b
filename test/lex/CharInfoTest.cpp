//===- CharInfoTest.cpp - Character classes of the lexer ------------------===//

#include "lex/CharInfo.h"

#include "gtest/gtest.h"

#include <cstring>

using namespace quorl;

namespace {

// The classes of every byte, written out from their descriptions and
// checked against the table byte by byte.
uint16_t expectedClass(int C) {
  using namespace charinfo;
  // The classes are tested as disjoint cases, so each byte leaves at the first match. A newline or
  // carriage return counts as vertical and not as horizontal whitespace, and the space has a class
  // of its own.
  if (C == '\t' || C == '\v' || C == '\f')
    return HorizontalWhitespace;
  if (C == '\n' || C == '\r')
    return VerticalWhitespace;
  if (C == ' ')
    return Space;
  if (C >= '0' && C <= '9')
    return Digit;
  // Letters up to F carry a second bit: 'C' gives Upper | HexLetter, 'G' gives Upper alone.
  if (C >= 'A' && C <= 'Z')
    return Upper | (C <= 'F' ? HexLetter : 0);
  if (C >= 'a' && C <= 'z')
    return Lower | (C <= 'f' ? HexLetter : 0);
  if (C == '_')
    return Underscore;
  if (C == '.')
    return Period;
  // strchr also finds the terminating null of its string, so without the C != 0 test byte 0 would
  // be classed as punctuation.
  if (C != 0 && std::strchr("!\"#%&'*+,-/:;<=>?[]^{}~|", C))
    return RawDelimiterPunctuation;
  if (C != 0 && std::strchr("$()@\\`", C))
    return OtherPunctuation;
  // What is left has no class: null, the remaining control characters and the bytes from 0x7F up.
  return 0;
}

TEST(CharInfoTest, EveryByte) {
  for (int C = 0; C != 256; ++C)
    EXPECT_EQ(expectedClass(C), charinfo::InfoTable[C]) << "byte " << C;
}

// The formatter's classes, each checked over all 256 bytes against its
// description.
TEST(CharInfoTest, FormatterClasses) {
  for (int I = 0; I != 256; ++I) {
    // Where plain char is signed, bytes from 128 up become negative here, so the predicates are
    // also checked with negative arguments.
    char C = static_cast<char>(I);
    bool Letter = (I >= 'a' && I <= 'z') || (I >= 'A' && I <= 'Z');
    bool Digit = I >= '0' && I <= '9';
    bool Printable = I >= 0x20 && I < 0x7F;
    EXPECT_EQ(Digit || (I >= 'a' && I <= 'f') || (I >= 'A' && I <= 'F'),
              isHexDigit(C)) << I;
    EXPECT_EQ(I >= 'A' && I <= 'Z', isUppercase(C)) << I;
    EXPECT_EQ(I >= 'a' && I <= 'z', isLowercase(C)) << I;
    EXPECT_EQ(Letter || Digit, isAlphanumeric(C)) << I;
    // That leaves 95 printable characters less 62 letters and digits and the space, or 32
    // characters.
    EXPECT_EQ(Printable && !Letter && !Digit && I != ' ', isPunctuation(C))
        << I;
    EXPECT_EQ(Printable, isPrintable(C)) << I;
    // Unlike the horizontal class of the table, this predicate takes '\r' as well; '\n' stays out.
    EXPECT_EQ(I == ' ' || I == '\t' || I == '\v' || I == '\f' || I == '\r',
              isHorizontalBlank(C)) << I;
  }
}

TEST(CharInfoTest, Predicates) {
  struct Row {
    char C;
    bool Whitespace, Horizontal, IdBody, IdHead, NumberBody, RawDelim;
  } Rows[] = {
      {' ', true, true, false, false, false, false},
      {'\f', true, true, false, false, false, false},
      {'\n', true, false, false, false, false, false},
      {'\0', false, false, false, false, false, false},
      {'7', false, false, true, false, true, true},
      {'q', false, false, true, true, true, true},
      {'_', false, false, true, true, true, true},
      {'.', false, false, false, false, true, true},
      {'$', false, false, false, false, false, false},
      {'(', false, false, false, false, false, false},
      {'~', false, false, false, false, false, true},
      {'\\', false, false, false, false, false, false},
      {'\xC3', false, false, false, false, false, false},
  };
  for (const Row &R : Rows) {
    // Going through unsigned char makes a failing '\xC3' row print 195 instead of a negative
    // number.
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(R.C)));
    EXPECT_EQ(R.Whitespace, isWhitespace(R.C));
    EXPECT_EQ(R.Horizontal, isHorizontalWhitespace(R.C));
    EXPECT_EQ(R.IdBody, isIdentifierBody(R.C));
    EXPECT_EQ(R.IdHead, isIdentifierHead(R.C));
    EXPECT_EQ(R.NumberBody, isPreprocessingNumberBody(R.C));
    EXPECT_EQ(R.RawDelim, isRawStringDelimBody(R.C));
  }
  // The same character is false in the table above, so the flag alone makes the difference.
  EXPECT_TRUE(isIdentifierBody('$', /*AllowDollar=*/true));
}

} // namespace
