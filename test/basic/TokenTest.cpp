/*
 * Checks how a token's fields read back depending on its kind: an ordinary token's end follows
 * from its length, an annotation's from a recorded end location, and identifier info is null for
 * literals. The tests build their tokens through makeToken and then change or query them through
 * the public accessors.
 */
#include "basic/Token.h"

#include <gtest/gtest.h>

using namespace quorl;

namespace {

// Len is a length for ordinary kinds and a raw end location for annotations. The order matters:
// startToken wipes the fields, and the kind must be set before isAnnotation can choose the setter.
Token makeToken(tok::TokenKind K, unsigned Loc, unsigned Len) {
  Token T;
  T.startToken();
  T.setKind(K);
  T.setLocation(SourceLocation::getFromRawEncoding(Loc));
  if (T.isAnnotation())
    T.setAnnotationEndLoc(SourceLocation::getFromRawEncoding(Len));
  else
    T.setLength(Len);
  return T;
}

TEST(TokenTest, StartTokenResetsEverything) {
  Token T = makeToken(tok::identifier, 40, 3);
  T.setFlag(Token::AtLineStart);
  T.setFlag(Token::Replayed);
  // The test needs only a non-null address for the reset to clear; nothing may read an
  // IdentifierInfo through it.
  int Dummy;
  T.setIdentifierInfo(reinterpret_cast<IdentifierInfo *>(&Dummy));
  T.startToken();
  EXPECT_TRUE(T.is(tok::unknown));
  EXPECT_EQ(0u, T.getFlags());
  EXPECT_TRUE(T.getLocation().isInvalid());
  EXPECT_EQ(0u, T.getLength());
  EXPECT_EQ(0u, T.getEndLoc().getRawEncoding());
  EXPECT_EQ(nullptr, T.getIdentifierInfo());
}

TEST(TokenTest, EndLoc) {
  struct Row {
    tok::TokenKind Kind;
    unsigned Loc, LenOrEnd, End;
  };
  // Ordinary kinds add, 10 + 4 = 14; annotations do not, so 50 with 90 ends at 90, not 140.
  const Row Rows[] = {
      {tok::identifier, 10, 4, 14},
      {tok::end_of_file, 30, 0, 30},
      {tok::annotation_module_begin, 50, 0, 50},  // no end recorded
      {tok::annotation_module_begin, 50, 90, 90}, // recorded end wins
      {tok::annotation_module_end, 90, 20, 20},   // whatever the location
  };
  for (const Row &R : Rows) {
    Token T = makeToken(R.Kind, R.Loc, R.LenOrEnd);
    EXPECT_EQ(R.End, T.getEndLoc().getRawEncoding())
        << tok::getTokenName(R.Kind) << " at " << R.Loc;
  }
}

TEST(TokenTest, Flags) {
  Token T = makeToken(tok::identifier, 2, 1);
  T.setFlag(Token::SpaceBefore);
  // A combined mask changes its own bits and keeps the rest: 0x421 joins 0x002, and clearing 0x401
  // later leaves 0x022.
  T.setFlagValue(Token::AtLineStart | Token::HasUserSuffix |
                     Token::EditorPlaceholder,
                 true);
  EXPECT_EQ(0x002u | 0x001u | 0x020u | 0x400u, T.getFlags());
  EXPECT_TRUE(T.isAtStartOfLine());
  EXPECT_TRUE(T.hasUDSuffix());
  EXPECT_TRUE(T.isEditorPlaceholder());
  T.setFlagValue(Token::AtLineStart | Token::EditorPlaceholder, false);
  EXPECT_EQ(0x002u | 0x020u, T.getFlags());
  T.clearFlag(Token::SpaceBefore);
  EXPECT_FALSE(T.hasLeadingSpace());
  EXPECT_EQ(0x020u, T.getFlags());
}

TEST(TokenTest, KindTests) {
  Token T = makeToken(tok::comma, 2, 1);
  EXPECT_TRUE(T.is(tok::comma));
  EXPECT_TRUE(T.isNot(tok::semicolon));
  EXPECT_TRUE(T.isOneOf(tok::semicolon, tok::comma));
  EXPECT_TRUE(T.isOneOf(tok::semicolon, tok::colon, tok::period, tok::comma));
  EXPECT_FALSE(T.isOneOf(tok::semicolon, tok::colon, tok::period));
  EXPECT_FALSE(T.isAnyIdentifier());
}

TEST(TokenTest, IdentifierInfoOfLiteralsIsEmpty) {
  const char Text[] = "<a.h>";
  Token T = makeToken(tok::header_name, 2, 5);
  T.setLiteralData(Text);
  EXPECT_EQ(nullptr, T.getIdentifierInfo());
  // Compares addresses, not characters: the token must hand back the very pointer it was given.
  EXPECT_EQ(Text, T.getLiteralData());
  Token E = makeToken(tok::end_of_file, 7, 0);
  EXPECT_EQ(nullptr, E.getIdentifierInfo());
}

} // namespace
