//===- LexerQueriesTest.cpp - Questions about single tokens ---------------===//

#include "LexerTestSupport.h"

#include "basic/SourceManager.h"
#include "basic/SourceManagerForFile.h"

#include "gtest/gtest.h"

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
