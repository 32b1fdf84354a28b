//===- LexerQueriesTest.cpp - Questions about single tokens ---------------===//

#include "LexerTestSupport.h"

#include "basic/IdentifierTable.h"
#include "basic/SourceManager.h"
#include "basic/SourceManagerForFile.h"
#include "lex/LiteralSupport.h"
#include "support/SmallString.h"

#include "gtest/gtest.h"

#include <vector>

using namespace quorl;
using namespace quorl::lextest;

namespace {

class LexerQueriesTest : public ::testing::Test {
protected:
  void load(const std::string &Text) {
    // The bundle views the text; keep it alive.
    Bundle.reset();
    Content = Text;
    Bundle.reset(new SourceManagerForFile("test.cpp", Content));
    SM = &Bundle->get();
    FID = SM->getMainFileID();
    Start = SM->getLocForStartOfFile(FID);
  }
  SourceLocation at(unsigned Offset) const {
    return Start.getLocWithOffset(static_cast<int32_t>(Offset));
  }

  std::string Content;
  std::unique_ptr<SourceManagerForFile> Bundle;
  SourceManager *SM = nullptr;
  FileID FID;
  SourceLocation Start;
};

TEST_F(LexerQueriesTest, MeasureTokenLength) {
  load("int  foo = 0x1f; // note\n\"s\\\"\" 'c' /* b */\n");
  LangOptions LO = makeOptions(CXX17);
  struct Row {
    unsigned Offset;
    unsigned Length;
  } Rows[] = {
      {0, 3},  // int
      {1, 2},  // nt: lexing starts where asked
      {3, 0},  // whitespace
      {5, 3},  // foo
      {11, 4}, // 0x1f
      {15, 1}, // ;
      {17, 7}, // the line comment without its newline
      {25, 5}, // "s\""
      {31, 3}, // 'c'
      {35, 7}, // the block comment
      {43, 0}, // the end of the buffer
  };
  for (const Row &R : Rows)
    EXPECT_EQ(R.Length, Lexer::MeasureTokenLength(at(R.Offset), *SM, LO))
        << "offset " << R.Offset;
  EXPECT_EQ(0u, Lexer::MeasureTokenLength(SourceLocation(), *SM, LO));
}

TEST_F(LexerQueriesTest, GetRawToken) {
  load("a  b");
  LangOptions LO = makeOptions(CXX17);
  Token T;
  EXPECT_FALSE(Lexer::getRawToken(at(3), T, *SM, LO));
  EXPECT_TRUE(T.is(tok::raw_identifier));
  EXPECT_EQ(at(3), T.getLocation());
  EXPECT_TRUE(Lexer::getRawToken(at(1), T, *SM, LO));
  // Ignoring whitespace lexes from there, with whitespace skipped.
  EXPECT_FALSE(Lexer::getRawToken(at(1), T, *SM, LO, /*IgnoreWhiteSpace=*/true));
  EXPECT_TRUE(T.is(tok::raw_identifier));
  EXPECT_EQ(at(3), T.getLocation());
}

TEST_F(LexerQueriesTest, GetSpelling) {
  struct Row {
    std::string Text;
    unsigned Mods;
    std::string Spelling;
  } Rows[] = {
      {"ab\\\ncd", None, "abcd"},
      {"ab\\  \r\ncd", None, "abcd"},
      // The body of a raw string keeps its splices; its prefix does not.
      {"R\\\n\"(a\\\nb)\"", None, "R\"(a\\\nb)\""},
      {"u8\\\nR\"x(?\?/\n)x\"_s\\\nv", Trigraphs, "u8R\"x(?\?/\n)x\"_sv"},
      // Without a splice the bytes stand, trigraphs included.
      {"\"?\?=\"", None, "\"?\?=\""},
      {"?\?=\\\n", Trigraphs, "#"},
      {"\"a\\\nb\"", None, "\"ab\""},
  };
  for (const Row &R : Rows) {
    load(R.Text);
    LangOptions LO = makeOptions(CXX17, R.Mods);
    Token T;
    ASSERT_FALSE(Lexer::getRawToken(at(0), T, *SM, LO)) << escape(R.Text);
    bool Invalid = true;
    EXPECT_EQ(R.Spelling, Lexer::getSpelling(T, *SM, LO, &Invalid))
        << escape(R.Text);
    EXPECT_FALSE(Invalid);
    // The buffer forms agree; they copy only what needed cleaning.
    std::vector<char> Room(T.getLength());
    const char *Ptr = Room.data();
    unsigned Length = Lexer::getSpelling(T, Ptr, *SM, LO, &Invalid);
    EXPECT_EQ(R.Spelling, std::string(Ptr, Length)) << escape(R.Text);
    EXPECT_EQ(T.needsCleaning() ? Room.data() : Content.data(), Ptr);
    oxil::SmallString<16> Small;
    EXPECT_EQ(R.Spelling,
              Lexer::getSpelling(T, Small, *SM, LO, &Invalid).str());
    EXPECT_FALSE(Invalid);
  }
}

TEST_F(LexerQueriesTest, SpellingFromWhereTheTokenKeepsIt) {
  load("name \"lit\" ?\\\nx");
  LangOptions LO = makeOptions(CXX17);
  IdentifierTable Table;
  Token T;
  const char *Ptr = nullptr;
  // An identifier entry answers from the table.
  ASSERT_FALSE(Lexer::getRawToken(at(0), T, *SM, LO));
  IdentifierInfo &II = Table.get("name");
  T.setIdentifierInfo(&II);
  T.setKind(tok::identifier);
  EXPECT_EQ(4u, Lexer::getSpelling(T, Ptr, *SM, LO));
  EXPECT_EQ(II.getNameStart(), Ptr);
  // A literal and a raw identifier use their text in place.
  ASSERT_FALSE(Lexer::getRawToken(at(5), T, *SM, LO));
  ASSERT_TRUE(T.isLiteral());
  EXPECT_EQ(5u, Lexer::getSpelling(T, Ptr, *SM, LO));
  EXPECT_EQ(Content.data() + 5, Ptr);
  // A location that cannot be read gives nothing and says so.
  Token Bad;
  Bad.startToken();
  Bad.setKind(tok::question);
  Bad.setLength(1);
  bool Invalid = false;
  EXPECT_EQ(0u, Lexer::getSpelling(Bad, Ptr, *SM, LO, &Invalid));
  EXPECT_TRUE(Invalid);
  EXPECT_EQ("", Lexer::getSpelling(Bad, *SM, LO, &Invalid));
}

TEST_F(LexerQueriesTest, LocForEndOfToken) {
  load("int foo;\n#define M x+1\nM(y)\n");
  LangOptions LO = makeOptions(CXX17);
  struct Row {
    unsigned Offset, Skip, End;
  } Rows[] = {
      {0, 0, 3}, {4, 0, 7}, {4, 1, 6}, {4, 3, 4}, {4, 9, 4}, {7, 0, 8},
      {3, 0, 3}, // whitespace has no length
  };
  for (const Row &R : Rows)
    EXPECT_EQ(at(R.End), Lexer::getLocForEndOfToken(at(R.Offset), R.Skip,
                                                    *SM, LO))
        << R.Offset << "-" << R.Skip;
  EXPECT_TRUE(
      Lexer::getLocForEndOfToken(SourceLocation(), 0, *SM, LO).isInvalid());

  // "x+1" expanded for "M(y)": only its last token reaches out of the
  // expansion, to just past the use's ")".
  SourceLocation Exp = SM->createExpansionLoc(at(19), at(23), at(26), 3);
  EXPECT_EQ(at(27), Lexer::getLocForEndOfToken(Exp.getLocWithOffset(2), 0,
                                               *SM, LO));
  EXPECT_TRUE(Lexer::getLocForEndOfToken(Exp.getLocWithOffset(2), 1, *SM, LO)
                  .isInvalid());
  EXPECT_TRUE(Lexer::getLocForEndOfToken(Exp, 0, *SM, LO).isInvalid());
  SourceLocation End;
  EXPECT_TRUE(Lexer::isAtEndOfMacroExpansion(Exp.getLocWithOffset(2), *SM, LO,
                                             &End));
  EXPECT_EQ(at(26), End);
  EXPECT_FALSE(Lexer::isAtEndOfMacroExpansion(Exp.getLocWithOffset(1), *SM,
                                              LO));
}

TEST_F(LexerQueriesTest, AdvanceToTokenCharacter) {
  struct Row {
    std::string Text;
    unsigned Mods, CharNo, Offset;
  } Rows[] = {
      {"abc", None, 0, 0},
      {"abc", None, 2, 2},
      // A splice is stepped over, also where the count lands on it.
      {"ab\\\ncd", None, 2, 4},
      {"ab\\\ncd", None, 3, 5},
      {"a\\  \r\nb\\\nc", None, 1, 6},
      {"a\\  \r\nb\\\nc", None, 2, 9},
      {"\\\nab", None, 0, 2},
      // A trigraph is one character when replaced, three otherwise.
      {"a?\?=b", Trigraphs, 2, 4},
      {"a?\?=b", None, 2, 2},
      {"a?\?/\nb", Trigraphs, 1, 5},
  };
  for (const Row &R : Rows) {
    load(R.Text);
    LangOptions LO = makeOptions(CXX17, R.Mods);
    EXPECT_EQ(at(R.Offset),
              Lexer::AdvanceToTokenCharacter(at(0), R.CharNo, *SM, LO))
        << escape(R.Text) << " character " << R.CharNo;
  }
}

TEST(LexerStringifyTest, Escapes) {
  struct Row {
    std::string In;
    bool Charify;
    std::string Out;
  } Rows[] = {
      {"plain", false, "plain"},
      {"a\"b\\c'd", false, "a\\\"b\\\\c'd"},
      {"a\"b\\c'd", true, "a\"b\\\\c\\'d"},
      // Every line break, of one byte or a pair, becomes one escape.
      {"1\n2\r3\r\n4\n\r5\n\n6", false, "1\\n2\\n3\\n4\\n5\\n\\n6"},
      {"\r\r", false, "\\n\\n"},
      {"", false, ""},
  };
  for (const Row &R : Rows) {
    EXPECT_EQ(R.Out, Lexer::Stringify(R.In, R.Charify)) << escape(R.In);
    if (!R.Charify) {
      oxil::SmallString<8> InPlace(R.In.begin(), R.In.end());
      Lexer::Stringify(InPlace);
      EXPECT_EQ(R.Out, InPlace.str().str()) << escape(R.In);
    }
  }
}

TEST(ExpandUCNsTest, Encodes) {
  struct Row {
    std::string In, Out;
  } Rows[] = {
      {"abc", "abc"},
      {"\\u00e9t\\u00E9", "\xC3\xA9t\xC3\xA9"},
      {"_\\U0001F600_", "_\xF0\x9F\x98\x80_"},
      {"x\\u20ac", "x\xE2\x82\xAC"},
      {"\\u0041", "A"},
  };
  for (const Row &R : Rows) {
    oxil::SmallString<16> Buf("kept:");
    expandUCNs(Buf, R.In);
    EXPECT_EQ("kept:" + R.Out, Buf.str().str()) << escape(R.In);
  }
}

TEST_F(LexerQueriesTest, LexerOverAFile) {
  load("x y");
  Lexer L(FID, *SM->getBuffer(FID), *SM, makeOptions(CXX17));
  Token T;
  L.LexFromRawLexer(T);
  EXPECT_EQ(Start, T.getLocation());
  L.LexFromRawLexer(T);
  EXPECT_EQ(at(2), T.getLocation());
  EXPECT_TRUE(T.hasLeadingSpace());
  EXPECT_EQ(at(2), Lexer::makeCharRange(L, L.getBufferStart() + 2,
                                        L.getBufferEnd())
                       .getBegin());
  EXPECT_EQ(at(3), L.getSourceLocation());
}

} // namespace
