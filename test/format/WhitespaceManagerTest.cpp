//===- WhitespaceManagerTest.cpp - Whitespace changes and replacements ----===//
//
// Hand-built tokens over a small buffer: the whitespace manager's rendering
// of newlines, escaped newlines and indentation, the replacements it keeps,
// and the line-break information it computes.
//
//===----------------------------------------------------------------------===//

#include "format/WhitespaceManager.h"

#include "basic/SourceManager.h"
#include "basic/SourceManagerForFile.h"
#include "format/FormatStyle.h"
#include "format/FormatToken.h"
#include "tooling/ApplyReplacements.h"

#include "gtest/gtest.h"

#include <deque>
#include <memory>
#include <string>

using namespace quorl;
using namespace quorl::format;
using oxil::StringRef;

namespace {

class WhitespaceManagerTest : public ::testing::Test {
protected:
  WhitespaceManagerTest()
      : Style(getOXILStyle(FormatStyle::LanguageKind::Cpp)) {
    // These tests look at one change's rendering; the alignment passes
    // have golden cases of their own (test/format/cpp/align-*).
    Style.AlignTrailingComments = false;
    Style.AlignEscapedNewlines =
        FormatStyle::EscapedNewlineAlignmentStyle::DontAlign;
  }

  /// Sets the buffer; every token is then cut out of it by position.
  void setCode(StringRef Text) {
    Code = Text.str();
    Tokens.clear();
    Source = std::make_unique<SourceManagerForFile>("test.cpp", Code);
    SM = &Source->get();
    Start = SM->getLocForStartOfFile(SM->getMainFileID());
  }

  /// A token whose whitespace runs from WhitespaceBegin to TokenBegin and
  /// whose text is Length bytes from TokenBegin.
  FormatToken &token(unsigned WhitespaceBegin, unsigned TokenBegin,
                     unsigned Length, tok::TokenKind Kind = tok::identifier) {
    Tokens.emplace_back();
    FormatToken &Tok = Tokens.back();
    Tok.Tok.startToken();
    Tok.Tok.setKind(Kind);
    Tok.Tok.setLocation(Start.getLocWithOffset(TokenBegin));
    Tok.Tok.setLength(Length);
    Tok.WhitespaceRange = SourceRange(Start.getLocWithOffset(WhitespaceBegin),
                                      Start.getLocWithOffset(TokenBegin));
    Tok.TokenText = StringRef(Code).substr(TokenBegin, Length);
    Tok.IsFirst = WhitespaceBegin == 0;
    return Tok;
  }

  WhitespaceManager &manager(bool UseCRLF = false) {
    Whitespaces = std::make_unique<WhitespaceManager>(*SM, Style, UseCRLF);
    return *Whitespaces;
  }

  std::string apply(const tooling::Replacements &Replaces) {
    oxil::Expected<std::string> Result =
        tooling::applyAllReplacements(Code, Replaces);
    EXPECT_TRUE(static_cast<bool>(Result));
    if (!Result) {
      oxil::consumeError(Result.takeError());
      return "<failed>";
    }
    return *Result;
  }

  FormatStyle Style;
  std::string Code;
  std::unique_ptr<SourceManagerForFile> Source;
  SourceManager *SM = nullptr;
  SourceLocation Start;
  std::deque<FormatToken> Tokens; // stable addresses
  std::unique_ptr<WhitespaceManager> Whitespaces;
};

TEST_F(WhitespaceManagerTest, WhitespaceThatIsAlreadyRightMakesNoReplacement) {
  setCode("a;\n  b;");
  FormatToken &A = token(0, 0, 1);
  FormatToken &Semi1 = token(1, 1, 1, tok::semicolon);
  FormatToken &B = token(2, 5, 1);
  FormatToken &Semi2 = token(6, 6, 1, tok::semicolon);
  WhitespaceManager &W = manager();
  W.replaceWhitespace(A, 0, 0, 0);
  W.replaceWhitespace(Semi1, 0, 0, 1);
  W.replaceWhitespace(B, 1, 2, 2);
  W.replaceWhitespace(Semi2, 0, 0, 3);
  EXPECT_TRUE(W.generateReplacements().empty());
  EXPECT_EQ(FormatDecision::Break, B.Decision);
  EXPECT_EQ(FormatDecision::Continue, Semi2.Decision);
}

TEST_F(WhitespaceManagerTest, NewlinesFollowTheLineEnding) {
  struct Case {
    bool UseCRLF;
    unsigned Newlines;
    unsigned Spaces;
    const char *Expected;
  } Cases[] = {
      {false, 1, 0, "a;\nb;"},
      {false, 2, 4, "a;\n\n    b;"},
      {true, 2, 4, "a;\r\n\r\n    b;"},
      {true, 0, 1, "a; b;"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Expected);
    setCode("a;   b;");
    FormatToken &B = token(2, 5, 1);
    WhitespaceManager &W = manager(C.UseCRLF);
    W.replaceWhitespace(B, C.Newlines, C.Spaces, C.Spaces);
    EXPECT_EQ(C.Expected, apply(W.generateReplacements()));
  }
}

TEST_F(WhitespaceManagerTest, IndentationFollowsUseTab) {
  using UT = FormatStyle::UseTabStyle;
  struct Case {
    const char *Name;
    UT UseTab;
    unsigned TabWidth;
    unsigned IndentWidth;
    unsigned IndentLevel;
    unsigned StartColumn; // where the whitespace starts
    unsigned Spaces;
    const char *Expected; // the whitespace written
  } Cases[] = {
      {"never", UT::Never, 4, 2, 3, 0, 6, "      "},
      {"always at column 0", UT::Always, 4, 2, 0, 0, 6, "\t  "},
      {"always at column 2", UT::Always, 4, 2, 0, 2, 6, "\t\t"},
      {"always keeps a single space", UT::Always, 4, 2, 0, 3, 1, " "},
      {"always before the next stop", UT::Always, 8, 2, 0, 1, 5, "     "},
      {"always without tab width", UT::Always, 0, 2, 0, 0, 9, "         "},
      {"indentation only", UT::ForIndentation, 4, 2, 3, 0, 8, "\t    "},
      {"indentation covers the level", UT::ForIndentation, 4, 4, 2, 0, 10,
       "\t\t  "},
      {"indentation not between tokens", UT::ForIndentation, 4, 2, 3, 5, 8,
       "        "},
      {"continuation too", UT::ForContinuationAndIndentation, 4, 2, 1, 0, 10,
       "\t\t  "},
      {"continuation not between tokens", UT::ForContinuationAndIndentation,
       4, 2, 1, 2, 8, "        "},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    Style.UseTab = C.UseTab;
    Style.TabWidth = C.TabWidth;
    Style.IndentWidth = C.IndentWidth;
    setCode("a\nb");
    FormatToken &B = token(1, 2, 1);
    B.IndentLevel = C.IndentLevel;
    WhitespaceManager &W = manager();
    // A whitespace starting at column 0 follows a newline; one starting
    // further right stays on the line.
    unsigned Newlines = C.StartColumn == 0 ? 1 : 0;
    W.replaceWhitespace(B, Newlines, C.Spaces, C.StartColumn + C.Spaces);
    std::string Expected =
        std::string(Newlines ? "a\n" : "a") + C.Expected + "b";
    EXPECT_EQ(Expected, apply(W.generateReplacements()));
  }
}

TEST_F(WhitespaceManagerTest, NewlinesInsideADirectiveAreEscaped) {
  setCode("#define A x y");
  FormatToken &Hash = token(0, 0, 1, tok::hash);
  FormatToken &Y = token(11, 12, 1);
  WhitespaceManager &W = manager();
  W.replaceWhitespace(Hash, 0, 0, 0, /*InPPDirective=*/true);
  W.replaceWhitespace(Y, 2, 2, 2, /*InPPDirective=*/true);
  // Without an aligned column the backslash keeps one space from the
  // text; the empty line's backslash stands in column 0.
  EXPECT_EQ("#define A x \\\n\\\n  y", apply(W.generateReplacements()));
  EXPECT_FALSE(W.getChanges()[0].ContinuesPPDirective); // first token
  EXPECT_TRUE(W.getChanges()[1].ContinuesPPDirective);
}

TEST_F(WhitespaceManagerTest, EscapedNewlinesUseTheLineEnding) {
  setCode("#define A x y");
  FormatToken &Y = token(11, 12, 1);
  WhitespaceManager &W = manager(/*UseCRLF=*/true);
  W.replaceWhitespace(Y, 1, 4, 4, /*InPPDirective=*/true);
  EXPECT_EQ("#define A x \\\r\n    y", apply(W.generateReplacements()));
}

TEST_F(WhitespaceManagerTest, FinalizedTokensKeepTheirWhitespace) {
  setCode("a   b   c");
  FormatToken &B = token(1, 4, 1);
  FormatToken &C = token(5, 8, 1);
  B.Finalized = true;
  C.Finalized = true;
  WhitespaceManager &W = manager();
  W.replaceWhitespace(B, 0, 1, 2);
  W.addUntouchableToken(C, false);
  W.replaceWhitespaceInToken(C, 0, 0, "", "", false, 1, 0);
  EXPECT_TRUE(W.getChanges().empty());
  EXPECT_EQ(FormatDecision::Unformatted, B.Decision);
  EXPECT_TRUE(W.generateReplacements().empty());
}

TEST_F(WhitespaceManagerTest, UntouchableTokensKeepWhitespaceButCount) {
  setCode("ab    cde f");
  FormatToken &Ab = token(0, 0, 2);
  FormatToken &Cde = token(2, 6, 3);
  FormatToken &F = token(9, 10, 1);
  Cde.OriginalColumn = 6;
  Cde.NewlinesBefore = 0;
  WhitespaceManager &W = manager();
  W.replaceWhitespace(Ab, 0, 0, 0);
  W.addUntouchableToken(Cde, false);
  W.replaceWhitespace(F, 0, 3, 12);
  EXPECT_EQ(FormatDecision::Unformatted, Cde.Decision);
  EXPECT_EQ("ab    cde   f", apply(W.generateReplacements()));
  const auto &Changes = W.getChanges();
  ASSERT_EQ(3u, Changes.size());
  EXPECT_FALSE(Changes[1].CreateReplacement);
  EXPECT_EQ(6u, Changes[1].StartOfTokenColumn);
  EXPECT_EQ(2u, Changes[0].TokenLength);
  EXPECT_EQ(3u, Changes[1].TokenLength);
  EXPECT_EQ(0u, Changes[2].TokenLength); // the last change
  EXPECT_EQ(0u, Changes[0].PreviousEndOfTokenColumn);
  EXPECT_EQ(2u, Changes[1].PreviousEndOfTokenColumn);
  EXPECT_EQ(9u, Changes[2].PreviousEndOfTokenColumn);
}

TEST_F(WhitespaceManagerTest, ChangesAreRenderedInFileOrder) {
  setCode("a  b  c");
  FormatToken &B = token(1, 3, 1);
  FormatToken &C = token(4, 6, 1);
  WhitespaceManager &W = manager();
  W.replaceWhitespace(C, 1, 0, 0);
  W.replaceWhitespace(B, 0, 1, 2);
  EXPECT_EQ("a b\nc", apply(W.generateReplacements()));
  EXPECT_EQ(&B, W.getChanges()[0].Tok);
  EXPECT_EQ(1u, W.getChanges()[0].TokenLength);
  EXPECT_EQ(3u, W.getChanges()[1].PreviousEndOfTokenColumn);
}

TEST_F(WhitespaceManagerTest, TrailingCommentsAreFound) {
  // A comment before a newline, a comment before the end of the file, and
  // a comment followed by code on its line.
  setCode("a // x\n/* y */ b /* z */");
  FormatToken &A = token(0, 0, 1);
  FormatToken &X = token(1, 2, 4, tok::comment);
  X.Type = TokenType::LineComment;
  FormatToken &Y = token(6, 7, 7, tok::comment);
  Y.Type = TokenType::BlockComment;
  FormatToken &B = token(14, 15, 1);
  FormatToken &Z = token(16, 17, 7, tok::comment);
  Z.Type = TokenType::BlockComment;
  FormatToken &Eof = token(24, 24, 0, tok::end_of_file);
  WhitespaceManager &W = manager();
  W.replaceWhitespace(A, 0, 0, 0);
  W.replaceWhitespace(X, 0, 1, 2);
  W.replaceWhitespace(Y, 1, 0, 0);
  W.replaceWhitespace(B, 0, 1, 8);
  W.replaceWhitespace(Z, 0, 1, 10);
  W.replaceWhitespace(Eof, 0, 0, 17);
  EXPECT_TRUE(W.generateReplacements().empty());
  const auto &Changes = W.getChanges();
  ASSERT_EQ(6u, Changes.size());
  EXPECT_FALSE(Changes[0].IsTrailingComment);
  EXPECT_TRUE(Changes[1].IsTrailingComment);
  EXPECT_FALSE(Changes[2].IsTrailingComment); // code follows on its line
  EXPECT_TRUE(Changes[4].IsTrailingComment);  // the end of the file follows
  EXPECT_FALSE(Changes[5].IsTrailingComment);
  EXPECT_EQ(0u, Changes[5].TokenLength);
}

TEST_F(WhitespaceManagerTest, InTokenChangesWriteTheirPrefixAndPostfix) {
  // A block comment cut after "aaa" and its second line joined after "bbb".
  setCode("x /* aaa bbb\n      ccc */");
  FormatToken &X = token(0, 0, 1);
  FormatToken &Comment = token(1, 2, 23, tok::comment);
  Comment.Type = TokenType::BlockComment;
  FormatToken &Eof = token(25, 25, 0, tok::end_of_file);
  WhitespaceManager &W = manager();
  W.replaceWhitespace(X, 0, 0, 0);
  W.replaceWhitespace(Comment, 0, 1, 2);
  W.replaceWhitespace(Eof, 0, 0, 0);
  {
    // Break at the blank after "aaa": 1 byte replaced, new line at column
    // 3. The manager keeps its own copy of the prefix.
    std::string Prefix = "* ";
    W.replaceWhitespaceInToken(Comment, 6, 1, "", Prefix, false, 1, 3);
    Prefix = "!!";
  }
  // Join the next line: the newline and 6 blanks become one space.
  W.replaceWhitespaceInToken(Comment, 10, 7, "", "", false, 0, 1);
  EXPECT_EQ("x /* aaa\n   * bbb ccc */", apply(W.generateReplacements()));
  const auto &Changes = W.getChanges();
  ASSERT_EQ(5u, Changes.size());
  // The later lines of a block comment point at its start.
  EXPECT_EQ(&Changes[1], Changes[2].StartOfBlockComment);
  EXPECT_EQ(1, Changes[2].IndentationOffset);
  EXPECT_EQ(&Changes[1], Changes[3].StartOfBlockComment);
  // The joined piece counts towards the line it joins: "* " and "bbb",
  // then one space and "ccc */".
  EXPECT_EQ(2u + 3u + 1u + 6u, Changes[2].TokenLength);
  // The cut line ends in the comment; the joined piece is no line end.
  EXPECT_TRUE(Changes[2].IsTrailingComment);
  EXPECT_FALSE(Changes[3].IsTrailingComment);
}

TEST_F(WhitespaceManagerTest, NegativeSpacesInsideATokenWriteNoIndentation) {
  setCode("/* aaa\n   bbb */");
  FormatToken &Comment = token(0, 0, 16, tok::comment);
  Comment.Type = TokenType::BlockComment;
  WhitespaceManager &W = manager();
  W.replaceWhitespaceInToken(Comment, 6, 4, "", "", false, 1, -3);
  EXPECT_EQ("/* aaa\nbbb */", apply(W.generateReplacements()));
  EXPECT_EQ(0u, W.getChanges()[0].StartOfTokenColumn);
}

TEST_F(WhitespaceManagerTest, ConflictingReplacementsAreRefused) {
  setCode("a   b");
  FormatToken &B = token(1, 4, 1);
  WhitespaceManager &W = manager();
  EXPECT_FALSE(static_cast<bool>(
      W.addReplacement(tooling::Replacement("test.cpp", 1, 3, "  "))));
  oxil::Error Err =
      W.addReplacement(tooling::Replacement("test.cpp", 2, 2, "x"));
  EXPECT_TRUE(static_cast<bool>(Err));
  oxil::consumeError(std::move(Err));
  // A recorded change that overlaps a ready replacement is dropped (with a
  // message on standard error); the ready one stays.
  W.replaceWhitespace(B, 0, 1, 2);
  testing::internal::CaptureStderr();
  const tooling::Replacements &Replaces = W.generateReplacements();
  std::string Messages = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(Messages.empty());
  EXPECT_EQ("a  b", apply(Replaces));
}

} // namespace
